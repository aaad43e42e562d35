// pravolin-cli: the program's companion on the command line.
#include "app/schema.h"
#include "app/settings.h"
#include "db/connection.h"
#include "db/error.h"

#include <QCoreApplication>
#include <QTextStream>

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
    "  ajuda         mostra esta mensagem.\n";

int criarBanco() {
    const app::Settings settings = app::readSettings();
    const db::fb::AttachSpec spec = app::attachSpec(settings);
    schema::createDatabase(spec, settings.usuarioLogin, settings.senhaLogin);
    out() << "Banco de dados criado: " << spec.database << Qt::endl;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    const QString command = args.value(0);
    try {
        if (command == QLatin1String("criar-banco") && args.size() == 1) return criarBanco();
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
