// pravolin-cli: the program's companion on the command line.
#include "backup/automatico.h"
#include "backup/operacoes.h"
#include "data/datamodule.h"
#include "data/importacao.h"
#include "data/schema.h"
#include "data/settings.h"
#include "db/bancoausente.h"
#include "db/connection.h"
#include "db/error.h"
#include "db/query.h"
#include "db/services.h"
#include "platform/filewriter.h"
#include "platform/userlocale.h"
#include "rules/cpfcnpj.h"
#include "rules/extens.h"
#include "receipts/impressao.h"
#include "receipts/mensais.h"
#include "reporting/envio.h"
#include "reporting/exports.h"
#include "reporting/report.h"
#include "reports/periodo.h"
#include "reports/graficoresumo.h"
#include "reports/planilha.h"
#include "reports/resumo.h"
#include "widgets/fonts.h"

#include <QApplication>
#include <QDate>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QStringDecoder>
#include <QTextStream>

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <memory>
#include <limits>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Returns one QTextStream on standard output, built on the first call and shared by every command.
// Qt::endl flushes it, but a plain '\n' does not, so code that writes with '\n' (the resumo
// listing) flushes by hand, and main flushes it once more before the process ends.
QTextStream& out() {
    static QTextStream s(stdout);
    return s;
}

// The standard-error counterpart of out(), built and shared the same way. Usage errors, refusals,
// warnings and damage reports all go through it, so what a command writes can be split between its
// two outputs.
QTextStream& err() {
    static QTextStream s(stderr);
    return s;
}

// The help text. It goes to standard output for "ajuda", "--help" and "-h" (exit 0) and when no
// command is given (exit 2). It goes to standard error after an unknown command or a command with
// extra arguments (exit 2).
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
    "                Na linha seguinte, \"válido\" (saída 0) ou \"inválido\" com o\n"
    "                motivo: os dígitos verificadores, ou o tamanho (saída 1).\n"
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
    "  resumo --ano AAAA [--csv ARQUIVO] [--png ARQUIVO]\n"
    "                escreve, para cada mês do ano, o total recebido (recibos de\n"
    "                RECEBIMENTO), o total pago (recibos de PAGAMENTO) e o saldo,\n"
    "                e na última linha os totais do ano, como a janela RESUMO DO\n"
    "                ANO. --csv grava a mesma tabela como planilha CSV (separador\n"
    "                ;, vírgula decimal, o total por último), --png o gráfico do\n"
    "                ano, com o ano anterior, como imagem PNG. Anos de 1900 a 9999.\n"
    "  repetir NUMERO [--dia DIA] [--referente TEXTO] [--ate MM/AAAA]\n"
    "                faz o recibo gravado repetir todo mês, a partir do mês\n"
    "                seguinte ao da sua data, e escreve o número do recibo mensal.\n"
    "                --dia: o dia de cada recibo, de 1 a 31 (29, 30 e 31 são o\n"
    "                último dia nos meses mais curtos); sem ele, o dia da data do\n"
    "                recibo. --referente: o texto de \"Referente à\", em que {MÊS}\n"
    "                e {ANO} dão o mês e o ano de cada recibo; sem ele, o texto do\n"
    "                recibo com o nome do seu mês e o seu ano trocados por {MÊS}\n"
    "                e {ANO}. --ate: o último mês; sem ele, repete sem fim.\n"
    "  mensais --mes MM/AAAA [--listar | --pdf ARQUIVO]\n"
    "                emite os recibos mensais devidos até o mês (os de meses\n"
    "                anteriores que ficaram sem emitir também, cada um no seu\n"
    "                mês), uma linha por recibo emitido: \"Recibo nº 5102 - MARIA\n"
    "                DA SILVA - R$ 1.250,00\". Cada recibo mensal sai uma só vez\n"
    "                por mês, também com outro computador emitindo ao mesmo\n"
    "                tempo. --listar só mostra os devidos (\"04/2024 - MARIA DA\n"
    "                SILVA - R$ 1.250,00\"), sem emitir. --pdf grava os recibos\n"
    "                emitidos num PDF, um por folha. Um recibo mensal cujo\n"
    "                cliente ou emitente foi excluído do cadastro não é emitido:\n"
    "                os outros são, e o comando diz qual ficou e sai com 1.\n"
    "                Sai com 0 quando todos os devidos foram emitidos (ou não\n"
    "                havia nenhum).\n"
    "  importar-clientes ARQUIVO [--simular]\n"
    "                importa clientes de uma planilha salva como CSV (separador ;\n"
    "                ou vírgula, UTF-8 ou Windows-1252, os títulos das colunas na\n"
    "                primeira linha: Nome, CPF, CNPJ, CPF/CNPJ, E-mail, Telefone,\n"
    "                Endereço, Bairro, Cidade, UF, CEP, Nascimento, Observações)\n"
    "                ou de um arquivo de contatos vCard (.vcf). Os clientes cujo\n"
    "                CPF ou CNPJ (ou, sem eles, o nome) já está no cadastro ou numa\n"
    "                linha anterior do arquivo não são importados de novo; os\n"
    "                novos são gravados juntos, todos ou nenhum. Escreve o resumo\n"
    "                (\"120 novos, 3 já cadastrados, 2 com erro\") e uma linha por\n"
    "                linha não importada (\"linha 4: CPF inválido (123.456.789-00)\").\n"
    "                --simular só confere o arquivo, sem gravar nada. Sai com 0\n"
    "                quando nenhuma linha tem erro, 1 quando alguma tem (as outras\n"
    "                são importadas) e 2 quando o arquivo não pôde ser lido.\n"
    "  exportar-clientes ARQUIVO.csv\n"
    "                grava todos os clientes, em ordem de nome, numa planilha CSV\n"
    "                com as colunas que importar-clientes lê (separador ;, UTF-8),\n"
    "                e escreve quantos.\n"
    "  backup [--destino PASTA]\n"
    "                faz o backup do banco de dados como a janela de backup: espera\n"
    "                o servidor terminar, confere o arquivo restaurando-o à parte e\n"
    "                comparando as tabelas, e copia-o para PASTA (ou para\n"
    "                ~/Pravolin/BACKUP) como BKPddmmaa.gbk. Sai com 0 só quando o\n"
    "                backup foi conferido e copiado.\n"
    "  backup --automatico\n"
    "                faz o backup automático como o programa ao fechar: só quando\n"
    "                o banco mudou desde o último e passou o intervalo da seção\n"
    "                [Backup] de Arquivo.ini, em ~/Pravolin/BACKUP/automatico\n"
    "                como AUTO-AAAAMMDD-HHMMSS.gbk, conferido; mantém o mais novo\n"
    "                de cada um dos 7 últimos dias, 5 últimas semanas e 12\n"
    "                últimos meses e remove os outros (só arquivos com esse\n"
    "                nome); copia-o para a segunda pasta, quando escolhida.\n"
    "                Diz o que manteve e removeu. Sai com 0 também quando nada\n"
    "                mudou, e com 1 quando o backup ou a segunda cópia falhou.\n"
    "  restaurar (--data DD/MM/AA | --arquivo ARQUIVO.gbk)\n"
    "                restaura o banco de dados do backup daquele dia (ou do\n"
    "                arquivo dado) sem nunca apagar o banco atual: o banco\n"
    "                restaurado é conferido antes de tomar o lugar do atual, que\n"
    "                fica guardado ao lado com outro nome.\n"
    "  verificar     confere o banco de dados configurado sem alterar nada: lê\n"
    "                todas as páginas e todos os registros (num servidor com\n"
    "                outras conexões abertas, as tabelas do programa e seus\n"
    "                índices) e diz se está íntegro ou o que está danificado.\n"
    "                Sai com 0 quando está íntegro, 1 quando está danificado e 3\n"
    "                quando não pôde ser verificado (não encontrado, aberto em\n"
    "                outro programa, servidor fora do ar).\n"
    "  ajuda         mostra esta mensagem (também --help).\n"
    "  versao        mostra a versão (também --version).\n";

// Reached only as "criar-banco" with no further argument. The target comes from the settings, and
// their login user and password go along to schema::createDatabase. A refusal or failure there is
// an exception, which executar's catch turns into exit 1.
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
    // Group 1 holds an optional sign. Group 2 holds either digits with at most one separator
    // followed by more digits, or a separator followed by digits. "1234,56" matches, as do "-7"
    // and ",5". "1.234,56" fails because it has two separators, "12." fails because the separator
    // needs digits after it, and any other character fails too.
    static const QRegularExpression forma(QStringLiteral("^([+-]?)([0-9]+(?:[.,][0-9]+)?|[.,][0-9]+)$"));
    const QRegularExpressionMatch partes = forma.match(texto.trimmed());
    if (!partes.hasMatch()) return std::nullopt;
    // from_chars always reads '.' as the decimal point, whatever the locale, so a comma is turned
    // into a dot first. After the regex only digits and one dot remain, so the Latin-1 conversion
    // keeps every character.
    const QByteArray numero = partes.captured(2).replace(QLatin1Char(','), QLatin1Char('.')).toLatin1();
    double valor = 0;
    // chars_format::fixed accepts no exponent. "1234.56" gives 1234.56, and the whole text must be
    // consumed.
    const auto [fim, erro] = std::from_chars(numero.constData(), numero.constData() + numero.size(), valor,
                                             std::chars_format::fixed);
    // On result_out_of_range, from_chars leaves valor untouched, so the value is chosen here from
    // the integer part. If that part is all zeros, the number underflowed and becomes 0:
    // "0.000…01" or ".5" gives an empty or zero integer part. Otherwise, as with a 400-digit
    // number, it becomes infinity, which Extens then reports as out of range rather than
    // unreadable.
    if (erro == std::errc::result_out_of_range) {
        // Too large for a double, or so small that it is zero.
        const QByteArray inteiro = numero.left(numero.indexOf('.') < 0 ? numero.size() : numero.indexOf('.'));
        valor = inteiro.count('0') == inteiro.size() ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (erro != std::errc() || fim != numero.constData() + numero.size()) {
        return std::nullopt;
    }
    // The sign is applied only after parsing, so "-0" gives -0.0 and "-5" gives -5.0. The range
    // check is left to Extens::escrever.
    return partes.captured(1) == QLatin1String("-") ? -valor : valor;
}

// Exit codes: 2 when lerValor rejects the text, 1 when Extens marks the value as out of range
// (with its message on standard error), and 0 with the amount in words on standard output.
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

// The formatted text is always printed first, whatever the verdict. An empty result from conferir
// means a length that is neither a CPF nor a CNPJ, and gives the length message and exit 1.
// Otherwise the check digits decide between exit 0 and exit 1.
int cpfCnpj(const QString& texto) {
    out() << cpfcnpj::formatar(texto) << Qt::endl;
    const auto conferido = cpfcnpj::conferir(texto);
    if (!conferido) {
        out() << "inválido (um CPF tem 11 dígitos; um CNPJ, 14 caracteres)" << Qt::endl;
        return 1;
    }
    out() << (conferido->valido ? "válido" : "inválido (dígitos verificadores)") << Qt::endl;
    return conferido->valido ? 0 : 1;
}

// Options after a command: "--nome valor" pairs and "--sinal" flags (read
// as an empty value), each at most once.
std::optional<QHash<QString, QString>> opcoes(const QStringList& args, const QStringList& conhecidas,
                                              const QStringList& sinais = {}) {
    // Each argument at an even position in the walk is taken as an option name. A flag name
    // consumes nothing and is stored with an empty value; a known name consumes the next argument
    // as its value. For example, {"--folha","2","--email"} gives {"--folha":"2", "--email":""}.
    // The result is empty when a name repeats, when an argument is not a known name (stray
    // positional words included), or when a known name comes last with no value.
    QHash<QString, QString> lidas;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString nome = args[i];
        // Repetition is checked before insertion, so "--email --email" or two "--pdf" options make
        // the whole command a usage error.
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
// on first use. Owned by the application object, which is a plain
// QCoreApplication for the commands that draw nothing.
TDatamodule1* dadosDoPrograma() {
    // Sets the global Datamodule1 and makes the application object its parent, so it is deleted
    // when executar's application is destroyed. Each command calls this at most once, after its
    // arguments are validated, so a usage error never builds it.
    Datamodule1 = new TDatamodule1(QCoreApplication::instance());
    Datamodule1->DataModuleCreate();
    return Datamodule1;
}

// The common failure path: the message goes to standard error with the program prefix, and exit
// code 1 is returned. That is why every runtime failure routed through here exits 1, while usage
// errors return 2 by themselves.
int falha(const QString& mensagem) {
    err() << "pravolin-cli: " << mensagem << Qt::endl;
    return 1;
}

// What the commands that draw pages need, once their arguments are known to
// be right (a usage error never opens the database): the database starts
// opening beside the fonts' and the locale's preparation; a file that is not
// there is left to the command to report.
void prepararDesenho() {
    // The early attach starts only for a server database or for an embedded file that exists. A
    // missing embedded file is therefore reported by executar's bancoAusente check or by the
    // command, never by the early attach. Fonts and the user's locale are set up before any page
    // is drawn.
    const db::fb::AttachParams banco = data::attachParams(data::readSettings());
    if (!banco.embedded() || QFileInfo::exists(banco.database)) db::fb::attachAhead(banco);
    widgets::installFonts();
    platform::applyUserLocale();
}

int recibo(const QStringList& args) {
    bool numeroLido = false;
    // args.value(0) is an empty string when no argument follows "recibo". toLongLong then fails,
    // numeroLido stays false, and the usage message follows.
    const qint64 numero = args.value(0).toLongLong(&numeroLido);
    const auto op = opcoes(args.mid(1), {QStringLiteral("--folha"), QStringLiteral("--pdf"), QStringLiteral("--jpeg")},
                           {QStringLiteral("--email")});
    const QString folhaTexto = op ? op->value(QStringLiteral("--folha")) : QString();
    // Counts the output options given. Exactly one of --pdf, --jpeg and --email is allowed, so
    // "--pdf a --jpeg b" gives 2 and is refused below.
    const int saidas = op ? int(op->contains(QStringLiteral("--pdf"))) + int(op->contains(QStringLiteral("--jpeg")))
                                + int(op->contains(QStringLiteral("--email")))
                          : 0;
    // --folha must be exactly "1" or "2": "01", an absent --folha (empty value) and "3" all give
    // the usage message and exit 2.
    if (!numeroLido || numero <= 0 || !op || (folhaTexto != QLatin1String("1") && folhaTexto != QLatin1String("2")) || saidas != 1) {
        err() << "pravolin-cli: uso: recibo NUMERO --folha 1|2 (--pdf ARQUIVO | --jpeg ARQUIVO | --email)" << Qt::endl;
        return 2;
    }
    // Folha::Uma means one receipt per sheet and Folha::Duas two per sheet, matching the layout
    // model chosen just below.
    const impressao::Folha folha = folhaTexto == QLatin1String("1") ? impressao::Folha::Uma : impressao::Folha::Duas;
    const bool email = op->contains(QStringLiteral("--email"));
    // With --email, neither --pdf nor --jpeg is present, so destino is empty. The e-mail path
    // never reads it, and the refuseTarget check below is skipped for it.
    const QString destino = op->value(op->contains(QStringLiteral("--pdf")) ? QStringLiteral("--pdf") : QStringLiteral("--jpeg"));
    // The target is checked before the fonts, the engine or the data module are touched, so an
    // unwritable path fails with exit 1 before any database work.
    if (!email)
        if (const QString recusa = platform::refuseTarget(destino); !recusa.isEmpty()) return falha(recusa);

    prepararDesenho();
    // The layout comes from the sheet model. It must outlive paginas below, which refers to the
    // report that this layout prepares.
    reporting::Report layout(impressao::modelo(folha));
    TDatamodule1* dm = dadosDoPrograma();
    // The query uses the data module's connection and transaction, with the receipt number bound
    // as a parameter.
    db::Query recibos;
    recibos.setDatabase(dm->Base);
    recibos.setTransaction(dm->Tra);
    recibos.setSql({QStringLiteral("select * from RECIBOS where ID_RECIBO = :id")});
    recibos.setParam(QStringLiteral("id"), numero);
    recibos.open();
    // A number with no row gives exit 1. Nothing has been drawn or written at this point.
    if (recibos.isEmpty()) return falha(QStringLiteral("o recibo nº %1 não existe.").arg(numero));
    // The issuer of the receipt's name; with none of that name the receipt
    // prints without an issuer's CPF/CNPJ, city and logo, and says so.
    dm->Emitente->open();
    // Positions the Emitente dataset on the row whose EMITENTE column equals the receipt's CLIENTE
    // column. impressao::doBanco then reads the issuer from that position, and avisoEmitente
    // reports when the issuer is missing.
    dm->Emitente->locate(QStringLiteral("EMITENTE"), recibos.fieldByName(QStringLiteral("CLIENTE")).asString());
    const impressao::Recibo recibo = impressao::doBanco(recibos, *dm->Emitente);
    if (const QString aviso = impressao::avisoEmitente(recibo); !aviso.isEmpty())
        err() << "pravolin-cli: aviso: " << aviso << Qt::endl;

    // The layout is filled for the chosen sheet, and prepare() then lays out the pages used by
    // every output.
    impressao::preencher(layout, folha, recibo);
    const reporting::PreparedReport& paginas = layout.prepare();
    // In the e-mail path, the file name is printed whenever the PDF was written, even when the
    // mail program then fails to open. Only an opened mail program gives exit 0; any other outcome
    // gives exit 1 with the reason.
    if (email) {
        const reporting::ResultadoDoEnvio r =
            reporting::enviarPorEmail(paginas, impressao::envio(recibo, dm->emailDoCliente(recibo.outroNome)), layout.layout().title);
        if (r.pdfGravado) out() << r.arquivo << Qt::endl;
        return r.emailAberto ? 0 : falha(r.mensagem);
    }
    QString erro;
    // --pdf and --jpeg export every prepared page through the shared filters. On failure, erro is
    // filled in and passed to falha, which gives exit 1.
    const bool gravado = op->contains(QStringLiteral("--pdf"))
        ? reporting::exportPdf(paginas, reporting::allPages(paginas), destino, reporting::sharedPdfFilter(), &erro, {},
                               layout.layout().title)
        : reporting::exportJpeg(paginas, reporting::allPages(paginas), destino, reporting::sharedJpegFilter(), &erro);
    return gravado ? 0 : falha(erro);
}

// The month as the user typed it, or a sentence on the error output.
std::optional<mensal::Mes> lerMes(const QString& opcao, const QString& texto, const QString& exemplo) {
    // A valid month is returned as it is. Otherwise the option name, the text as typed and an
    // example go to standard error, and the caller turns the empty result into exit 2.
    const mensal::Mes mes = mensal::Mes::ler(texto);
    if (mes.valido()) return mes;
    err() << "pravolin-cli: " << opcao << " \"" << texto << "\" não é um mês: escreva-o como MM/AAAA, por exemplo " << exemplo << "."
          << Qt::endl;
    return std::nullopt;
}

// pravolin-cli repetir: a saved receipt made to repeat every month. What is
// not given comes from the receipt: the day of its date, and its text with
// its month and year made {MÊS} and {ANO}.
int repetir(const QStringList& args) {
    // Arguments are the receipt number, then --dia, --referente and --ate. A missing option is
    // filled in from the receipt itself before mensais::repetir is called.
    bool numeroLido = false;
    const qint64 numero = args.value(0).toLongLong(&numeroLido);
    const auto op = opcoes(args.mid(1), {QStringLiteral("--dia"), QStringLiteral("--referente"), QStringLiteral("--ate")});
    // diaLido starts as true, so an absent --dia does not count as unreadable. dia then stays 0
    // until the receipt's date fills it in.
    bool diaLido = true;
    const int dia = op && op->contains(QStringLiteral("--dia")) ? op->value(QStringLiteral("--dia")).toInt(&diaLido) : 0;
    if (!numeroLido || numero <= 0 || !op || !diaLido) {
        err() << "pravolin-cli: uso: repetir NUMERO [--dia DIA] [--referente TEXTO] [--ate MM/AAAA]" << Qt::endl;
        return 2;
    }
    // Range is checked apart from parsing. "--dia x" gives the usage message, while "--dia 32"
    // gives this sentence. Both exit 2.
    if (op->contains(QStringLiteral("--dia")) && (dia < 1 || dia > 31)) {
        err() << "pravolin-cli: --dia " << op->value(QStringLiteral("--dia"))
              << " não é um dia do mês: informe de 1 a 31 (29, 30 e 31 são o último dia nos meses mais curtos)." << Qt::endl;
        return 2;
    }
    // Stays default-constructed when --ate is absent, and is handed to mensais::repetir as the end
    // month just the same.
    mensal::Mes ate;
    if (op->contains(QStringLiteral("--ate"))) {
        const auto lido = lerMes(QStringLiteral("--ate"), op->value(QStringLiteral("--ate")), QStringLiteral("12/2025 (ou omita --ate para repetir sem fim)"));
        if (!lido) return 2;
        ate = *lido;
    }

    TDatamodule1* dm = dadosDoPrograma();
    // Each read gets its own read-only transaction. Both objects are returned in a pair of
    // unique_ptrs so the transaction outlives the open query. The pair destroys its second member
    // first, so the query goes before its transaction when a structured binding leaves scope.
    const auto leitura = [&](const QString& sql, qint64 id) {
        auto t = std::make_unique<db::Transaction>();
        t->setConnection(dm->Base);
        t->setParams(db::Transaction::readOnlyParams());
        auto q = std::make_unique<db::Query>();
        q->setDatabase(dm->Base);
        q->setTransaction(t.get());
        q->setSql({sql});
        q->setParam(QStringLiteral("id"), id);
        q->open();
        return std::make_pair(std::move(t), std::move(q));
    };
    // Starts from the options as given. An empty --referente value or a dia of 0 is replaced below
    // only when the matching option is absent.
    mensais::Repeticao repeticao{dia, op->value(QStringLiteral("--referente")), ate};
    // The receipt is read only when --dia or --referente is missing. When both are given, no read
    // happens here.
    if (!op->contains(QStringLiteral("--dia")) || !op->contains(QStringLiteral("--referente"))) {
        // A receipt that is not there, or has no date, is refused by
        // mensais::repetir below, in its words.
        const auto [t, recibo] = leitura(QStringLiteral("SELECT DATA, REFERENTE FROM RECIBOS WHERE ID_RECIBO = :id"), numero);
        // No row, or a null date, gives an invalid QDate. The day then falls back to 1, and the
        // check for a missing receipt is left to mensais::repetir.
        const QDate data = recibo->isEmpty() ? QDate() : recibo->fieldByName(QStringLiteral("DATA")).asDate();
        if (!op->contains(QStringLiteral("--dia"))) repeticao.dia = data.isValid() ? data.day() : 1;
        // modeloDe receives the receipt's text and the month of its date. It receives a default
        // Mes when the date is invalid.
        if (!op->contains(QStringLiteral("--referente")) && !recibo->isEmpty())
            repeticao.referente = mensal::modeloDe(recibo->fieldByName(QStringLiteral("REFERENTE")).asString(),
                                                   data.isValid() ? mensal::Mes::de(data) : mensal::Mes{});
    }
    qint64 id = 0;
    try {
        // mensais::repetir returns the new monthly receipt's id. A Recusa gives exit 1 with its
        // own text, and nothing is printed to standard output.
        id = mensais::repetir(dm->Base, numero, repeticao);
    } catch (const mensais::Recusa& r) {
        return falha(r.texto());
    }

    // As it was stored.
    const auto [t, gravado] = leitura(QStringLiteral("SELECT DIA, PRIMEIRO_MES, ULTIMO_MES, REFERENTE FROM RECIBOS_MENSAIS WHERE ID_MENSAL = :id"), id);
    // The output reports the row as stored, not the options as typed, so any adjustment made by
    // mensais::repetir shows here.
    const int diaGravado = int(gravado->fieldByName(QStringLiteral("DIA")).asInteger());
    // PRIMEIRO_MES is read as an AAAAMM integer, and the first receipt falls in the month after
    // it. A stored 202403 prints as the month after March 2024.
    const mensal::Mes primeiro = mensal::Mes::deAaaamm(gravado->fieldByName(QStringLiteral("PRIMEIRO_MES")).asInteger()).seguinte();
    const mensal::Mes ultimo = mensal::Mes::deAaaamm(gravado->fieldByName(QStringLiteral("ULTIMO_MES")).asInteger());
    const QString modelo = gravado->fieldByName(QStringLiteral("REFERENTE")).asString();
    // Days 29 to 31 get the reminder that shorter months use their last day. A valid ULTIMO_MES
    // gives "a <month>.", otherwise " em diante.".
    out() << "Recibo mensal nº " << id << ": recibo nº " << numero << " todo dia " << diaGravado
          << (diaGravado > 28 ? " (ou o último dia do mês, quando o mês é mais curto)" : "") << ", de " << primeiro.porExtenso()
          << (ultimo.valido() ? QStringLiteral(" a %1.").arg(ultimo.porExtenso()) : QStringLiteral(" em diante.")) << Qt::endl;
    // Shows the template and, in parentheses, the text it produces for the first month, so the
    // substitution can be checked at once.
    out() << "Referente à: " << modelo << " (em " << primeiro.porExtenso() << ": " << mensal::referente(modelo, primeiro) << ")" << Qt::endl;
    // A template with neither placeholder still succeeds with exit 0. Only the warning on standard
    // error tells the user that every receipt will say the same.
    if (!modelo.contains(QStringLiteral("{MÊS}")) && !modelo.contains(QStringLiteral("{ANO}")))
        err() << "pravolin-cli: aviso: o texto \"" << modelo
              << "\" não tem {MÊS} nem {ANO}: todos os recibos dirão o mesmo. Para que cada um diga o seu mês, repita o recibo "
                 "com --referente (por exemplo --referente \"ALUGUEL DE {MÊS}/{ANO}\") e exclua este recibo mensal."
              << Qt::endl;
    return 0;
}

// A monthly receipt's other party on a line, and its issuer when that one
// was deleted from the register.
QString nomeNaLinha(const mensais::Mensal& m) {
    // The other party alone, or followed by " - emitente " and the issuer when the issuer was
    // removed from the register, so the list shows why that entry cannot be issued.
    return m.emitenteExcluido ? m.outroParaLista() + QStringLiteral(" - emitente ") + m.emitenteParaLista() : m.outroParaLista();
}

// pravolin-cli mensais: the receipts due up to a month, listed, or issued
// in one transaction (all or none), and printed.
int mensaisDoMes(const QStringList& args) {
    // --mes is required. --listar and --pdf exclude each other, and each may be given at most once
    // through opcoes.
    const auto op = opcoes(args, {QStringLiteral("--mes"), QStringLiteral("--pdf")}, {QStringLiteral("--listar")});
    const bool listar = op && op->contains(QStringLiteral("--listar"));
    const bool pdf = op && op->contains(QStringLiteral("--pdf"));
    if (!op || !op->contains(QStringLiteral("--mes")) || (listar && pdf)) {
        err() << "pravolin-cli: uso: mensais --mes MM/AAAA [--listar | --pdf ARQUIVO]" << Qt::endl;
        return 2;
    }
    // A month that is not MM/AAAA is refused with an example and exit 2, before the database is
    // opened.
    const auto lido = lerMes(QStringLiteral("--mes"), op->value(QStringLiteral("--mes")), QStringLiteral("04/2024"));
    if (!lido) return 2;
    const mensal::Mes mes = *lido;
    const QString destino = op->value(QStringLiteral("--pdf"));
    // The PDF target is checked before any database work, so an unwritable path leaves every
    // receipt unissued.
    if (pdf)
        if (const QString recusa = platform::refuseTarget(destino); !recusa.isEmpty()) return falha(recusa);
    // The date in words of each receipt is written in the default locale.
    if (pdf) prepararDesenho();
    else platform::applyUserLocale();

    TDatamodule1* dm = dadosDoPrograma();
    db::Connection* conexao = dm->Base;
    // Every receipt due up to the month, including earlier months left unissued. Entries that
    // cannot be issued are kept too, so they can be listed or reported.
    QList<mensais::Devido> devidos = mensais::devidos(conexao, mes);
    const QString nenhum = QStringLiteral("Nenhum recibo mensal a emitir em %1.").arg(mes.texto());
    // Listing issues nothing and always exits 0, even when some entries have a deleted party.
    // Those show through nomeNaLinha.
    if (listar) {
        if (devidos.isEmpty()) out() << nenhum << Qt::endl;
        for (const mensais::Devido& d : devidos)
            out() << d.mes.texto() << " - " << nomeNaLinha(d.mensal) << " - " << mensais::emReais(d.mensal.valor) << Qt::endl;
        return 0;
    }

    // Another computer issuing the same months at the same time: its months
    // are refused here with nothing written, and the list read again has
    // only what it left.
    constexpr int kTentativas = 5;
    // Identifies each due receipt by the monthly receipt's id and its month as AAAAMM. The Recusa
    // handler compares two such lists to see whether rereading changed what can be issued. QList
    // equality compares the entries in order.
    const auto chaves = [](const QList<mensais::Devido>& lista) {
        QList<QPair<qint64, int>> k;
        for (const mensais::Devido& d : lista) k << qMakePair(d.mensal.id, d.mes.aaaamm());
        return k;
    };
    QList<mensais::Emitido> feitos;
    QList<mensais::Devido> deixados;
    // Each attempt splits the current list into issuable and left-out entries. When nothing is
    // issuable, the loop ends with feitos empty. A successful mensais::emitir issues the whole
    // issuable list in one call and ends the loop.
    for (int tentativa = 1;; ++tentativa) {
        QList<mensais::Devido> emitiveis;
        deixados.clear();
        for (const mensais::Devido& d : devidos) (d.mensal.emitivel() ? emitiveis : deixados) << d;
        if (emitiveis.isEmpty()) break;
        try {
            feitos = mensais::emitir(conexao, emitiveis);
            break;
        } catch (const mensais::Concorrencia& c) {
            if (tentativa == kTentativas)
                return falha(QStringLiteral("outro computador emitia estes recibos mensais ao mesmo tempo, e depois de %1 tentativas "
                                            "nenhum foi emitido aqui. Tente de novo.\n%2")
                                 .arg(kTentativas)
                                 .arg(c.texto()));
            devidos = mensais::devidos(conexao, mes);
        } catch (const mensais::Recusa& r) {
            // A party deleted since the list was read shows in the list read
            // again, where it is left out; any other refusal stands.
            QList<mensais::Devido> novos = mensais::devidos(conexao, mes);
            QList<mensais::Devido> novosEmitiveis;
            for (const mensais::Devido& d : novos)
                if (d.mensal.emitivel()) novosEmitiveis << d;
            if (tentativa == kTentativas || chaves(novosEmitiveis) == chaves(emitiveis)) return falha(r.texto());
            devidos = novos;
        }
    }

    // "Nenhum" is printed only when nothing was issued and nothing was left out, so a run that
    // only skipped deleted parties never claims there was nothing due.
    if (feitos.isEmpty() && deixados.isEmpty()) out() << nenhum << Qt::endl;
    for (const mensais::Emitido& f : feitos)
        out() << "Recibo nº " << f.idRecibo << " - " << f.outroNome << " - " << mensais::emReais(f.valor) << Qt::endl;
    for (const mensais::Devido& d : deixados) {
        const mensais::Mensal& m = d.mensal;
        // Picks the sentence from the two flags. Both deleted names both parties; a deleted client
        // alone names the client; any other entry here is described as a deleted issuer.
        const QString quem = m.outroExcluido && m.emitenteExcluido
            ? QStringLiteral("o cliente %1 e o emitente %2 foram excluídos do cadastro").arg(m.outroNome, m.emitenteNome)
            : m.outroExcluido ? QStringLiteral("o cliente %1 foi excluído do cadastro").arg(m.outroNome)
                              : QStringLiteral("o emitente %1 foi excluído do cadastro").arg(m.emitenteNome);
        err() << "pravolin-cli: o recibo mensal nº " << m.id << " (" << m.outroNome << ", " << mensais::emReais(m.valor) << ") de "
              << d.mes.porExtenso() << " não foi emitido: " << quem
              << ". Na janela RECIBOS MENSAIS, altere-o para outro cadastro ou exclua-o, e emita o mês de novo." << Qt::endl;
    }

    // The PDF holds only what this run issued. With nothing issued, no file is written, a warning
    // goes to standard error, and the exit code still comes from deixados.
    if (pdf) {
        if (feitos.isEmpty()) {
            err() << "pravolin-cli: aviso: nenhum recibo foi emitido, e o arquivo " << destino << " não foi gravado." << Qt::endl;
        } else {
            QList<qint64> numeros;
            for (const mensais::Emitido& f : feitos) numeros << f.idRecibo;
            // The issued receipts are read back from the database by id, so the PDF shows them as
            // stored.
            const QList<impressao::Recibo> recibos = impressao::doBanco(conexao, numeros);
            // One warning per issuer missing from the register, not one per receipt.
            QSet<QString> avisados;
            for (const impressao::Recibo& r : recibos)
                if (const QString aviso = impressao::avisoEmitente(r); !aviso.isEmpty() && !avisados.contains(r.emitenteNome)) {
                    avisados.insert(r.emitenteNome);
                    err() << "pravolin-cli: aviso: " << aviso << Qt::endl;
                }
            reporting::Report layout(impressao::modelo(impressao::Folha::Uma));
            // All receipts are joined into one prepared report, one per sheet.
            const reporting::PreparedReport paginas = impressao::juntar(layout, impressao::Folha::Uma, recibos);
            QString erro;
            // A PDF failure at this point does not undo the issue. The message says the receipts
            // above were issued and shows how to export each one, and the exit code is 1.
            if (!reporting::exportPdf(paginas, reporting::allPages(paginas), destino, reporting::sharedPdfFilter(), &erro, {},
                                      layout.layout().title))
                return falha(QStringLiteral("os recibos acima foram emitidos, mas o PDF não foi gravado: %1\nExporte-os com "
                                            "\"pravolin-cli recibo NUMERO --folha 1 --pdf ARQUIVO\".")
                                 .arg(erro));
        }
    }
    // Exit 1 whenever any due receipt was left out, even if all the others were issued.
    return deixados.isEmpty() ? 0 : 1;
}

// pravolin-cli importar-clientes: the file read and checked, each line
// classified against the register, and the new clients written together.
int importarClientes(const QStringList& args) {
    // Parsed by hand because the file name is positional. A second --simular, any other "--"
    // argument, or a second file name sets certo to false and gives the usage message with exit 2.
    QString arquivo;
    bool simular = false, certo = true;
    for (const QString& a : args) {
        if (a == QLatin1String("--simular") && !simular) simular = true;
        else if (!a.startsWith(QLatin1String("--")) && arquivo.isEmpty()) arquivo = a;
        else certo = false;
    }
    if (!certo || arquivo.isEmpty()) {
        err() << "pravolin-cli: uso: importar-clientes ARQUIVO [--simular]" << Qt::endl;
        return 2;
    }
    importacao::Leitura leitura;
    try {
        // An Ilegivel exception means the file could not be read at all, which gives exit 2 with
        // its text and leaves the database untouched.
        leitura = importacao::ler(arquivo);
    } catch (const importacao::Ilegivel& e) {
        err() << "pravolin-cli: " << e.texto() << Qt::endl;
        return 2;
    }
    // Columns that match no register field are only warned about, in singular or plural. The
    // import goes on without them.
    if (!leitura.colunasIgnoradas.isEmpty())
        err() << "pravolin-cli: aviso: " << (leitura.colunasIgnoradas.size() == 1 ? "a coluna " : "as colunas ")
              << leitura.colunasIgnoradas.join(QStringLiteral(", "))
              << (leitura.colunasIgnoradas.size() == 1 ? " não corresponde a nenhum campo do cadastro e foi ignorada."
                                                       : " não correspondem a nenhum campo do cadastro e foram ignoradas.")
              << Qt::endl;

    TDatamodule1* dm = dadosDoPrograma();
    // Each line is classified against the register before the summary is built, so the summary and
    // the per-line reasons are the same with and without --simular.
    importacao::classificar(dm->Base, leitura);
    const importacao::Resumo resumo = importacao::resumir(leitura);
    int gravados = 0;
    if (!simular) {
        // Skipped under --simular. Any exception during the write gives exit 1 with
        // db::userMessage, and the summary is never printed in that case.
        try {
            gravados = importacao::importar(dm->Base, leitura);
        } catch (const std::exception& e) {
            return falha(QStringLiteral("nenhum cliente foi gravado: a gravação falhou e foi desfeita inteira. Corrija o que a "
                                        "mensagem abaixo diz e importe de novo.\n%1")
                             .arg(db::userMessage(e)));
        }
    }
    out() << importacao::textoDoResumo(resumo) << Qt::endl;
    // Every line that is not new is printed with its reason, duplicates and errors alike. Line
    // numbers are those from the classification.
    for (const importacao::Linha& l : leitura.linhas)
        if (l.situacao != importacao::Situacao::Novo) out() << "linha " << l.numero << ": " << l.motivo << Qt::endl;
    if (simular) out() << "Simulação: nada foi gravado." << Qt::endl;
    else out() << (gravados == 1 ? QStringLiteral("1 cliente gravado.") : QStringLiteral("%1 clientes gravados.").arg(gravados))
               << Qt::endl;
    // Exit 1 when any line has an error, even though the good lines were written. Duplicates alone
    // do not change the code.
    return resumo.comErro > 0 ? 1 : 0;
}

// pravolin-cli exportar-clientes: every client in the columns the import reads.
int exportarClientes(const QStringList& args) {
    // Exactly one argument, and it must not look like an option. "--x" or two names give exit 2.
    if (args.size() != 1 || args[0].startsWith(QLatin1String("--"))) {
        err() << "pravolin-cli: uso: exportar-clientes ARQUIVO.csv" << Qt::endl;
        return 2;
    }
    if (const QString recusa = platform::refuseTarget(args[0]); !recusa.isEmpty()) return falha(recusa);
    TDatamodule1* dm = dadosDoPrograma();
    try {
        // importacao::exportar returns how many clients it wrote, and the count picks singular or
        // plural. NaoGravado gives exit 1 with its text.
        const int n = importacao::exportar(dm->Base, args[0]);
        out() << n << (n == 1 ? " cliente exportado para " : " clientes exportados para ") << args[0] << "." << Qt::endl;
    } catch (const importacao::NaoGravado& e) {
        return falha(e.texto());
    }
    return 0;
}

// The automatic backup, as the program makes it when it closes: only when the
// database changed and the interval passed; the rotation and the second
// folder of the settings. What it kept and removed goes to the output.
int backupAutomatico() {
    const backup::Banco banco = backup::bancoConfigurado();
    const data::BackupSettings ajustes = data::readBackupSettings();
    backup::automatico::Resultado r;
    try {
        // The current time decides the interval and the file name. A backup::Falha means no
        // automatic backup was made, which gives exit 1.
        r = backup::automatico::fazer(banco, ajustes, QDateTime::currentDateTime(), {});
    } catch (const backup::Falha& f) {
        return falha(QStringLiteral("O backup automático não foi feito.\n") + f.texto());
    }
    const QLocale l = platform::userLocale();
    using backup::automatico::Situacao;
    // Four situations leave nothing done and exit 0, each with its reason. Only Devido goes on to
    // report the new file, the rotation and the second copy.
    switch (r.verificacao.situacao) {
    case Situacao::Desligado:
        out() << "O backup automático está desligado (Automatico=0 na seção [Backup] de Arquivo.ini); nada foi feito." << Qt::endl;
        return 0;
    case Situacao::NadaMudou:
        out() << "Nada mudou desde o último backup automático." << Qt::endl;
        return 0;
    case Situacao::NoIntervalo:
        out() << "O último backup automático é de " << l.toString(r.verificacao.ultimo, QStringLiteral("dd/MM/yyyy HH:mm"))
              << "; o próximo, depois de " << ajustes.intervaloDias << (ajustes.intervaloDias == 1 ? " dia" : " dias")
              << " (IntervaloDias em Arquivo.ini)." << Qt::endl;
        return 0;
    case Situacao::OutroComputador:
        out() << "Outro computador (" << r.verificacao.reservadoPor << ") está fazendo o backup automático agora; nada foi feito."
              << Qt::endl;
        return 0;
    case Situacao::Devido: break;
    }
    // Only the file's name is printed, taken through the backup location's path handling.
    out() << "Backup automático conferido: " << banco.local.withPath(r.arquivo).name() << Qt::endl;
    for (const QString& m : r.mantidos) out() << "Mantido: " << m << Qt::endl;
    for (const QString& m : r.removidos) out() << "Removido: " << m << Qt::endl;
    // For a database on another machine, the remark explains that rotation and the second copy are
    // left to that server. The exit code is unchanged.
    if (!banco.nesteComputador)
        out() << "O arquivo ficou no servidor do banco de dados; a rotação e a segunda cópia são feitas pelo backup "
                 "automático no próprio servidor."
              << Qt::endl;
    if (!r.segundaCopia.isEmpty()) out() << "Cópia: " << r.segundaCopia << Qt::endl;
    for (const QString& m : r.removidosNaSegunda) out() << "Removido: " << m << Qt::endl;
    // A rotation warning goes to standard error but keeps exit 0.
    if (!r.avisoDaRotacao.isEmpty()) err() << "pravolin-cli: aviso: " << r.avisoDaRotacao << Qt::endl;
    // The second copy missing is the reason a scheduler shows this run as failed.
    if (!r.semSegundaCopia.isEmpty()) return falha(r.semSegundaCopia);
    // Reached when the backup, and any second copy the settings ask for, succeeded.
    return 0;
}

int fazerBackup(const QStringList& args) {
    // --automatico must stand alone. "--automatico --destino x" gives exit 2, so the automatic
    // path never takes a destination.
    const auto op = opcoes(args, {QStringLiteral("--destino")}, {QStringLiteral("--automatico")});
    if (!op || (op->contains(QStringLiteral("--automatico")) && op->size() > 1)) {
        err() << "pravolin-cli: uso: backup [--destino PASTA | --automatico]" << Qt::endl;
        return 2;
    }
    if (op->contains(QStringLiteral("--automatico"))) return backupAutomatico();
    // A --destino that is empty or blank gives exit 2 with an example. An absent --destino means
    // the default folder instead.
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
        // A Falha means the backup could not be made or verified, which gives exit 1 with no copy
        // attempted.
        arquivo = backup::fazerBackup(banco, hoje, {});
    } catch (const backup::Falha& f) {
        return falha(QStringLiteral("Erro no Backup ! Tente novamente\n") + f.texto());
    }
    // Recorded right after the verified backup and before the copy, so the record stands even if
    // the copy below fails.
    backup::automatico::registrarBackupConferido(banco, QDateTime::currentDateTime());
    out() << "Backup conferido: " << banco.local.withPath(arquivo).name() << Qt::endl;
    // When the database is on a server, the file stays there. That is exit 0 without --destino,
    // but exit 1 when a destination was asked for and could not be served.
    if (!banco.nesteComputador) {
        out() << "O arquivo ficou no servidor do banco de dados; nenhuma cópia foi feita neste computador." << Qt::endl;
        return op->contains(QStringLiteral("--destino")) ? falha(QStringLiteral("a cópia para a pasta pedida não pôde ser feita.")) : 0;
    }
    // --destino when given, otherwise the default backup folder.
    const QString pasta = op->value(QStringLiteral("--destino"), backup::pastaDeBackup());
    // The copy's full name in the folder, built from the "BKP" prefix and today's date.
    const QString copia = backup::nomeDaCopia(pasta, QStringLiteral("BKP"), hoje);
    try {
        // A copy failure gives exit 1. The verified backup itself remains, as already reported
        // above.
        backup::copiar(arquivo, copia);
    } catch (const backup::Falha& f) {
        return falha(QStringLiteral("#Atenção# - Problema ao copiar o arquivo.\n") + f.texto());
    }
    out() << "Cópia: " << copia << Qt::endl;
    return 0;
}

// Exactly one of --data and --arquivo is allowed. Both, or neither, give exit 2.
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
        // An unreadable date gives exit 1 with the reason filled in by lerData.
        const std::optional<QDate> dia = backup::lerData(op->value(QStringLiteral("--data")), &problema);
        if (!dia) return falha(problema);
        // The date is turned into that day's backup file for this database.
        arquivo = backup::arquivoDoDia(banco, *dia);
    } else if (banco.nesteComputador) {
        // A relative name is made absolute only when the database is on this computer. A name
        // meant for the server is kept as typed.
        arquivo = QFileInfo(arquivo).absoluteFilePath();
    }
    // A warning from avisoSemConferencia does not stop the restore.
    if (const QString aviso = backup::avisoSemConferencia(banco, arquivo); !aviso.isEmpty())
        err() << "pravolin-cli: aviso: " << aviso << Qt::endl;
    try {
        // The result's copiaDeSeguranca names where the previous database was kept. An empty value
        // means there was none. A Falha gives exit 1 with its text.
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
    // The absolute names are compared first, which also works when neither file exists yet, so
    // "out.pdf" and "./out.pdf" match. Failing that, both names are stat'ed, and the same device
    // and inode mean one file under two names. This second test can only match when both files
    // exist.
    const QFileInfo x(a), y(b);
    if (x.absoluteFilePath() == y.absoluteFilePath()) return true;
    struct stat sx {}, sy {};
    return ::stat(QFile::encodeName(a).constData(), &sx) == 0 && ::stat(QFile::encodeName(b).constData(), &sy) == 0 &&
           sx.st_dev == sy.st_dev && sx.st_ino == sy.st_ino;
}

// The options are --tipo, --de, --ate and one or both of --pdf and --csv. Every check runs before
// the database is opened.
int relatorio(const QStringList& args) {
    const auto op = opcoes(args, {QStringLiteral("--tipo"), QStringLiteral("--de"), QStringLiteral("--ate"), QStringLiteral("--pdf"),
                                  QStringLiteral("--csv")});
    const QHash<QString, periodo::Tipo> tipos = {{QStringLiteral("recebimento"), periodo::Tipo::Recebimento},
                                                 {QStringLiteral("pagamento"), periodo::Tipo::Pagamento},
                                                 {QStringLiteral("todos"), periodo::Tipo::Todos}};
    // An absent --de or --ate yields an empty string, and so an invalid date. The strict
    // dd/MM/yyyy format rejects "1/4/2024".
    const QDate de = op ? QDate::fromString(op->value(QStringLiteral("--de")), QStringLiteral("dd/MM/yyyy")) : QDate();
    const QDate ate = op ? QDate::fromString(op->value(QStringLiteral("--ate")), QStringLiteral("dd/MM/yyyy")) : QDate();
    const bool pdf = op && op->contains(QStringLiteral("--pdf"));
    const bool csv = op && op->contains(QStringLiteral("--csv"));
    // --tipo must be one of the three keys exactly as written, and at least one output must be
    // asked for. Anything else gives exit 2.
    if (!op || !tipos.contains(op->value(QStringLiteral("--tipo"))) || !de.isValid() || !ate.isValid() || (!pdf && !csv)) {
        err() << "pravolin-cli: uso: relatorio --tipo recebimento|pagamento|todos --de DD/MM/AAAA --ate DD/MM/AAAA"
                 " [--pdf ARQUIVO] [--csv ARQUIVO]"
              << Qt::endl;
        return 2;
    }
    // A reversed period gives exit 2. Equal dates are allowed and give a report of a single day.
    if (de > ate) {
        err() << "pravolin-cli: o período está invertido: --de " << op->value(QStringLiteral("--de")) << " é depois de --ate "
              << op->value(QStringLiteral("--ate")) << ". Informe em --de o primeiro dia e em --ate o último." << Qt::endl;
        return 2;
    }
    // The same-file check runs only when both outputs are given. It happens before either file is
    // written, so neither can overwrite the other.
    if (pdf && csv && mesmoArquivo(op->value(QStringLiteral("--pdf")), op->value(QStringLiteral("--csv")))) {
        err() << "pravolin-cli: --pdf e --csv nomeiam o mesmo arquivo (" << op->value(QStringLiteral("--pdf"))
              << "): um apagaria o outro. Dê um nome diferente a cada um." << Qt::endl;
        return 2;
    }
    // Each target is checked before drawing starts. The first refusal gives exit 1.
    for (const QString& opcao : {QStringLiteral("--pdf"), QStringLiteral("--csv")})
        if (op->contains(opcao))
            if (const QString recusa = platform::refuseTarget(op->value(opcao)); !recusa.isEmpty()) return falha(recusa);
    prepararDesenho();
    TDatamodule1* dm = dadosDoPrograma();
    // The report is built for the chosen type on the data module's connection and transaction, and
    // abrir then selects the period with both days included.
    periodo::Relatorio periodo(tipos.value(op->value(QStringLiteral("--tipo"))), dm->Base, dm->Tra, dm);
    periodo.abrir(de, ate);
    QString erro;
    if (pdf) {
        // Each page goes to the file as soon as it is made: a report of any
        // length holds one page at a time.
        reporting::PdfStream arquivo(op->value(QStringLiteral("--pdf")), reporting::sharedPdfFilter(),
                                     periodo.rptEvento.layout().title);
        bool gravando = true;
        // The callback returns false after the first page that fails to write, which tells
        // streamPages to stop. gravando keeps that result for the check below.
        periodo.rptEvento.streamPages([&](const reporting::PreparedPage& pagina) {
            gravando = arquivo.addPage(pagina, &erro);
            return gravando;
        });
        // Either a failed page or a failed finish gives exit 1 with erro. In that case the CSV is
        // not attempted.
        if (!gravando || !arquivo.finish(&erro)) return falha(erro);
    }
    // The CSV is written after a successful PDF, or on its own when no PDF was asked for.
    if (csv && !periodo::gravarPlanilha(periodo, op->value(QStringLiteral("--csv")), &erro)) return falha(erro);
    return 0;
}

// pravolin-cli resumo: the year's months received and paid, as the RESUMO DO
// ANO window shows them, on the output and into its spreadsheet and picture.
int resumoDoAno(const QStringList& args) {
    const auto op = opcoes(args, {QStringLiteral("--ano"), QStringLiteral("--csv"), QStringLiteral("--png")});
    // Exactly four digits. "26", "+2026" and " 2026" do not match.
    static const QRegularExpression quatroAlgarismos(QStringLiteral("^[0-9]{4}$"));
    if (!op || !op->contains(QStringLiteral("--ano"))) {
        err() << "pravolin-cli: uso: resumo --ano AAAA [--csv ARQUIVO] [--png ARQUIVO]" << Qt::endl;
        return 2;
    }
    const QString anoTexto = op->value(QStringLiteral("--ano"));
    // Text that does not match becomes 0 and then meets the same range check as any other year, so
    // every unreadable year gets the range sentence with exit 2.
    const int ano = quatroAlgarismos.match(anoTexto).hasMatch() ? anoTexto.toInt() : 0;
    if (ano < resumo::kPrimeiroAno || ano > resumo::kUltimoAno) {
        err() << "pravolin-cli: --ano \"" << anoTexto << "\" não é um ano que o resumo mostre: escreva-o com quatro algarismos, de "
              << resumo::kPrimeiroAno << " a " << resumo::kUltimoAno << ", por exemplo 2026." << Qt::endl;
        return 2;
    }
    const bool csv = op->contains(QStringLiteral("--csv"));
    const bool png = op->contains(QStringLiteral("--png"));
    // As in relatorio, the two outputs must be different files. The check runs before anything is
    // computed.
    if (csv && png && mesmoArquivo(op->value(QStringLiteral("--csv")), op->value(QStringLiteral("--png")))) {
        err() << "pravolin-cli: --csv e --png nomeiam o mesmo arquivo (" << op->value(QStringLiteral("--csv"))
              << "): um apagaria o outro. Dê um nome diferente a cada um." << Qt::endl;
        return 2;
    }
    for (const QString& opcao : {QStringLiteral("--csv"), QStringLiteral("--png")})
        if (op->contains(opcao))
            if (const QString recusa = platform::refuseTarget(op->value(opcao)); !recusa.isEmpty()) return falha(recusa);
    // Only the PNG is drawn. A CSV or a plain listing needs neither fonts nor the GUI setup.
    if (png) prepararDesenho();
    TDatamodule1* dm = dadosDoPrograma();
    // Totals are computed once and used for the listing, the CSV and the PNG.
    const resumo::Ano totais = resumo::calcular(dm->Base, dm->Tra, ano);
    // Lines end with '\n' and are flushed once at the end, so the listing is out before a later
    // write can fail.
    for (const QString& linha : resumo::listagem(totais)) out() << linha << '\n';
    out().flush();
    QString erro;
    // The CSV comes first, then the PNG. The first failure gives exit 1 and skips the PNG.
    if (csv && !resumo::gravarPlanilha(totais, op->value(QStringLiteral("--csv")), &erro)) return falha(erro);
    if (png && !resumo::gravarImagem(totais, op->value(QStringLiteral("--png")), &erro)) return falha(erro);
    return 0;
}

// What the server's validation counted, in Portuguese: "4 erros em páginas
// de dados". Counters of warnings alone (orphan record versions, pointer bits
// out of date) do not make a database damaged.
struct Achados {
    // Counters named as errors. A non-empty list means the database is reported as damaged.
    QStringList erros;
    // Counters named as warnings. With no errors, they are listed beside a sound verdict.
    QStringList avisos;
};

// Reads the engine's text for "Number of X errors|warnings : N" counters. Case is ignored and zero
// counts are skipped. X is lowercased and translated, and an unknown X is kept in parentheses.
// "Number of data page errors : 4" gives "4 erros em páginas de dados", and "Number of foo
// warnings: 1" gives "1 aviso (foo)".
Achados lerAchados(const QString& texto) {
    static const QHash<QString, QString> onde = {
        {QStringLiteral("record level"), QStringLiteral("em registros")},
        {QStringLiteral("blob page"), QStringLiteral("em páginas de textos longos e imagens (blobs)")},
        {QStringLiteral("data page"), QStringLiteral("em páginas de dados")},
        {QStringLiteral("index page"), QStringLiteral("em páginas de índices")},
        {QStringLiteral("pointer page"), QStringLiteral("em páginas de ponteiros")},
        {QStringLiteral("transaction page"), QStringLiteral("em páginas de transações")},
        {QStringLiteral("database page"), QStringLiteral("em páginas do banco")},
    };
    static const QRegularExpression contador(QStringLiteral("Number of (.+?) (errors|warnings)\\s*:\\s*(\\d+)"),
                                             QRegularExpression::CaseInsensitiveOption);
    // Case-sensitive "N ERRORS found" lines are counted as errors in a table, separately from the
    // named counters.
    static const QRegularExpression online(QStringLiteral("(\\d+) ERRORS found"));
    Achados a;
    for (auto it = contador.globalMatch(texto); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const int n = m.captured(3).toInt();
        if (n == 0) continue;
        const bool erro = m.captured(2).compare(QLatin1String("errors"), Qt::CaseInsensitive) == 0;
        const QString lugar = onde.value(m.captured(1).toLower(), QStringLiteral("(") + m.captured(1) + QStringLiteral(")"));
        (erro ? a.erros : a.avisos) << QStringLiteral("%1 %2 %3").arg(n).arg(erro ? (n == 1 ? "erro" : "erros") : (n == 1 ? "aviso" : "avisos"), lugar);
    }
    for (auto it = online.globalMatch(texto); it.hasNext();) {
        const int n = it.next().captured(1).toInt();
        if (n > 0) a.erros << QStringLiteral("%1 %2 numa tabela").arg(n).arg(n == 1 ? "erro" : "erros");
    }
    return a;
}

// Exit codes for a damaged database and for a database that could not be checked. Usage errors
// return 2 by themselves.
constexpr int kDanificado = 1, kNaoVerificado = 3;

// `detalhe` follows under `rotulo`: the engine's own text, or the check's.
int bancoDanificado(const QString& nome, const QString& oQue, const QString& detalhe,
                    const QString& rotulo = QStringLiteral("Mensagem do Firebird")) {
    // Writes the verdict with oQue, then the restore advice. When detalhe is not empty, it follows
    // after a blank line under its label. Always returns kDanificado.
    err() << "pravolin-cli: O banco de dados " << nome << " está danificado: " << oQue << ".\n"
          << "Restaure o backup mais recente: no programa, na janela BACKUP, aba Restauração, ou com "
             "\"pravolin-cli restaurar --data DD/MM/AA\" (ou --arquivo ARQUIVO.gbk); o banco danificado fica guardado ao "
             "lado com outro nome. Até lá não grave nada nele: o que for gravado pode se perder.";
    if (!detalhe.isEmpty()) err() << "\n\n" << rotulo << ":\n" << detalhe;
    err() << Qt::endl;
    return kDanificado;
}

// The check itself, in the process that runs it.
int verificarAqui(const backup::Banco& banco) {
    // Runs in the child process for an embedded database, and in this process otherwise. It checks
    // the header, then runs the engine's validation, then reads each table, and each step can end
    // the check with its own exit code.
    const QString nome = banco.conexao.database;
    // Binds the database name and the default "Mensagem do Firebird" label, so each damage report
    // below passes only what was damaged and the engine's text.
    const auto danificado = [&](const QString& oQue, const QString& doFirebird) { return bancoDanificado(nome, oQue, doFirebird); };
    if (banco.local.embedded()) {
        // A missing embedded file gives exit 3, not 1. db::bancoAusente's text is preferred when
        // it finds something, and a generic sentence pointing to CaminhoBD is used otherwise.
        if (!QFileInfo::exists(banco.local.path)) {
            const QString restos = db::bancoAusente(banco.local.path);
            err() << "pravolin-cli: "
                  << (restos.isEmpty() ? QStringLiteral("O banco de dados %1 não foi encontrado. Verifique o caminho (CaminhoBD em "
                                                        "Arquivo.ini).").arg(nome)
                                       : restos)
                  << Qt::endl;
            return kNaoVerificado;
        }
        // The header the engine trusts is looked at first, as every attach does.
        try {
            // A header the engine would refuse gives exit 1, with the detail under "Detalhe"
            // instead of the engine label.
            db::fb::checkDatabaseFile(banco.local.path);
        } catch (const db::Error& e) {
            return bancoDanificado(nome, QStringLiteral("o cabeçalho do arquivo não é o de um banco que o Firebird abra"), e.message(),
                                   QStringLiteral("Detalhe"));
        }
    }
    bool inteiro = true;
    try {
        // The validation runs through the service manager with the configured server and login. A
        // false result is reported at the end as the check made while other connections were open.
        db::ServiceManager servicos(banco.local.server, banco.conexao.user, banco.conexao.password);
        inteiro = servicos.validate(banco.local.path, {});
    } catch (const db::Error& e) {
        // An error that does not say the database is damaged means the database could not be
        // checked, which gives exit 3.
        if (!db::saysDamaged(e)) {
            err() << "pravolin-cli: O banco de dados " << nome << " não pôde ser verificado.\n" << db::userMessage(e) << Qt::endl;
            return kNaoVerificado;
        }
        const Achados a = lerAchados(e.message());
        // When the only code is kValidationErrors and the counters show warnings but no errors,
        // the verdict is sound with exit 0. When both counter lists are empty, the report says the
        // engine could not read the database to the end.
        if (e.codes() == QList<long>{db::kValidationErrors} && a.erros.isEmpty() && !a.avisos.isEmpty()) {
            out() << "O banco de dados " << nome << " está íntegro; a verificação deu " << a.avisos.join(QStringLiteral(", "))
                  << ", que não impedem o uso." << Qt::endl;
            return 0;
        }
        return danificado(a.erros.isEmpty() ? QStringLiteral("o Firebird não conseguiu lê-lo até o fim")
                                            : QStringLiteral("a verificação encontrou ") + a.erros.join(QStringLiteral(", ")),
                          e.message());
    }
    // The validation reads pages and records, not the names in the system's
    // tables: a damaged name ("Malformed string") is found by reading each of
    // the program's tables as the windows do.
    try {
        // A fresh connection and transaction are wired to each other, separate from the data
        // module, with the configured user, password and charset.
        db::Connection conexao;
        db::Transaction transacao;
        conexao.setDefaultTransaction(&transacao);
        transacao.setConnection(&conexao);
        conexao.setDatabaseName(nome);
        conexao.setParams({QStringLiteral("user_name=") + banco.conexao.user, QStringLiteral("password=") + banco.conexao.password,
                           QStringLiteral("lc_ctype=") + banco.conexao.charset});
        conexao.open();
        // Reading one row of each program table reaches the column names from the system tables,
        // which the validation above does not check.
        for (const schema::Table& tabela : schema::tables()) {
            db::Query leitura;
            leitura.setDatabase(&conexao);
            leitura.setTransaction(&transacao);
            leitura.setSql({QStringLiteral("SELECT FIRST 1 * FROM ") + tabela.name});
            try {
                leitura.open();
            } catch (const db::Error& e) {
                // A table a newer version added is made at the next attach.
                if (tabela.addedWhenMissing && e.codes().contains(isc_dsql_relation_err) && !db::saysDamaged(e)) continue;
                // A damaged read, or a table missing without that flag, gives exit 1 naming the
                // table. Any other error goes to the outer catch.
                if (db::saysDamaged(e) || e.codes().contains(isc_dsql_relation_err))
                    return danificado(QStringLiteral("a tabela %1 não pôde ser lida").arg(tabela.name), e.message());
                throw;
            }
        }
        // Rolled back, so the check never commits anything.
        transacao.rollback();
        conexao.close();
    } catch (const db::Error& e) {
        // A damaged open gives exit 1. Any other failure here, including a rethrown read error,
        // gives exit 3 with the user message.
        if (db::saysDamaged(e)) return danificado(QStringLiteral("o Firebird não conseguiu abri-lo"), e.message());
        err() << "pravolin-cli: O banco de dados " << nome << " não pôde ser verificado.\n" << db::userMessage(e) << Qt::endl;
        return kNaoVerificado;
    }
    // The verdict text depends on whether the validation ran in full (true) or only over the
    // program's tables and indexes (false).
    out() << "O banco de dados " << nome << " está íntegro: "
          << (inteiro ? "a verificação leu todas as páginas, todos os registros e as tabelas do programa sem encontrar defeitos."
                      : "havia outras conexões abertas, e a verificação leu as tabelas do programa e seus índices sem "
                        "encontrar defeitos.")
          << Qt::endl;
    return 0;
}

// pravolin-cli verificar: the server's validation of the configured database,
// read-only, then a read of each of the program's tables. 0: sound; 1:
// damaged; 3: could not be checked. The embedded engine has crashed reading
// a damaged database (its indexes overwritten): it reads it in a child
// process, and a child that crashes means a damaged database, said in words.
int verificar(const QStringList& args) {
    // verificar takes no arguments. Anything after it gives exit 2.
    if (!args.isEmpty()) {
        err() << "pravolin-cli: uso: verificar" << Qt::endl;
        return 2;
    }
    const backup::Banco banco = backup::bancoConfigurado();
    // A server's engine runs in another process, so a crash there cannot take this one down.
    if (!banco.local.embedded()) return verificarAqui(banco);  // the server's engine runs elsewhere
    // Flushes every C stdio buffer before forking, so nothing buffered is written twice, once by
    // each process.
    std::fflush(nullptr);
    const pid_t filho = ::fork();
    // If fork fails, the check runs in this process instead of being skipped.
    if (filho < 0) return verificarAqui(banco);
    if (filho == 0) {
        // The child flushes both QTextStreams and the C buffers, then leaves through _exit. That
        // skips destructors and atexit handlers, and passes 0, 1 or 3 to the parent.
        const int codigo = verificarAqui(banco);
        out().flush();
        err().flush();
        std::fflush(nullptr);
        // Nothing of this process is left to tidy: what it printed is out,
        // and the engine dies with it.
        ::_exit(codigo);
    }
    int estado = 0;
    // Waits again when a signal interrupts the wait, so the child's status is always collected.
    while (::waitpid(filho, &estado, 0) < 0 && errno == EINTR) {
    }
    // A child that exited normally passes its code through unchanged.
    if (WIFEXITED(estado)) return WEXITSTATUS(estado);
    // A child killed by a signal means the engine crashed while reading, which is reported as
    // damage with the signal number (0 if it was neither exited nor signalled). The detail is
    // empty, so no label section follows.
    return bancoDanificado(banco.conexao.database,
                           QStringLiteral("ao lê-lo para a verificação, o Firebird parou de funcionar (sinal %1), como "
                                          "pararia o programa")
                               .arg(WIFSIGNALED(estado) ? WTERMSIG(estado) : 0),
                           {});
}

// Names reach the program as bytes, and Qt reads them as UTF-8: a name in
// another encoding would be written under another name. Such an argument is
// refused before anything is done.
bool argumentosLegiveis(int argc, char** argv) {
    // argv[0] is skipped. Each argument gets a fresh decoder, so an error in one cannot carry into
    // the next. The first invalid argument is printed as decoded, with replacement characters, and
    // the program exits 2 before any application object exists.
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

// The command, with the application object and the data module, which are
// gone when it returns.
int executar(int argc, char** argv) {
    // The exports draw pages with the program's fonts, which needs the GUI application; it
    // never shows a window, so it needs no display.
    const QByteArray first = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    // Decided from the raw argv because the application type must be chosen before it is built.
    // recibo and relatorio always draw; mensais and resumo draw only when "--pdf" or "--png"
    // appears anywhere after the command. "resumo --ano 2026 --csv x" gets a plain
    // QCoreApplication.
    bool draws = first == "recibo" || first == "relatorio";
    for (int i = 2; first == "mensais" && i < argc; ++i) draws = draws || qstrcmp(argv[i], "--pdf") == 0;
    for (int i = 2; first == "resumo" && i < argc; ++i) draws = draws || qstrcmp(argv[i], "--png") == 0;
    std::unique_ptr<QCoreApplication> application;
    if (draws) {
        // The offscreen platform lets the GUI application draw pages without a display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Only the command's own messages reach the terminal, not the
        // platform's remarks about its environment.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
            // Debug, info and warning messages are dropped. Critical and fatal ones reach standard
            // error through err().
            if (type == QtCriticalMsg || type == QtFatalMsg) err() << message << Qt::endl;
        });
        application = std::make_unique<QApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    // Before the application and the engine go.
    const auto dropAhead = qScopeGuard([] { db::fb::dropAhead(); });
    // Taken after the application is built, as Qt's decoded argument list. mid(1) drops the
    // program name.
    const QStringList args = QCoreApplication::arguments().mid(1);
    const QString command = args.value(0);
    try {
        // A database that is not there but left the program's safety copies or
        // backups beside it: which file holds the data, not an attach error.
        if (draws || command == QLatin1String("backup") || command == QLatin1String("mensais") || command == QLatin1String("repetir") ||
            command == QLatin1String("resumo") || command == QLatin1String("importar-clientes") ||
            command == QLatin1String("exportar-clientes")) {
            // For the commands listed, a missing embedded database that left copies or backups
            // behind is reported with db::bancoAusente's text and exit 1. verificar, restaurar and
            // criar-banco are not on the list.
            const db::fb::AttachParams banco = data::attachParams(data::readSettings());
            if (banco.embedded() && !QFileInfo::exists(banco.database))
                if (const QString restos = db::bancoAusente(banco.database); !restos.isEmpty()) return falha(restos);
        }
        if (command == QLatin1String("recibo")) return recibo(args.mid(1));
        if (command == QLatin1String("relatorio")) return relatorio(args.mid(1));
        if (command == QLatin1String("mensais")) return mensaisDoMes(args.mid(1));
        if (command == QLatin1String("resumo")) return resumoDoAno(args.mid(1));
        if (command == QLatin1String("repetir")) return repetir(args.mid(1));
        if (command == QLatin1String("verificar")) return verificar(args.mid(1));
        if (command == QLatin1String("importar-clientes")) return importarClientes(args.mid(1));
        if (command == QLatin1String("exportar-clientes")) return exportarClientes(args.mid(1));
        // criar-banco, extenso and cpfcnpj require an exact argument count. Any other count falls
        // through to the "unknown command or extra arguments" message.
        if (command == QLatin1String("criar-banco") && args.size() == 1) return criarBanco();
        if (command == QLatin1String("backup")) return fazerBackup(args.mid(1));
        if (command == QLatin1String("restaurar")) return restaurar(args.mid(1));
        if (command == QLatin1String("extenso") && args.size() == 2) return extenso(args[1]);
        if (command == QLatin1String("cpfcnpj") && args.size() == 2) return cpfCnpj(args[1]);
        if (command.isEmpty() || command == QLatin1String("ajuda") || command == QLatin1String("--help") || command == QLatin1String("-h")) {
            out() << kHelp;
            // No command at all prints the help but exits 2, since nothing was asked for.
            return command.isEmpty() ? 2 : 0;
        }
        err() << "pravolin-cli: comando desconhecido ou argumentos a mais: " << args.join(' ') << "\n\n" << kHelp;
        return 2;
    } catch (const std::exception& e) {
        // Any std::exception that escapes a command gives exit 1 with db::userMessage. The
        // application and the data module are destroyed as executar returns.
        err() << "pravolin-cli: " << db::userMessage(e) << Qt::endl;
        return 1;
    }
}

}  // namespace

// Version requests are answered before any UTF-8 check, application object or engine. The exit
// code reports whether standard output accepted the line.
int main(int argc, char** argv) {
    // Without a display, a database or the engine.
    if (argc == 2 && (qstrcmp(argv[1], "--version") == 0 || qstrcmp(argv[1], "versao") == 0)) {
        std::fputs("pravolin-cli " PRAVOLIN_VERSION "\n", stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    // Runs before executar, so an unreadable argument never reaches Qt's argument list.
    if (!argumentosLegiveis(argc, argv)) return 2;
    // By the time this returns, the application object, the data module and the early attach are
    // gone. Both streams are then flushed, and the exit code goes through db::fb::endProcess.
    const int code = executar(argc, argv);
    out().flush();
    err().flush();
    return db::fb::endProcess(code);
}
