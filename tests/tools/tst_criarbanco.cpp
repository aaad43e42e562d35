// pravolin-cli criar-banco: the database it makes, read back through the
// server's own catalogue, and its refusal to touch an existing database.
#include "support/testenv.h"

#include "data/datamodule.h"
#include "db/query.h"
#include "support/testmain.h"

#include <QCryptographicHash>
#include <QFile>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The result of one run of the built command-line binary.
struct Run {
    int exitCode;
    QString out;
    QString err;
};

// Runs the real pravolin-cli binary as a child process, waiting up to 60 s. A crash is reported as
// exit -1, so it can never pass for 0 or 2. Both streams are decoded as UTF-8.
Run cli(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(PRAVOLIN_CLI), args);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// SHA-256 of the whole file. An unreadable file gives an empty array.
QByteArray fileHash(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

}  // namespace

// initTestCase creates the database once with the real binary, and the catalogue slots all read
// that one file through Datamodule1. Qt runs slots in declaration order, so those checks come
// before refusesAnExistingDatabase closes the connection. The slots after it only start new
// processes or open files on their own.
class TestCriarBanco : public QObject {
    Q_OBJECT
    std::unique_ptr<testenv::Sandbox> sandbox;

    // Every column of the user tables as "TABLE.COLUMN TYPE", read from the catalogue.
    QStringList catalogue() {
        // Uses the connection and transaction opened in initTestCase.
        auto* dm = Datamodule1;
        db::Query q;
        q.setDatabase(dm->Base);
        q.setTransaction(dm->Tra);
        // Each column is joined to its field source in rdb$fields for type data, and only
        // non-system relations are kept. Rows are ordered by table and then by field position, so
        // the list follows each table's column order.
        q.setSql({"select trim(rf.rdb$relation_name), trim(rf.rdb$field_name), f.rdb$field_type, f.rdb$field_sub_type,",
                  "  f.rdb$character_length, f.rdb$field_precision, f.rdb$field_scale, coalesce(rf.rdb$null_flag, 0)",
                  "from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source",
                  "join rdb$relations r on r.rdb$relation_name = rf.rdb$relation_name",
                  "where coalesce(r.rdb$system_flag, 0) = 0 order by 1, rf.rdb$field_position"});
        q.open();
        QStringList out;
        for (; !q.eof(); q.next()) {
            QString type;
            // The type and length codes read from the catalogue, turned into declaration text by
            // the switch below.
            const int t = int(q.field(2).asInteger());
            const int len = int(q.field(4).asInteger());
            switch (t) {
            // For code 8, a negative scale means a NUMERIC. The scale is stored negated, so
            // precision 18 and scale -2 print as NUMERIC(18,2). A zero scale prints as INTEGER.
            case 8: type = q.field(6).asInteger() < 0 ? QStringLiteral("NUMERIC(%1,%2)").arg(q.field(5).asInteger()).arg(-q.field(6).asInteger()) : "INTEGER"; break;
            case 16: type = QStringLiteral("NUMERIC(%1,%2)").arg(q.field(5).asInteger()).arg(-q.field(6).asInteger()); break;
            case 37: type = QStringLiteral("VARCHAR(%1)").arg(len); break;
            case 14: type = QStringLiteral("CHAR(%1)").arg(len); break;
            case 12: type = "DATE"; break;
            case 13: type = "TIME"; break;
            case 261: type = QStringLiteral("BLOB SUB_TYPE %1").arg(q.field(3).asInteger()); break;
            // A code with no case prints as "TYPE n", so any unexpected type shows up in the
            // comparison instead of being dropped.
            default: type = QStringLiteral("TYPE %1").arg(t);
            }
            // The SQL coalesce turns a missing null flag into 0, so only columns flagged non-null
            // get " NOT NULL".
            out << QStringLiteral("%1.%2 %3%4").arg(q.field(0).asString(), q.field(1).asString(), type,
                                                    q.field(7).asInteger() ? " NOT NULL" : "");
        }
        q.close();
        return out;
    }

    // Runs one query and flattens it: fields are trimmed (CHAR values come padded), joined with
    // '|' per row, and rows are joined with ';'. An empty result gives "".
    QString one(const QString& sql) {
        db::Query q;
        q.setDatabase(Datamodule1->Base);
        q.setTransaction(Datamodule1->Tra);
        q.setSql({sql});
        q.open();
        QStringList rows;
        for (; !q.eof(); q.next()) {
            QStringList cols;
            for (int i = 0; i < q.fieldCount(); ++i) cols << q.field(i).asString().trimmed();
            rows << cols.join('|');
        }
        q.close();
        return rows.join(';');
    }

private slots:
    void initTestCase() {
        sandbox = std::make_unique<testenv::Sandbox>();
        // No database exists yet in the new sandbox, so this run creates it and must print its
        // path.
        const Run r = cli({"criar-banco"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.contains(sandbox->databasePath()));
        QVERIFY(QFile::exists(sandbox->databasePath()));
        // The data module is only built and opened after the file exists, since it opens the
        // database at the sandbox path.
        Datamodule1 = new TDatamodule1;
        Datamodule1->Base->open();
    }

    // Deletes the data module and nulls the global, so nothing keeps a dangling pointer.
    void cleanupTestCase() {
        delete Datamodule1;
        Datamodule1 = nullptr;
    }

    void columnsTypesAndLengths() {
        const QStringList expected = {
            "AGENDAMENTOS.ID_AGENDAMENTO INTEGER NOT NULL", "AGENDAMENTOS.DATA DATE", "AGENDAMENTOS.HORAINICIAL TIME",
            "AGENDAMENTOS.HORAFINAL TIME", "AGENDAMENTOS.HISTORICO VARCHAR(60)", "AGENDAMENTOS.STATUS VARCHAR(20)",
            "BACKUP_AUTOMATICO.ID INTEGER NOT NULL", "BACKUP_AUTOMATICO.ULTIMO_AUTOMATICO VARCHAR(19)",
            "BACKUP_AUTOMATICO.IMPRESSAO VARCHAR(64)", "BACKUP_AUTOMATICO.ARQUIVO VARCHAR(250)",
            "BACKUP_AUTOMATICO.ULTIMO_BACKUP VARCHAR(19)", "BACKUP_AUTOMATICO.RESERVA VARCHAR(19)",
            "BACKUP_AUTOMATICO.RESERVADO_POR VARCHAR(60)",
            "CLIENTES.ID_CLIENTE INTEGER NOT NULL", "CLIENTES.CLIENTE VARCHAR(50)", "CLIENTES.EMAIL VARCHAR(60)",
            "CLIENTES.EMAIL2 VARCHAR(60)", "CLIENTES.TELEFONE VARCHAR(20)", "CLIENTES.TELEFONE2 VARCHAR(20)",
            "CLIENTES.OBS VARCHAR(100)", "CLIENTES.ENDERECO VARCHAR(60)", "CLIENTES.BAIRRO VARCHAR(30)",
            "CLIENTES.CEP VARCHAR(10)", "CLIENTES.CIDADE VARCHAR(40)", "CLIENTES.UF VARCHAR(2)",
            "CLIENTES.DATANASCIMENTO DATE", "CLIENTES.CPF VARCHAR(20)", "CLIENTES.PADRAO CHAR(1)",
            "CLIENTES.FOTO_MARC BLOB SUB_TYPE 0", "CLIENTES.CNPJ VARCHAR(20)", "CLIENTES.CLASSIFICACAO VARCHAR(30)",
            "CONFIGURACOES.ID_CONFIGURACAO INTEGER NOT NULL", "CONFIGURACOES.CONFIGURACAO1 CHAR(1)",
            "CONFIGURACOES.CONFIGURACAO2 CHAR(1)", "CONFIGURACOES.CONFIGURACAO3 CHAR(1)",
            "EMITENTE.ID_EMITENTE INTEGER NOT NULL", "EMITENTE.EMITENTE VARCHAR(50)", "EMITENTE.CPFCNPJ VARCHAR(20)",
            "EMITENTE.CIDADE VARCHAR(40)", "EMITENTE.FOTO_MARC BLOB SUB_TYPE 0", "EMITENTE.OBS VARCHAR(100)",
            "RECIBOS.ID_RECIBO INTEGER NOT NULL", "RECIBOS.EMITENTE VARCHAR(50)", "RECIBOS.CLIENTE VARCHAR(50)",
            "RECIBOS.VALOR NUMERIC(18,2)", "RECIBOS.VALOREXTENSO VARCHAR(200)", "RECIBOS.DATARECIBO VARCHAR(100)",
            "RECIBOS.LOCAL VARCHAR(30)", "RECIBOS.CPFCNPJCLIENTE VARCHAR(20)", "RECIBOS.CPFCNPJEMITENTE VARCHAR(20)",
            "RECIBOS.OBS VARCHAR(100)", "RECIBOS.DATA DATE", "RECIBOS.HORA TIME", "RECIBOS.TIPO VARCHAR(20)",
            "RECIBOS.REFERENTE VARCHAR(78)", "RECIBOS.REFERENTE2 VARCHAR(78)",
            "RECIBOS_MENSAIS.ID_MENSAL INTEGER NOT NULL", "RECIBOS_MENSAIS.ID_RECIBO INTEGER",
            "RECIBOS_MENSAIS.ID_CLIENTE INTEGER", "RECIBOS_MENSAIS.ID_EMITENTE INTEGER",
            "RECIBOS_MENSAIS.EMITENTE VARCHAR(50)", "RECIBOS_MENSAIS.CPFCNPJEMITENTE VARCHAR(20)", "RECIBOS_MENSAIS.CLIENTE VARCHAR(50)", "RECIBOS_MENSAIS.VALOR NUMERIC(18,2)",
            "RECIBOS_MENSAIS.TIPO VARCHAR(20)", "RECIBOS_MENSAIS.LOCAL VARCHAR(30)", "RECIBOS_MENSAIS.OBS VARCHAR(100)",
            "RECIBOS_MENSAIS.REFERENTE VARCHAR(78)", "RECIBOS_MENSAIS.REFERENTE2 VARCHAR(78)",
            "RECIBOS_MENSAIS.DIA INTEGER NOT NULL", "RECIBOS_MENSAIS.PRIMEIRO_MES INTEGER NOT NULL",
            "RECIBOS_MENSAIS.ULTIMO_MES INTEGER", "RECIBOS_MENSAIS.PAUSADO CHAR(1)",
            "RECIBOS_MENSAIS_EMITIDOS.ID_RECIBO INTEGER NOT NULL", "RECIBOS_MENSAIS_EMITIDOS.ID_MENSAL INTEGER NOT NULL",
            "RECIBOS_MENSAIS_EMITIDOS.MES INTEGER NOT NULL",
            "TIPO.ID_TIPO INTEGER NOT NULL", "TIPO.TIPO VARCHAR(20)",
            "TIPO2.ID_TIPO2 INTEGER NOT NULL", "TIPO2.TIPO2 VARCHAR(20)",
            "USUARIO.CODIGO INTEGER NOT NULL", "USUARIO.USUARIO VARCHAR(60)", "USUARIO.SENHA VARCHAR(10)",
            "USUARIO.SENHA_HASH VARCHAR(128)",
        };
        // The whole list must match, order included, so an added, dropped, reordered or resized
        // column fails here.
        QCOMPARE(catalogue(), expected);
    }

    void keysGeneratorsCharsetAndPageSize() {
        // Only user generators are compared, filtered by system flag.
        QCOMPARE(one("select trim(rdb$generator_name) from rdb$generators where coalesce(rdb$system_flag, 0) = 0 order by 1"),
                 QStringLiteral("GEN_AGENDAMENTOS_ID;GEN_ALTERACOES;GEN_CLIENTES_ID;GEN_EMITENTE_ID;GEN_RECIBOS_ID;GEN_RECIBOS_MENSAIS_ID"));
        // Every table but the automatic backup's own moves the change counter.
        QCOMPARE(one("select trim(rdb$trigger_name) || ' ' || trim(rdb$relation_name) || ' ' || rdb$trigger_type from rdb$triggers "
                     "where coalesce(rdb$system_flag, 0) = 0 order by 1"),
                 QStringLiteral("ALT_AGENDAMENTOS AGENDAMENTOS 114;ALT_CLIENTES CLIENTES 114;ALT_CONFIGURACOES CONFIGURACOES 114;"
                                "ALT_EMITENTE EMITENTE 114;ALT_RECIBOS RECIBOS 114;ALT_RECIBOS_MENSAIS RECIBOS_MENSAIS 114;"
                                "ALT_RECIBOS_MENSAIS_EMITIDOS RECIBOS_MENSAIS_EMITIDOS 114;ALT_TIPO TIPO 114;ALT_TIPO2 TIPO2 114;"
                                "ALT_USUARIO USUARIO 114"));
        // One row per key segment; every primary key here has a single column.
        QCOMPARE(one("select trim(rc.rdb$relation_name), trim(s.rdb$field_name) from rdb$relation_constraints rc "
                     "join rdb$index_segments s on s.rdb$index_name = rc.rdb$index_name "
                     "where rc.rdb$constraint_type = 'PRIMARY KEY' order by 1"),
                 QStringLiteral("AGENDAMENTOS|ID_AGENDAMENTO;BACKUP_AUTOMATICO|ID;CLIENTES|ID_CLIENTE;CONFIGURACOES|ID_CONFIGURACAO;"
                                "EMITENTE|ID_EMITENTE;RECIBOS|ID_RECIBO;RECIBOS_MENSAIS|ID_MENSAL;RECIBOS_MENSAIS_EMITIDOS|ID_RECIBO;"
                                "TIPO|ID_TIPO;TIPO2|ID_TIPO2;USUARIO|CODIGO"));
        // A monthly receipt is issued once a month: the pair is unique.
        QCOMPARE(one("select trim(rc.rdb$relation_name), trim(s.rdb$field_name) from rdb$relation_constraints rc "
                     "join rdb$index_segments s on s.rdb$index_name = rc.rdb$index_name "
                     "where rc.rdb$constraint_type = 'UNIQUE' and rc.rdb$relation_name not starting 'RDB$' "
                     "order by 1, s.rdb$field_position"),
                 QStringLiteral("RECIBOS_MENSAIS_EMITIDOS|ID_MENSAL;RECIBOS_MENSAIS_EMITIDOS|MES"));
        // Checks the character set and the page size the database was created with.
        QCOMPARE(one("select trim(rdb$character_set_name) from rdb$database"), QStringLiteral("WIN1252"));
        QCOMPARE(one("select mon$page_size from mon$database"), QStringLiteral("4096"));
        // gen_id with step 0 reads the generator without moving it, so this shows no receipt
        // number has been drawn yet.
        QCOMPARE(one("select gen_id(gen_recibos_id, 0) from rdb$database"), QStringLiteral("0"));
    }

    void initialRows() {
        QCOMPARE(one("select id_tipo, tipo from tipo order by id_tipo"), QStringLiteral("1|PAGAMENTO;2|RECEBIMENTO"));
        QCOMPARE(one("select id_tipo2, tipo2 from tipo2 order by id_tipo2"), QStringLiteral("1|FÍSICA;2|JURÍDICA"));
        // The default login has no plain password, only the hash checked on the next line.
        QCOMPARE(one("select codigo, usuario, coalesce(senha, '') from usuario"), QStringLiteral("1|veruzo|"));
        QVERIFY(one("select senha_hash from usuario").startsWith("$argon2id$"));
        QCOMPARE(one("select count(*) from recibos"), QStringLiteral("0"));
    }

    void refusesAnExistingDatabase() {
        Datamodule1->Base->close();  // the engine lets only one process have the file open
        // Hashing before and after proves the file's bytes are untouched, not merely that an error
        // was printed.
        const QByteArray before = fileHash(sandbox->databasePath());
        const Run r = cli({"criar-banco"});
        // Any non-zero exit is accepted; the message checked next is what identifies the refusal.
        QVERIFY(r.exitCode != 0);
        QVERIFY2(r.err.contains(QStringLiteral("já existe")), qPrintable(r.err));
        QCOMPARE(fileHash(sandbox->databasePath()), before);
    }

    void usageErrors_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("unknown command") << QStringList{"apagar-tudo"};
        QTest::newRow("extra argument") << QStringList{"criar-banco", "agora"};
        QTest::newRow("nothing") << QStringList{};
    }

    void usageErrors() {
        QFETCH(QStringList, args);
        const Run r = cli(args);
        QCOMPARE(r.exitCode, 2);
        // The usage text may go to either stream, so both are searched.
        QVERIFY((r.out + r.err).contains(QStringLiteral("Uso: pravolin-cli")));
    }

    void createsTheConfiguredDatabase() {
        // CaminhoBD names another file: that one is made, the default left alone.
        const QString other = sandbox->home() + "/outra pasta/BANCO.FDB";
        sandbox->writeIni({"CaminhoBD=" + other});
        const Run r = cli({"criar-banco"});
        // The ini is restored before any check, so a failing compare cannot leave later slots
        // pointed at the other file.
        sandbox->writeIni({});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(QFile::exists(other));
    }

    // A login name the database cannot hold: nothing is created, the error
    // says which character and where it comes from; once the name is put
    // right the same command makes the database.
    void loginNameOutsideWindows1252CreatesNothing() {
        const QString other = sandbox->home() + "/nome/CONTROLE.FDB";
        sandbox->writeIni({"CaminhoBD=" + other, QStringLiteral("UsuarioLogin=łukasz")});
        const Run refused = cli({"criar-banco"});
        // Exit 1 is used here, not the usage code 2.
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains(QStringLiteral("\"ł\"")) && refused.err.contains(QStringLiteral("UsuarioLogin")),
                 qPrintable(refused.err));
        // The refusal must come before the file is created, so no partial database is left behind.
        QVERIFY(!QFile::exists(other));

        sandbox->writeIni({"CaminhoBD=" + other, QStringLiteral("UsuarioLogin=lukasz")});
        const Run made = cli({"criar-banco"});
        sandbox->writeIni({});
        QVERIFY2(made.exitCode == 0, qPrintable(made.err));
        // Opens the new file directly; the stored login is the corrected name.
        QCOMPARE(testenv::queryValue(other, "select usuario from usuario"), QStringLiteral("lukasz"));
    }

    // A disk that fills up while the database is made, at several points of
    // the making: the command fails with the engine's reason, the piece of a
    // file is gone, and with room on the disk again the next run makes it.
    // The disk is a small memory file system in a mount namespace of the
    // test's own.
    void fullDiskLeavesNoHalfDatabase_data() {
        QTest::addColumn<int>("kilobytes");
        // Each size makes the disk fill at a different stage of creation.
        for (int k : {64, 400, 800, 1050}) QTest::addRow("%d KB", k) << k;
    }

    void fullDiskLeavesNoHalfDatabase() {
        QFETCH(int, kilobytes);
        // unshare -Urm gives a new user namespace and mount namespace, which is what lets an
        // unprivileged test mount tmpfs. Running `true` first only probes whether that is allowed.
        if (QProcess::execute(QStringLiteral("unshare"), {"-Urm", "true"}) != 0)
            QSKIP("this machine gives no mount namespace for a small file system");
        // A private home, so the default database path falls inside the mounted Pravolin folder,
        // next to a writable lock folder.
        QTemporaryDir home;
        QDir(home.path()).mkpath(".config/pravolin");
        QDir(home.path()).mkpath("Pravolin");
        QDir(home.path()).mkpath("lock");
        // The script exits 77 if the mount fails. Otherwise it runs once on the small disk with
        // stderr merged into stdout and prints cheio=<code> and the folder listing. It then
        // enlarges the disk, runs again silently and prints livre=<code> and the listing.
        const QString script = QStringLiteral(
            "mount -t tmpfs -o size=%1k tmpfs \"$HOME/Pravolin\" || exit 77\n"
            "\"$CLI\" criar-banco 2>&1; echo \"cheio=$?\"; ls -A \"$HOME/Pravolin\"\n"
            "mount -o remount,size=16m \"$HOME/Pravolin\"\n"
            "\"$CLI\" criar-banco >/dev/null 2>&1; echo \"livre=$?\"; ls -A \"$HOME/Pravolin\"\n").arg(kilobytes);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.path() + "/.config");
        // Points the engine's lock files at a folder inside the private home.
        env.insert("FIREBIRD_LOCK", home.path() + "/lock");
        env.insert("CLI", QStringLiteral(PRAVOLIN_CLI));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("unshare"), {"-Urm", "bash", "-c", script});
        QVERIFY(p.waitForFinished(120000));
        if (p.exitCode() == 77) QSKIP("no memory file system could be mounted here");
        const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        // full > 0 means at least one line, the error message, came before the status line.
        const qsizetype full = lines.indexOf(QStringLiteral("cheio=1"));
        QVERIFY2(full > 0, qPrintable(lines.join('\n')));
        QVERIFY2(lines.join('\n').contains(QStringLiteral("Não há espaço livre no disco do banco de dados.")) &&
                     lines.join('\n').contains(QStringLiteral("No space left on device")),
                 qPrintable(lines.join('\n')));
        QCOMPARE(lines.value(full + 1), QStringLiteral("livre=0"));  // nothing was listed between the two runs
        // After the second run the folder holds just the database under its default name.
        QCOMPARE(lines.value(full + 2), QStringLiteral("CONTROLE.FDB"));
    }
};

PRAVOLIN_GUILESS_TEST_MAIN(TestCriarBanco)
#include "tst_criarbanco.moc"
