// pravolin-cli: the program's companion on the command line.
#include "app/schema.h"
#include "app/settings.h"
#include "db/connection.h"
#include "db/error.h"
#include "receipts/cpfcnpj.h"
#include "receipts/extens.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTextStream>

#include <charconv>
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
    "  ajuda         mostra esta mensagem.\n";

int criarBanco() {
    const app::Settings settings = app::readSettings();
    const db::fb::AttachParams target = app::attachParams(settings);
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
        err() << Extens::mensagemForaDoIntervalo() << Qt::endl;
        return 1;
    }
    out() << escrito.texto << Qt::endl;
    return 0;
}

int cpfCnpj(const QString& texto) {
    out() << cpfcnpj::formatar(texto) << Qt::endl;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    const QString command = args.value(0);
    try {
        if (command == QLatin1String("criar-banco") && args.size() == 1) return criarBanco();
        if (command == QLatin1String("extenso") && args.size() == 2) return extenso(args[1]);
        if (command == QLatin1String("cpfcnpj") && args.size() == 2) return cpfCnpj(args[1]);
        if (command.isEmpty() || command == QLatin1String("ajuda") || command == QLatin1String("--help") || command == QLatin1String("-h")) {
            out() << kHelp;
            return command.isEmpty() ? 2 : 0;
        }
        err() << "pravolin-cli: comando desconhecido ou argumentos a mais: " << args.join(' ') << "\n\n" << kHelp;
        return 2;
    } catch (const db::Error& e) {
        err() << "pravolin-cli: " << e.message() << Qt::endl;
        return 1;
    } catch (const std::exception& e) {
        err() << "pravolin-cli: " << QString::fromUtf8(e.what()) << Qt::endl;
        return 1;
    }
}
