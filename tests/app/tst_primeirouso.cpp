// What a start does with ~/Pravolin before the login window: a first start
// creates the database and copies the manual in, a later one brings the copy
// up to the installed manual without touching the user's files; a missing
// database beside copies or backups is reported and never replaced by an
// empty one. And where "MANUAL DO SISTEMA" finds the manual.
#include "support/testenv.h"

#include "app/primeirouso.h"
#include "data/settings.h"
#include "support/testmain.h"

#include <QCryptographicHash>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <sys/stat.h>

namespace {

void escrever(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray ler(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(não abre)");
}

// A folder's files as "path=content", sorted, hidden ones (a writer's
// temporary files) included; the manual's record is left out.
QStringList conteudo(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = QDir(folder).relativeFilePath(path);
        if (rel != QLatin1String(app::kRegistroDoManual)) files << rel + "=" + QString::fromUtf8(ler(path));
    }
    files.sort();
    return files;
}

// Makes a folder hold exactly these "path=content" files.
void preencher(const QString& folder, const QStringList& files) {
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    for (const QString& f : files) escrever(folder + "/" + f.section('=', 0, 0), f.section('=', 1).toUtf8());
}

// The user's changes: "path=content" writes a file, "-path" removes one.
void mudar(const QString& folder, const QStringList& changes) {
    for (const QString& c : changes) {
        if (c.startsWith('-')) QVERIFY(QFile::remove(folder + "/" + c.mid(1)));
        else escrever(folder + "/" + c.section('=', 0, 0), c.section('=', 1).toUtf8());
    }
}

// The files the record says the program wrote, and those of them that are
// not what the record's hash says (none right after the program wrote them).
QStringList registrados(const QString& folder, QStringList* naoConferem = nullptr) {
    QStringList files;
    const QList<QByteArray> lines = ler(folder + "/" + app::kRegistroDoManual).split('\n');
    for (qsizetype i = 2; i < lines.size(); ++i) {
        if (lines[i].isEmpty()) continue;
        const QString rel = QString::fromUtf8(lines[i].mid(65));
        files << rel;
        if (naoConferem && lines[i].left(64) != QCryptographicHash::hash(ler(folder + "/" + rel), QCryptographicHash::Sha256).toHex())
            *naoConferem << rel;
    }
    files.sort();
    return files;
}

// Each file's inode: a file written anew (a temporary file renamed over it)
// gets another.
QMap<QString, ino_t> inodes(const QString& folder) {
    QMap<QString, ino_t> found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        struct stat st {};
        const QString path = it.next();
        if (::stat(QFile::encodeName(path).constData(), &st) == 0) found.insert(QDir(folder).relativeFilePath(path), st.st_ino);
    }
    return found;
}

// Two versions of the installed manual: the second changes index.html and the
// picture, keeps capitulo.html, drops antigo.html and adds imagens/novo.png.
const QStringList kVersao1{"antigo.html=página antiga", "capitulo.html=capítulo", "imagens/principal.png=figura 1",
                           "index.html=índice 1"};
const QStringList kVersao2{"capitulo.html=capítulo", "imagens/novo.png=figura nova", "imagens/principal.png=figura 2",
                           "index.html=índice 2"};

QStringList sem(QStringList files, const QStringList& paths) {
    files.removeIf([&](const QString& f) { return paths.contains(f.section('=', 0, 0)); });
    return files;
}
QStringList com(QStringList files, const QStringList& more) {
    for (const QString& m : more) {
        files = sem(files, {m.section('=', 0, 0)});
        files << m;
    }
    files.sort();
    return files;
}
QStringList nomes(const QStringList& files) {
    QStringList paths;
    for (const QString& f : files) paths << f.section('=', 0, 0);
    paths.sort();
    return paths;
}

}  // namespace

class TestPrimeiroUso : public QObject {
    Q_OBJECT
    QTemporaryDir manual;

private slots:
    void initTestCase() {
        escrever(manual.filePath("index.html"), "<html>manual</html>");
        escrever(manual.filePath("imagens/principal.png"), testenv::pngBytes(QSize(4, 4), Qt::red));
    }

    void aStartLooksBeforeItCreates_data() {
        QTest::addColumn<QStringList>("arquivos");  // files in ~/Pravolin before the start
        QTest::addColumn<QStringList>("ini");
        QTest::addColumn<int>("banco");
        QTest::addColumn<QString>("mensagem");      // what the message contains
        QTest::addColumn<bool>("manualCopiado");
        using B = app::Preparo::Banco;
        QTest::newRow("first start") << QStringList() << QStringList() << int(B::Criado) << "Banco de dados criado em " << true;
        QTest::newRow("the user's own manual folder stays, and gets what it lacks")
            << QStringList{"MANUAL/minhas notas.txt"} << QStringList() << int(B::Criado) << "Banco de dados criado em " << true;
        QTest::newRow("a backup beside it") << QStringList{"CONTROLE120326.gbk"} << QStringList() << int(B::Falta)
                                            << "CONTROLE120326.gbk" << true;
        QTest::newRow("a safety copy of a restore")
            << QStringList{"CONTROLE-antes-da-restauracao-20261201-101500.FDB"} << QStringList() << int(B::Falta)
            << "CONTROLE-antes-da-restauracao-20261201-101500.FDB" << true;
        QTest::newRow("a copy in BACKUP, upper case") << QStringList{"BACKUP/BKP120326.GBK"} << QStringList() << int(B::Falta)
                                                      << "BACKUP/BKP120326.GBK" << true;
        QTest::newRow("a database elsewhere") << QStringList() << QStringList{"CaminhoBD=servidor:/dados/CONTROLE.FDB"}
                                              << int(B::Configurado) << "" << false;
    }

    void aStartLooksBeforeItCreates() {
        QFETCH(QStringList, arquivos);
        QFETCH(QStringList, ini);
        QFETCH(int, banco);
        QFETCH(QString, mensagem);
        QFETCH(bool, manualCopiado);
        testenv::Sandbox sandbox;
        sandbox.writeIni(ini);
        const QString pasta = sandbox.home() + "/Pravolin";
        for (const QString& a : arquivos) escrever(pasta + "/" + a, "conteúdo do usuário");

        const app::Preparo p = app::prepararPasta(data::readSettings(), manual.path());
        QCOMPARE(int(p.banco), banco);
        if (mensagem.isEmpty()) QCOMPARE(p.mensagem, QString());
        else QVERIFY2(p.mensagem.contains(mensagem), qPrintable(p.mensagem));
        QCOMPARE(p.manualCopiado, manualCopiado);

        const bool criado = banco == int(app::Preparo::Banco::Criado);
        QCOMPARE(QFileInfo::exists(sandbox.databasePath()), criado);
        if (criado) {
            QCOMPARE(p.mensagem, "Banco de dados criado em " + sandbox.databasePath());
            QCOMPARE(testenv::queryValue(sandbox.databasePath(), "SELECT USUARIO FROM USUARIO"), QStringLiteral("veruzo"));
        }
        for (const QString& a : arquivos) {  // nothing the user had is touched
            QFile f(pasta + "/" + a);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(QString::fromUtf8(f.readAll()), QStringLiteral("conteúdo do usuário"));
        }
        if (manualCopiado) {
            QVERIFY(QFileInfo::exists(pasta + "/MANUAL/index.html"));
            QVERIFY(QFileInfo::exists(pasta + "/MANUAL/imagens/principal.png"));
        }
    }

    // The second start finds the database and says nothing.
    void theSecondStartIsQuiet() {
        testenv::Sandbox sandbox;
        QCOMPARE(int(app::prepararPasta(data::readSettings(), manual.path()).banco), int(app::Preparo::Banco::Criado));
        const app::Preparo p = app::prepararPasta(data::readSettings(), manual.path());
        QCOMPARE(int(p.banco), int(app::Preparo::Banco::Existe));
        QCOMPARE(p.mensagem, QString());
        QVERIFY(!p.manualCopiado);
    }

    // The copy in ~/Pravolin/MANUAL over two starts: the manual installed at
    // the first, the user's changes, the manual installed at the second (none:
    // one start only). Files whose content the second start leaves as it was
    // must not be written at all.
    void theManualCopyFollowsTheInstalledOne_data() {
        QTest::addColumn<QStringList>("antes");         // the user's files in MANUAL before the first start
        QTest::addColumn<QStringList>("primeira");      // installed at the first start
        QTest::addColumn<QStringList>("mudancas");      // the user's changes after it
        QTest::addColumn<QStringList>("segunda");       // installed at the second start
        QTest::addColumn<QStringList>("esperado");      // MANUAL at the end
        QTest::addColumn<QStringList>("registro");      // the files the record names at the end
        QTest::addColumn<bool>("escreveu");             // the last start's manualCopiado
        const QStringList nada;
        QTest::newRow("first copy into a missing folder") << nada << kVersao1 << nada << nada << kVersao1 << nomes(kVersao1) << true;
        const QStringList doUsuario{"index.html=meu índice", "notas.txt=minhas notas"};
        QTest::newRow("a folder of the user's without a record gets only what it lacks")
            << doUsuario << kVersao1 << nada << nada << com(kVersao1, doUsuario)
            << nomes(sem(kVersao1, {"index.html"})) << true;
        QTest::newRow("a new version: changed file replaced, new file added, dropped file removed")
            << nada << kVersao1 << nada << kVersao2 << kVersao2 << nomes(kVersao2) << true;
        QTest::newRow("a file the user edited is kept")
            << nada << kVersao1 << QStringList{"index.html=meu índice"} << kVersao2 << com(kVersao2, {"index.html=meu índice"})
            << nomes(sem(kVersao2, {"index.html"})) << true;
        QTest::newRow("a dropped file the user edited stays")
            << nada << kVersao1 << QStringList{"antigo.html=minha página"} << kVersao2
            << com(kVersao2, {"antigo.html=minha página"}) << nomes(kVersao2) << true;
        const QStringList proprios{"imagens/novo.png=minha figura", "notas.txt=minhas notas"};
        QTest::newRow("the user's own files are untouched, even under a name the new manual brings")
            << nada << kVersao1 << proprios << kVersao2 << com(kVersao2, proprios)
            << nomes(sem(kVersao2, {"imagens/novo.png"})) << true;
        QTest::newRow("the same version writes nothing")
            << nada << kVersao1 << QStringList{"-capitulo.html", "index.html=meu índice"} << kVersao1
            << com(sem(kVersao1, {"capitulo.html"}), {"index.html=meu índice"}) << nomes(kVersao1) << false;
    }

    void theManualCopyFollowsTheInstalledOne() {
        QFETCH(QStringList, antes);
        QFETCH(QStringList, primeira);
        QFETCH(QStringList, mudancas);
        QFETCH(QStringList, segunda);
        QFETCH(QStringList, esperado);
        QFETCH(QStringList, registro);
        QFETCH(bool, escreveu);
        testenv::Sandbox sandbox;
        const QString copia = sandbox.home() + "/Pravolin/MANUAL";
        QDir().mkpath(sandbox.home() + "/Pravolin");
        if (!antes.isEmpty()) preencher(copia, antes);
        QTemporaryDir instalado;
        preencher(instalado.path(), primeira);

        app::Preparo p = app::prepararPasta(data::readSettings(), instalado.path());
        if (!segunda.isEmpty()) {
            QVERIFY(p.manualCopiado);
            mudar(copia, mudancas);
            const QStringList antesDaSegunda = conteudo(copia);
            const QMap<QString, ino_t> inodesAntes = inodes(copia);
            preencher(instalado.path(), segunda);
            p = app::prepararPasta(data::readSettings(), instalado.path());
            // What the second start left as it was, it did not write.
            const QMap<QString, ino_t> inodesDepois = inodes(copia);
            for (const QString& f : conteudo(copia))
                if (antesDaSegunda.contains(f))
                    QVERIFY2(inodesDepois.value(f.section('=', 0, 0)) == inodesAntes.value(f.section('=', 0, 0)), qPrintable(f));
            if (!escreveu)
                QCOMPARE(inodesDepois.value(app::kRegistroDoManual), inodesAntes.value(app::kRegistroDoManual));
        }
        QCOMPARE(conteudo(copia), esperado);
        QStringList naoConferem;
        QCOMPARE(registrados(copia, &naoConferem), registro);
        if (escreveu) QCOMPARE(naoConferem, QStringList());
        QCOMPARE(p.manualCopiado, escreveu);
    }

    // The record is a file in the user's folder: a path in it that leads out
    // of MANUAL, or a folder the user replaced with a link, is never followed
    // to remove a file, whatever hash it gives.
    void theRecordNeverLeadsOutOfTheFolder() {
        testenv::Sandbox sandbox;
        const QString pasta = sandbox.home() + "/Pravolin";
        const QString copia = pasta + "/MANUAL";
        QTemporaryDir instalado;
        preencher(instalado.path(), kVersao1);
        QDir().mkpath(pasta);
        QVERIFY(app::prepararPasta(data::readSettings(), instalado.path()).manualCopiado);
        // A file outside, and the user's own pictures in a folder of theirs
        // that MANUAL/imagens now leads to.
        escrever(pasta + "/fora.txt", "fora");
        escrever(sandbox.home() + "/minhas/principal.png", "figura 1");
        QVERIFY(QDir(copia + "/imagens").removeRecursively());
        QVERIFY(QFile::link(sandbox.home() + "/minhas", copia + "/imagens"));
        QFile registro(copia + "/" + app::kRegistroDoManual);
        QVERIFY(registro.open(QIODevice::Append));
        registro.write(QCryptographicHash::hash("fora", QCryptographicHash::Sha256).toHex() + " ../fora.txt\n");
        registro.close();

        preencher(instalado.path(), sem(kVersao2, {"imagens/principal.png", "imagens/novo.png"}));
        QVERIFY(app::prepararPasta(data::readSettings(), instalado.path()).manualCopiado);
        QCOMPARE(ler(pasta + "/fora.txt"), QByteArray("fora"));
        QCOMPARE(ler(sandbox.home() + "/minhas/principal.png"), QByteArray("figura 1"));
        QCOMPARE(ler(copia + "/index.html"), QByteArray("índice 2"));
        QVERIFY(!QFileInfo::exists(copia + "/antigo.html"));
    }

    // "MANUAL DO SISTEMA": the installed manual first, the copy when the
    // installation lacks it, and a message naming both places when neither is there.
    void theButtonFindsTheManual_data() {
        QTest::addColumn<bool>("instalado");
        QTest::addColumn<bool>("copia");
        QTest::addColumn<QString>("pagina");  // "instalado", "copia" or "" (not found)
        QTest::newRow("both: the installed one") << true << true << "instalado";
        QTest::newRow("only the installed one") << true << false << "instalado";
        QTest::newRow("only the copy") << false << true << "copia";
        QTest::newRow("neither") << false << false << "";
    }

    void theButtonFindsTheManual() {
        QFETCH(bool, instalado);
        QFETCH(bool, copia);
        QFETCH(QString, pagina);
        testenv::Sandbox sandbox;
        QTemporaryDir manual;
        const QString paginaInstalada = manual.filePath("index.html");
        const QString paginaDaCopia = sandbox.home() + "/Pravolin/MANUAL/index.html";
        if (instalado) escrever(paginaInstalada, "instalado");
        else escrever(manual.filePath("capitulo.html"), "sem índice");
        if (copia) escrever(paginaDaCopia, "cópia");

        QString mensagem;
        const QString achada = app::paginaDoManual(manual.path(), &mensagem);
        if (pagina.isEmpty()) {
            QCOMPARE(achada, QString());
            QCOMPARE(mensagem, QStringLiteral("O manual do sistema não foi encontrado: ele foi procurado em %1 e em %2. "
                                              "Reinstale o Pravolin para que o manual volte.").arg(paginaInstalada, paginaDaCopia));
        } else {
            QCOMPARE(achada, pagina == "instalado" ? paginaInstalada : paginaDaCopia);
            QCOMPARE(mensagem, QString());
        }
    }

    // A creation that fails says so, names the database and leaves nothing.
    void aFailedCreationSaysWhy() {
        testenv::Sandbox sandbox;
        escrever(sandbox.home() + "/Pravolin", "um arquivo onde a pasta deveria estar");
        const app::Preparo p = app::prepararPasta(data::readSettings(), manual.path());
        QCOMPARE(int(p.banco), int(app::Preparo::Banco::Erro));
        QVERIFY2(p.mensagem.startsWith("Não foi possível criar o banco de dados " + sandbox.databasePath()), qPrintable(p.mensagem));
        QVERIFY(QFileInfo(sandbox.home() + "/Pravolin").isFile());
    }
};

PRAVOLIN_GUILESS_TEST_MAIN(TestPrimeiroUso)
#include "tst_primeirouso.moc"
