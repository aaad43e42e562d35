// pravolin-cli: the program's companion on the command line.
#include "backup/operacoes.h"
#include "data/datamodule.h"
#include "data/schema.h"
#include "data/settings.h"
#include "db/connection.h"
#include "db/error.h"
#include "db/query.h"
#include "platform/filewriter.h"
#include "platform/userlocale.h"
#include "receipts/cpfcnpj.h"
#include "receipts/extens.h"
#include "receipts/impressao.h"
#include "reporting/envio.h"
#include "reporting/exports.h"
#include "reporting/report.h"
#include "reports/periodo.h"
#include "reports/planilha.h"
#include "widgets/fonts.h"

#include <QApplication>
#include <QDate>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QTextStream>

#include <sys/stat.h>

#include <charconv>
#include <memory>
#include <limits>
#include <optional>

namespace {

QTextStream& out() {
    static QTextStream s(stdout);
    return s;
}

QTextStream& err() {
    static QTextStream s(stderr);
    return s;
}

const char* kHelp =
    "Uso: pravolin-cli COMANDO [ARGUMENTOS]\n"
    "\n"
    "Comandos:\n"
    "  criar-banco   cria o banco de dados configurado (CaminhoBD de Arquivo.ini,\n"
    "                ou ~/Pravolin/CONTROLE.FDB) com as tabelas do sistema, os\n"
    "                tipos de recibo, as classificações de clientes e o usuário\n"
    "                inicial; recusa quando o banco já existe.\n"
    "  extenso VALOR escreve o valor por extenso, em reais e centavos, como no\n"
    "                recibo; o separador decimal é o ponto ou a vírgula, sem\n"
    "                separador de milhar (1234,56 ou 1234.56). Valores de 0 a\n"
    "                999.999,99.\n"
    "  cpfcnpj TEXTO escreve o CPF ou o CNPJ com a pontuação: 11 caracteres como\n"
    "                CPF, 14 como CNPJ; outros tamanhos só perdem \".\", \"-\" e \"/\".\n"
    "  recibo NUMERO --folha 1|2 (--pdf ARQUIVO | --jpeg ARQUIVO | --email)\n"
    "                exporta o recibo gravado como a tela de recibos o imprime:\n"
    "                --folha 1 um recibo por folha, --folha 2 dois por folha; com\n"
    "                o emitente cujo nome é o do recibo (sem ele, o recibo sai sem\n"
    "                o CPF/CNPJ, a cidade e o logotipo do emitente, com um aviso).\n"
    "                --email grava o PDF em ~/Pravolin/Enviados, escreve o nome do\n"
    "                arquivo e abre o programa de e-mail com ele anexado.\n"
    "  relatorio --tipo recebimento|pagamento|todos --de DD/MM/AAAA --ate DD/MM/AAAA\n"
    "            [--pdf ARQUIVO] [--csv ARQUIVO]\n"
    "                exporta o relatório de recibos do período, os dois dias\n"
    "                incluídos, como a janela de relatórios o mostra: em PDF e/ou\n"
    "                como planilha CSV (separador ;, vírgula decimal, com o total).\n"
    "  backup [--destino PASTA]\n"
    "                faz o backup do banco de dados como a janela de backup: espera\n"
    "                o servidor terminar, confere o arquivo restaurando-o à parte e\n"
    "                comparando as tabelas, e copia-o para PASTA (ou para\n"
    "                ~/Pravolin/BACKUP) como BKPddmmaa.gbk. Sai com 0 só quando o\n"
    "                backup foi conferido e copiado.\n"
    "  restaurar (--data DD/MM/AA | --arquivo ARQUIVO.gbk)\n"
    "                restaura o banco de dados do backup daquele dia (ou do\n"
    "                arquivo dado) sem nunca apagar o banco atual: o banco\n"
    "                restaurado é conferido antes de tomar o lugar do atual, que\n"
    "                fica guardado ao lado com outro nome.\n"
    "  ajuda         mostra esta mensagem.\n";

int criarBanco() {
    const data::Settings settings = data::readSettings();
    const db::fb::AttachParams target = data::attachParams(settings);
    schema::createDatabase(target, settings.usuarioLogin, settings.senhaLogin);
    out() << "Banco de dados criado: " << target.database << Qt::endl;
    return 0;
}

// An amount typed on the command line: digits with at most one dot or comma
// as the decimal separator, a sign allowed in front (a negative amount is
// then refused as out of range, not as unreadable).
std::optional<double> lerValor(const QString& texto) {
    static const QRegularExpression forma(QStringLiteral("^([+-]?)([0-9]+(?:[.,][0-9]+)?|[.,][0-9]+)$"));
    const QRegularExpressionMatch partes = forma.match(texto.trimmed());
    if (!partes.hasMatch()) return std::nullopt;
    const QByteArray numero = partes.captured(2).replace(QLatin1Char(','), QLatin1Char('.')).toLatin1();
    double valor = 0;
    const auto [fim, erro] = std::from_chars(numero.constData(), numero.constData() + numero.size(), valor,
                                             std::chars_format::fixed);
    if (erro == std::errc::result_out_of_range) {
        // Too large for a double, or so small that it is zero.
        const QByteArray inteiro = numero.left(numero.indexOf('.') < 0 ? numero.size() : numero.indexOf('.'));
        valor = inteiro.count('0') == inteiro.size() ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (erro != std::errc() || fim != numero.constData() + numero.size()) {
        return std::nullopt;
    }
    return partes.captured(1) == QLatin1String("-") ? -valor : valor;
}

int extenso(const QString& texto) {
    const std::optional<double> valor = lerValor(texto);
    if (!valor) {
        err() << "pravolin-cli: valor ilegível: \"" << texto
              << "\". Escreva só algarismos e, havendo centavos, um ponto ou uma vírgula antes deles,"
                 " sem separador de milhar (por exemplo 1234,56)."
              << Qt::endl;
        return 2;
    }
    const Extens::Escrito escrito = Extens::escrever(*valor);
    if (escrito.foraDoIntervalo) {
        err() << Extens::mensagemForaDoIntervalo(Extens::Separacao::Frases) << Qt::endl;
        return 1;
    }
    out() << escrito.texto << Qt::endl;
    return 0;
}

int cpfCnpj(const QString& texto) {
    out() << cpfcnpj::formatar(texto) << Qt::endl;
    return 0;
}

// Options after a command: "--nome valor" pairs and "--sinal" flags (read
// as an empty value), each at most once.
std::optional<QHash<QString, QString>> opcoes(const QStringList& args, const QStringList& conhecidas,
                                              const QStringList& sinais = {}) {
    QHash<QString, QString> lidas;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString nome = args[i];
        if (lidas.contains(nome)) return std::nullopt;
        if (sinais.contains(nome)) {
            lidas.insert(nome, QString());
            continue;
        }
        if (!conhecidas.contains(nome) || i + 1 >= args.size()) return std::nullopt;
        lidas.insert(nome, args[++i]);
    }
    return lidas;
}

// The data module as the program makes it, reading "Arquivo.ini"; it connects
// on first use.
TDatamodule1* dadosDoPrograma() {
    Datamodule1 = new TDatamodule1(qApp);
    Datamodule1->DataModuleCreate();
    return Datamodule1;
}

int falha(const QString& mensagem) {
    err() << "pravolin-cli: " << mensagem << Qt::endl;
    return 1;
}

// What the commands that draw pages need, once their arguments are known to
// be right (a usage error never opens the database): the database starts
// opening beside the fonts' and the locale's preparation; a file that is not
// there is left to the command to report.
void prepararDesenho() {
    const db::fb::AttachParams banco = data::attachParams(data::readSettings());
    if (!banco.embedded() || QFileInfo::exists(banco.database)) db::fb::attachAhead(banco);
    widgets::installFonts();
    platform::applyUserLocale();
}

int recibo(const QStringList& args) {
    bool numeroLido = false;
    const qint64 numero = args.value(0).toLongLong(&numeroLido);
    const auto op = opcoes(args.mid(1), {QStringLiteral("--folha"), QStringLiteral("--pdf"), QStringLiteral("--jpeg")},
                           {QStringLiteral("--email")});
    const QString folhaTexto = op ? op->value(QStringLiteral("--folha")) : QString();
    const int saidas = op ? int(op->contains(QStringLiteral("--pdf"))) + int(op->contains(QStringLiteral("--jpeg")))
                                + int(op->contains(QStringLiteral("--email")))
                          : 0;
    if (!numeroLido || numero <= 0 || !op || (folhaTexto != QLatin1String("1") && folhaTexto != QLatin1String("2")) || saidas != 1) {
        err() << "pravolin-cli: uso: recibo NUMERO --folha 1|2 (--pdf ARQUIVO | --jpeg ARQUIVO | --email)" << Qt::endl;
        return 2;
    }
    const impressao::Folha folha = folhaTexto == QLatin1String("1") ? impressao::Folha::Uma : impressao::Folha::Duas;
    const bool email = op->contains(QStringLiteral("--email"));
    const QString destino = op->value(op->contains(QStringLiteral("--pdf")) ? QStringLiteral("--pdf") : QStringLiteral("--jpeg"));
    if (!email)
        if (const QString recusa = platform::refuseTarget(destino); !recusa.isEmpty()) return falha(recusa);

    prepararDesenho();
    reporting::Report layout(impressao::modelo(folha));
    TDatamodule1* dm = dadosDoPrograma();
    db::Query recibos;
    recibos.setDatabase(dm->Base);
    recibos.setTransaction(dm->Tra);
    recibos.setSql({QStringLiteral("select * from RECIBOS where ID_RECIBO = :id")});
    recibos.setParam(QStringLiteral("id"), numero);
    recibos.open();
    if (recibos.isEmpty()) return falha(QStringLiteral("o recibo nº %1 não existe.").arg(numero));
    // The issuer of the receipt's name; with none of that name the receipt
    // prints without an issuer's CPF/CNPJ, city and logo, and says so.
    dm->Emitente->open();
    dm->Emitente->locate(QStringLiteral("EMITENTE"), recibos.fieldByName(QStringLiteral("CLIENTE")).asString());
    const impressao::Recibo recibo = impressao::doBanco(recibos, *dm->Emitente);
    if (const QString aviso = impressao::avisoEmitente(recibo); !aviso.isEmpty())
        err() << "pravolin-cli: aviso: " << aviso << Qt::endl;

    impressao::preencher(layout, folha, recibo);
    const reporting::PreparedReport& paginas = layout.prepare();
    if (email) {
        const reporting::ResultadoDoEnvio r =
            reporting::enviarPorEmail(paginas, impressao::envio(recibo, dm->emailDoCliente(recibo.outroNome)), layout.layout().title);
        if (r.pdfGravado) out() << r.arquivo << Qt::endl;
        return r.emailAberto ? 0 : falha(r.mensagem);
    }
    QString erro;
    const bool gravado = op->contains(QStringLiteral("--pdf"))
        ? reporting::exportPdf(paginas, reporting::allPages(paginas), destino, reporting::sharedPdfFilter(), &erro, {},
                               layout.layout().title)
        : reporting::exportJpeg(paginas, reporting::allPages(paginas), destino, reporting::sharedJpegFilter(), &erro);
    return gravado ? 0 : falha(erro);
}

int fazerBackup(const QStringList& args) {
    const auto op = opcoes(args, {QStringLiteral("--destino")});
    if (!op) {
        err() << "pravolin-cli: uso: backup [--destino PASTA]" << Qt::endl;
        return 2;
    }
    if (op->contains(QStringLiteral("--destino")) && op->value(QStringLiteral("--destino")).trimmed().isEmpty()) {
        err() << "pravolin-cli: --destino está vazio. Informe a pasta para onde copiar o backup "
                 "(por exemplo --destino /media/pendrive), ou omita --destino para copiar para ~/Pravolin/BACKUP."
              << Qt::endl;
        return 2;
    }
    const QDate hoje = QDate::currentDate();
    const backup::Banco banco = backup::bancoConfigurado();
    QString arquivo;
    try {
        arquivo = backup::fazerBackup(banco, hoje, {});
    } catch (const backup::Falha& f) {
        return falha(QStringLiteral("Erro no Backup ! Tente novamente\n") + f.texto());
    }
    out() << "Backup conferido: " << banco.local.withPath(arquivo).name() << Qt::endl;
    if (!banco.nesteComputador) {
        out() << "O arquivo ficou no servidor do banco de dados; nenhuma cópia foi feita neste computador." << Qt::endl;
        return op->contains(QStringLiteral("--destino")) ? falha(QStringLiteral("a cópia para a pasta pedida não pôde ser feita.")) : 0;
    }
    const QString pasta = op->value(QStringLiteral("--destino"), backup::pastaDeBackup());
    const QString copia = backup::nomeDaCopia(pasta, QStringLiteral("BKP"), hoje);
    try {
        backup::copiar(arquivo, copia);
    } catch (const backup::Falha& f) {
        return falha(QStringLiteral("#Atenção# - Problema ao copiar o arquivo.\n") + f.texto());
    }
    out() << "Cópia: " << copia << Qt::endl;
    return 0;
}

int restaurar(const QStringList& args) {
    const auto op = opcoes(args, {QStringLiteral("--data"), QStringLiteral("--arquivo")});
    if (!op || op->size() != 1) {
        err() << "pravolin-cli: uso: restaurar (--data DD/MM/AA | --arquivo ARQUIVO.gbk)" << Qt::endl;
        return 2;
    }
    const backup::Banco banco = backup::bancoConfigurado();
    QString arquivo = op->value(QStringLiteral("--arquivo"));
    if (op->contains(QStringLiteral("--data"))) {
        QString problema;
        const std::optional<QDate> dia = backup::lerData(op->value(QStringLiteral("--data")), &problema);
        if (!dia) return falha(problema);
        arquivo = backup::arquivoDoDia(banco, *dia);
    } else if (banco.nesteComputador) {
        arquivo = QFileInfo(arquivo).absoluteFilePath();
    }
    if (const QString aviso = backup::avisoSemConferencia(banco, arquivo); !aviso.isEmpty())
        err() << "pravolin-cli: aviso: " << aviso << Qt::endl;
    try {
        const backup::Restaurado feito = backup::restaurar(banco, arquivo, {});
        out() << "Banco de dados restaurado de " << banco.local.withPath(arquivo).name() << ": " << banco.conexao.database << Qt::endl;
        if (feito.copiaDeSeguranca.isEmpty()) out() << "Não havia banco de dados anterior." << Qt::endl;
        else out() << "O banco de dados anterior foi guardado em: " << feito.copiaDeSeguranca << Qt::endl;
        return 0;
    } catch (const backup::Falha& f) {
        return falha(f.texto());
    }
}

// Whether two names given on the command line stand for one file: the same
// absolute name, or one file reached by two names.
bool mesmoArquivo(const QString& a, const QString& b) {
    const QFileInfo x(a), y(b);
    if (x.absoluteFilePath() == y.absoluteFilePath()) return true;
    struct stat sx {}, sy {};
    return ::stat(QFile::encodeName(a).constData(), &sx) == 0 && ::stat(QFile::encodeName(b).constData(), &sy) == 0 &&
           sx.st_dev == sy.st_dev && sx.st_ino == sy.st_ino;
}

int relatorio(const QStringList& args) {
    const auto op = opcoes(args, {QStringLiteral("--tipo"), QStringLiteral("--de"), QStringLiteral("--ate"), QStringLiteral("--pdf"),
                                  QStringLiteral("--csv")});
    const QHash<QString, periodo::Tipo> tipos = {{QStringLiteral("recebimento"), periodo::Tipo::Recebimento},
                                                 {QStringLiteral("pagamento"), periodo::Tipo::Pagamento},
                                                 {QStringLiteral("todos"), periodo::Tipo::Todos}};
    const QDate de = op ? QDate::fromString(op->value(QStringLiteral("--de")), QStringLiteral("dd/MM/yyyy")) : QDate();
    const QDate ate = op ? QDate::fromString(op->value(QStringLiteral("--ate")), QStringLiteral("dd/MM/yyyy")) : QDate();
    const bool pdf = op && op->contains(QStringLiteral("--pdf"));
    const bool csv = op && op->contains(QStringLiteral("--csv"));
    if (!op || !tipos.contains(op->value(QStringLiteral("--tipo"))) || !de.isValid() || !ate.isValid() || (!pdf && !csv)) {
        err() << "pravolin-cli: uso: relatorio --tipo recebimento|pagamento|todos --de DD/MM/AAAA --ate DD/MM/AAAA"
                 " [--pdf ARQUIVO] [--csv ARQUIVO]"
              << Qt::endl;
        return 2;
    }
    if (de > ate) {
        err() << "pravolin-cli: o período está invertido: --de " << op->value(QStringLiteral("--de")) << " é depois de --ate "
              << op->value(QStringLiteral("--ate")) << ". Informe em --de o primeiro dia e em --ate o último." << Qt::endl;
        return 2;
    }
    if (pdf && csv && mesmoArquivo(op->value(QStringLiteral("--pdf")), op->value(QStringLiteral("--csv")))) {
        err() << "pravolin-cli: --pdf e --csv nomeiam o mesmo arquivo (" << op->value(QStringLiteral("--pdf"))
              << "): um apagaria o outro. Dê um nome diferente a cada um." << Qt::endl;
        return 2;
    }
    for (const QString& opcao : {QStringLiteral("--pdf"), QStringLiteral("--csv")})
        if (op->contains(opcao))
            if (const QString recusa = platform::refuseTarget(op->value(opcao)); !recusa.isEmpty()) return falha(recusa);
    prepararDesenho();
    TDatamodule1* dm = dadosDoPrograma();
    periodo::Relatorio periodo(tipos.value(op->value(QStringLiteral("--tipo"))), dm->Base, dm->Tra, dm);
    periodo.abrir(de, ate);
    QString erro;
    if (pdf) {
        // Each page goes to the file as soon as it is made: a report of any
        // length holds one page at a time.
        reporting::PdfStream arquivo(op->value(QStringLiteral("--pdf")), reporting::sharedPdfFilter(),
                                     periodo.rptEvento.layout().title);
        bool gravando = true;
        periodo.rptEvento.streamPages([&](const reporting::PreparedPage& pagina) {
            gravando = arquivo.addPage(pagina, &erro);
            return gravando;
        });
        if (!gravando || !arquivo.finish(&erro)) return falha(erro);
    }
    if (csv && !periodo::gravarPlanilha(periodo, op->value(QStringLiteral("--csv")), &erro)) return falha(erro);
    return 0;
}

}  // namespace

// Names reach the program as bytes, and Qt reads them as UTF-8: a name in
// another encoding would be written under another name. Such an argument is
// refused before anything is done.
bool argumentosLegiveis(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString texto = utf8.decode(QByteArrayView(argv[i]));
        if (utf8.hasError()) {
            err() << "pravolin-cli: o argumento \"" << texto
                  << "\" não é um texto UTF-8 válido (um nome de arquivo escrito em outra codificação?). "
                     "Use um nome em UTF-8, renomeando o arquivo ou a pasta se preciso, e tente de novo."
                  << Qt::endl;
            return false;
        }
    }
    return true;
}

int main(int argc, char** argv) {
    if (!argumentosLegiveis(argc, argv)) return 2;
    // The exports draw pages with the program's fonts, which needs the GUI application; it
    // never shows a window, so it needs no display.
    const QByteArray first = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    const bool draws = first == "recibo" || first == "relatorio";
    std::unique_ptr<QCoreApplication> application;
    if (draws) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Only the command's own messages reach the terminal, not the
        // platform's remarks about its environment.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
            if (type == QtCriticalMsg || type == QtFatalMsg) err() << message << Qt::endl;
        });
        application = std::make_unique<QApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    // Before the application and the engine go.
    const auto dropAhead = qScopeGuard([] { db::fb::dropAhead(); });
    const QStringList args = QCoreApplication::arguments().mid(1);
    const QString command = args.value(0);
    try {
        if (draws) return command == QLatin1String("recibo") ? recibo(args.mid(1)) : relatorio(args.mid(1));
        if (command == QLatin1String("criar-banco") && args.size() == 1) return criarBanco();
        if (command == QLatin1String("backup")) return fazerBackup(args.mid(1));
        if (command == QLatin1String("restaurar")) return restaurar(args.mid(1));
        if (command == QLatin1String("extenso") && args.size() == 2) return extenso(args[1]);
        if (command == QLatin1String("cpfcnpj") && args.size() == 2) return cpfCnpj(args[1]);
        if (command.isEmpty() || command == QLatin1String("ajuda") || command == QLatin1String("--help") || command == QLatin1String("-h")) {
            out() << kHelp;
            return command.isEmpty() ? 2 : 0;
        }
        err() << "pravolin-cli: comando desconhecido ou argumentos a mais: " << args.join(' ') << "\n\n" << kHelp;
        return 2;
    } catch (const std::exception& e) {
        err() << "pravolin-cli: " << db::userMessage(e) << Qt::endl;
        return 1;
    }
}
