// The automatic backup on a real embedded database: made when the database
// changed and the interval passed, never otherwise; its folder's rotation,
// which touches only its own files; the second folder present, missing or
// refusing; a failure that leaves nothing behind; the row that keeps two
// computers from making the same backup; and the settings in Arquivo.ini.
#include "apoio.h"

#include "backup/automatico.h"
#include "backup/conferencia.h"
#include "backup/recentes.h"
#include "backup/rotacao.h"
#include "db/connection.h"
#include "platform/profile.h"
#include "support/testmain.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace backup::automatico;

namespace {

const QDateTime kAgora(QDate(2026, 12, 14), QTime(18, 30, 0));

int modo(const QString& arquivo) {
    struct stat st {};
    return ::stat(QFile::encodeName(arquivo).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

void tocar(const QString& arquivo, const QByteArray& bytes = "x") {
    QFile f(arquivo);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(arquivo));
    f.write(bytes);
}

data::BackupSettings ajustes(int intervalo = 1, const QString& segunda = {}) {
    data::BackupSettings a;
    a.intervaloDias = intervalo;
    a.segundaPasta = segunda;
    return a;
}

QString situacao(Situacao s) {
    switch (s) {
    case Situacao::Devido: return QStringLiteral("Devido");
    case Situacao::Desligado: return QStringLiteral("Desligado");
    case Situacao::NadaMudou: return QStringLiteral("NadaMudou");
    case Situacao::NoIntervalo: return QStringLiteral("NoIntervalo");
    case Situacao::OutroComputador: return QStringLiteral("OutroComputador");
    }
    return {};
}

}  // namespace

class TestAutomatico : public QObject {
    Q_OBJECT
    std::unique_ptr<testenv::Sandbox> sandbox;

    QString banco() const { return sandbox->databasePath(); }
    QString pastaAuto() const { return sandbox->home() + QStringLiteral("/Pravolin/BACKUP/automatico"); }
    QString pendrive() const { return sandbox->home() + QStringLiteral("/pendrive"); }

    Resultado fazerEm(const QDateTime& agora, const data::BackupSettings& a = ajustes()) {
        return fazer(backup::bancoConfigurado(), a, agora, {});
    }

    QString impressaoAgora() {
        db::Connection c;
        backup::configurarConexao(c, backup::bancoConfigurado());
        c.open();
        const QString i = impressao(c);
        c.close();
        return i;
    }

private slots:
    void initTestCase() { sandbox = std::make_unique<testenv::Sandbox>(); }

    void init() {
        QDir(sandbox->home() + QStringLiteral("/Pravolin")).removeRecursively();
        QDir(pendrive()).removeRecursively();
        sandbox->writeIni({});
        sandbox->createDatabase();
        apoio::preencher(banco(), 50);
    }

    // Every kind of change moves the fingerprint, the edit and the delete
    // too, which neither the generators nor the row counts would show;
    // reading does not, and neither does the automatic backup's own row.
    void aChangeMovesTheFingerprint_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("muda");
        QTest::newRow("a receipt added") << "INSERT INTO RECIBOS (ID_RECIBO, EMITENTE) VALUES (GEN_ID(GEN_RECIBOS_ID, 1), 'X')" << true;
        QTest::newRow("a receipt edited") << "UPDATE RECIBOS SET VALOR = VALOR + 1 WHERE ID_RECIBO = 3" << true;
        QTest::newRow("a receipt deleted") << "DELETE FROM RECIBOS WHERE ID_RECIBO = 4" << true;
        QTest::newRow("a client edited") << "UPDATE CLIENTES SET EMAIL = 'a@b.com'" << true;
        QTest::newRow("a read") << "SELECT COUNT(*) FROM RECIBOS" << false;
        QTest::newRow("the backup's own row") << "UPDATE OR INSERT INTO BACKUP_AUTOMATICO (ID, RESERVA) VALUES (1, '2026-12-14T10:00:00')"
                                              << false;
    }
    void aChangeMovesTheFingerprint() {
        QFETCH(QString, sql);
        QFETCH(bool, muda);
        const QString antes = impressaoAgora();
        QVERIFY(!antes.isEmpty());
        if (sql.startsWith(QLatin1String("SELECT"))) testenv::queryValue(banco(), sql);
        else testenv::execute(banco(), sql);
        QCOMPARE(impressaoAgora() != antes, muda);
    }

    // The first close makes one; nothing changed makes none; a change on the
    // same day waits for the interval, a change the next day is backed up;
    // with interval 0 every change is.
    void madeOnlyWhenChangedAndDue() {
        Resultado r = fazerEm(kAgora);
        QCOMPARE(situacao(r.verificacao.situacao), QStringLiteral("Devido"));
        const QString primeiro = pastaAuto() + QStringLiteral("/AUTO-20261214-183000.gbk");
        QCOMPARE(r.arquivo, primeiro);
        QVERIFY(QFileInfo(primeiro).isFile());
        QVERIFY(QFileInfo(backup::nomeDaConferencia(primeiro)).isFile());
        QCOMPARE(modo(primeiro), modo(banco()) & 0660);
        QCOMPARE(r.mantidos, QStringList{primeiro});

        r = fazerEm(kAgora.addSecs(60));
        QCOMPARE(situacao(r.verificacao.situacao), QStringLiteral("NadaMudou"));
        QVERIFY(r.arquivo.isEmpty());
        r = fazerEm(kAgora.addDays(3));
        QCOMPARE(situacao(r.verificacao.situacao), QStringLiteral("NadaMudou"));

        apoio::acrescentarRecibo(banco());
        r = fazerEm(kAgora.addSecs(3600));
        QCOMPARE(situacao(r.verificacao.situacao), QStringLiteral("NoIntervalo"));
        QCOMPARE(r.verificacao.ultimo, kAgora);
        QCOMPARE(apoio::arquivos(pastaAuto()).filter(QRegularExpression(QStringLiteral("gbk$"))).size(), 1);

        r = fazerEm(kAgora.addSecs(3600), ajustes(0));
        QCOMPARE(situacao(r.verificacao.situacao), QStringLiteral("Devido"));
        QVERIFY(QFileInfo(pastaAuto() + QStringLiteral("/AUTO-20261214-193000.gbk")).isFile());
        // The rotation keeps the newest of each day: the first of the 14th goes.
        QCOMPARE(r.removidos, QStringList{primeiro});
        QVERIFY(!QFileInfo::exists(backup::nomeDaConferencia(primeiro)));

        testenv::execute(banco(), QStringLiteral("UPDATE RECIBOS SET REFERENTE = 'OUTRO' WHERE ID_RECIBO = 1"));
        // A calendar day, not 24 hours: the next morning is the next day.
        r = fazerEm(QDateTime(QDate(2026, 12, 15), QTime(8, 0)));
        QCOMPARE(situacao(r.verificacao.situacao), QStringLiteral("Devido"));
        QCOMPARE(r.mantidos, (QStringList{pastaAuto() + QStringLiteral("/AUTO-20261215-080000.gbk"),
                                          pastaAuto() + QStringLiteral("/AUTO-20261214-193000.gbk")}));

        data::BackupSettings desligado = ajustes();
        desligado.automatico = false;
        apoio::acrescentarRecibo(banco());
        r = fazerEm(QDateTime(QDate(2026, 12, 20), QTime(8, 0)), desligado);
        QCOMPARE(situacao(r.verificacao.situacao), QStringLiteral("Desligado"));
        QCOMPARE(apoio::arquivos(pastaAuto()).filter(QRegularExpression(QStringLiteral("gbk$"))).size(), 2);
    }

    // The folder's rotation runs after each backup: the plan's files go with
    // their check files; the user's files, a folder, a symbolic link and the
    // names that only look like the program's stay.
    void theRotationRemovesOnlyItsOwnFiles() {
        QDir().mkpath(pastaAuto());
        QStringList nomes;
        for (int i = 1; i <= 40; ++i) nomes << backup::rotacao::nomeDoMomento(kAgora.addDays(-4 * i));
        for (const QString& n : nomes) {
            tocar(pastaAuto() + QLatin1Char('/') + n);
            tocar(backup::nomeDaConferencia(pastaAuto() + QLatin1Char('/') + n), "{}");
        }
        const QStringList alheios{QStringLiteral("meu-backup.gbk"), QStringLiteral("AUTO-2024.gbk"),
                                  QStringLiteral("AUTO-20240230-120000.gbk"), QStringLiteral("AUTO-20200101-000000.gbk.bak")};
        for (const QString& n : alheios) tocar(pastaAuto() + QLatin1Char('/') + n);
        QDir().mkpath(pastaAuto() + QStringLiteral("/AUTO-20200102-000000.gbk"));
        const QString alvo = sandbox->home() + QStringLiteral("/alvo.gbk");
        tocar(alvo);
        QVERIFY(QFile::link(alvo, pastaAuto() + QStringLiteral("/AUTO-20200103-000000.gbk")));

        const Resultado r = fazerEm(kAgora);
        QCOMPARE(situacao(r.verificacao.situacao), QStringLiteral("Devido"));
        QStringList todos = nomes;
        todos << QFileInfo(r.arquivo).fileName();
        const backup::rotacao::Plano plano = backup::rotacao::planejar(todos);
        QVERIFY(!plano.remover.isEmpty());
        QStringList removidos;
        for (const QString& n : plano.remover) removidos << pastaAuto() + QLatin1Char('/') + n;
        QCOMPARE(r.removidos, removidos);
        for (const QString& n : plano.remover) {
            QVERIFY2(!QFileInfo::exists(pastaAuto() + QLatin1Char('/') + n), qPrintable(n));
            QVERIFY(!QFileInfo::exists(backup::nomeDaConferencia(pastaAuto() + QLatin1Char('/') + n)));
        }
        for (const QString& n : plano.manter) QVERIFY2(QFileInfo(pastaAuto() + QLatin1Char('/') + n).isFile(), qPrintable(n));
        for (const QString& n : alheios) QVERIFY2(QFileInfo(pastaAuto() + QLatin1Char('/') + n).isFile(), qPrintable(n));
        QVERIFY(QFileInfo(pastaAuto() + QStringLiteral("/AUTO-20200102-000000.gbk")).isDir());
        QVERIFY(QFileInfo(pastaAuto() + QStringLiteral("/AUTO-20200103-000000.gbk")).isSymLink());
        QVERIFY(QFileInfo(alvo).isFile());
    }

    // The second folder gets a copy with its check file and its own
    // rotation; a missing one is never created (a pen drive not plugged in)
    // and one that refuses the file is named; the backup stands in both.
    void theSecondFolder_data() {
        QTest::addColumn<QString>("caso");
        QTest::newRow("present") << "presente";
        QTest::newRow("missing") << "ausente";
        QTest::newRow("read-only") << "somente leitura";
        QTest::newRow("the name taken by a folder") << "nome ocupado";
    }
    void theSecondFolder() {
        QFETCH(QString, caso);
        const QString copia = pendrive() + QStringLiteral("/AUTO-20261214-183000.gbk");
        const QString antigo = pendrive() + QStringLiteral("/AUTO-20250101-120000.gbk");
        if (caso != QLatin1String("ausente")) {
            QDir().mkpath(pendrive());
            // 14 dailies and one from two years ago, for the rotation there.
            for (int i = 1; i <= 14; ++i) tocar(pendrive() + QLatin1Char('/') + backup::rotacao::nomeDoMomento(kAgora.addDays(-i)));
            tocar(antigo);
        }
        if (caso == QLatin1String("somente leitura")) {
            if (::geteuid() == 0) QSKIP("root writes in a read-only folder; the case of the name taken covers the refusal");
            QVERIFY(QFile::setPermissions(pendrive(), QFile::ReadOwner | QFile::ExeOwner));
        }
        if (caso == QLatin1String("nome ocupado")) QDir().mkpath(copia);

        const Resultado r = fazerEm(kAgora, ajustes(1, pendrive()));
        QFile::setPermissions(pendrive(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(QFileInfo(r.arquivo).isFile());
        if (caso == QLatin1String("presente")) {
            QCOMPARE(r.segundaCopia, copia);
            QVERIFY(r.semSegundaCopia.isEmpty());
            QCOMPARE(apoio::resumo(copia), apoio::resumo(r.arquivo));
            QVERIFY(QFileInfo(backup::nomeDaConferencia(copia)).isFile());
            QCOMPARE(modo(copia), modo(r.arquivo));
            QStringList nomes;
            for (int i = 0; i <= 14; ++i) nomes << backup::rotacao::nomeDoMomento(kAgora.addDays(-i));
            nomes << QFileInfo(antigo).fileName();
            QStringList esperados;
            for (const QString& n : backup::rotacao::planejar(nomes).remover) esperados << pendrive() + QLatin1Char('/') + n;
            QVERIFY(!esperados.isEmpty());
            QCOMPARE(r.removidosNaSegunda, esperados);
            for (const QString& e : esperados) QVERIFY(!QFileInfo::exists(e));
            QVERIFY(QFileInfo(antigo).isFile());  // the newest of its month
            return;
        }
        QVERIFY(r.segundaCopia.isEmpty());
        QVERIFY2(r.semSegundaCopia.contains(QDir::toNativeSeparators(pendrive())), qPrintable(r.semSegundaCopia));
        QVERIFY(!QFileInfo(copia).isFile());
        if (caso == QLatin1String("ausente")) QVERIFY(!QFileInfo::exists(pendrive()));
        else QVERIFY(QFileInfo(antigo).isFile());  // nothing removed where nothing was copied
        QCOMPARE(apoio::arquivos(pendrive()).filter(QStringLiteral(".parcial")), QStringList());
    }

    // A backup that stops midway (here once the server has written the file,
    // as the verification begins) leaves no file in the folder, no scratch
    // file beside the database, and lets the row go: the next close makes
    // it. A database another program holds cannot even be read.
    void aFailureLeavesNothingAndLetsTheRowGo() {
        const QStringList aoLado = apoio::arquivos(QFileInfo(banco()).absolutePath());
        const backup::Progresso interromper = [](const QString& etapa, const QString&) {
            if (etapa.startsWith(QStringLiteral("Conferindo"))) throw backup::Falha(QStringLiteral("interrompido no meio"));
        };
        try {
            fazer(backup::bancoConfigurado(), ajustes(), kAgora, interromper);
            QFAIL("the backup went on");
        } catch (const backup::Falha& f) {
            QCOMPARE(f.texto(), QStringLiteral("interrompido no meio"));
        }
        QCOMPARE(apoio::arquivos(pastaAuto()), QStringList());
        QCOMPARE(apoio::arquivos(QFileInfo(banco()).absolutePath()), aoLado);
        QCOMPARE(testenv::queryValue(banco(), QStringLiteral("SELECT COALESCE(RESERVA, 'livre') FROM BACKUP_AUTOMATICO")),
                 QStringLiteral("livre"));
        {
            const apoio::OutroPrograma outro(banco());
            QVERIFY(outro.aberto());
            try {
                fazerEm(kAgora);
                QFAIL("the backup went on with the database open elsewhere");
            } catch (const backup::Falha& f) {
                QVERIFY2(f.texto().contains(QStringLiteral("não pôde ser lido")), qPrintable(f.texto()));
            }
        }
        QCOMPARE(situacao(fazerEm(kAgora.addSecs(5)).verificacao.situacao), QStringLiteral("Devido"));
        QCOMPARE(apoio::arquivos(pastaAuto()).filter(QRegularExpression(QStringLiteral("gbk$"))).size(), 1);
    }

    // The row taken by another computer keeps this one from backing up,
    // until it is three hours old (that computer was switched off midway).
    void anotherComputersReservation() {
        testenv::execute(banco(), QStringLiteral("UPDATE OR INSERT INTO BACKUP_AUTOMATICO (ID, RESERVA, RESERVADO_POR) "
                                                 "VALUES (1, '2026-12-14T18:00:00', 'CAIXA-2/ana')"));
        Resultado r = fazerEm(kAgora);
        QCOMPARE(situacao(r.verificacao.situacao), QStringLiteral("OutroComputador"));
        QCOMPARE(r.verificacao.reservadoPor, QStringLiteral("CAIXA-2/ana"));
        QVERIFY(!QFileInfo::exists(pastaAuto()));
        r = fazerEm(kAgora.addSecs(3 * 3600));
        QCOMPARE(situacao(r.verificacao.situacao), QStringLiteral("Devido"));
        QCOMPARE(testenv::queryValue(banco(), QStringLiteral("SELECT RESERVADO_POR FROM BACKUP_AUTOMATICO")), QString());
    }

    // The newest verified backup of any kind: none; the record of the
    // window's backup; an automatic one, newer.
    void theNewestVerifiedBackup() {
        const backup::Banco b = backup::bancoConfigurado();
        QVERIFY(!ultimoConferido(b, ajustes()).has_value());
        registrarBackupConferido(b, kAgora.addDays(-8));
        QCOMPARE(ultimoConferido(b, ajustes()), std::optional<QDateTime>(kAgora.addDays(-8)));
        fazerEm(kAgora.addDays(-2));
        QCOMPARE(ultimoConferido(b, ajustes()), std::optional<QDateTime>(kAgora.addDays(-2)));
    }

    // After a crash that damaged the database, the start offers the newest
    // verified backup: an automatic one newer than the window's.
    void theNewestAutomaticIsOfferedAfterADamage() {
        const backup::Banco b = backup::bancoConfigurado();
        const QString daJanela = backup::fazerBackup(b, QDate(2026, 12, 10), {});
        const Resultado r = fazerEm(kAgora);
        const std::optional<backup::BackupFeito> oferecido = backup::backupAOferecer(b);
        QVERIFY(oferecido.has_value());
        QCOMPARE(oferecido->arquivo, r.arquivo);
        QCOMPARE(oferecido->dia, kAgora.date());
        QVERIFY(oferecido->conferido);
        QCOMPARE(backup::backupsFeitos(b).size(), 2);
        QCOMPARE(backup::backupsFeitos(b).last().arquivo, daJanela);
    }

    // Section [Backup] of Arquivo.ini: read with the defaults, numbers out
    // of range brought into it, written back keeping every other line.
    void theSettings_data() {
        QTest::addColumn<QString>("linhas");
        QTest::addColumn<bool>("automatico");
        QTest::addColumn<int>("intervalo");
        QTest::addColumn<QString>("segunda");
        QTest::addColumn<int>("lembrete");
        QTest::newRow("none") << "" << true << 1 << "" << 7;
        QTest::newRow("all") << "Automatico=0\nIntervaloDias=3\nSegundaPasta=/media/pen drive\nLembreteDias=0" << false << 3
                             << "/media/pen drive" << 0;
        QTest::newRow("out of range") << "IntervaloDias=99999999999\nLembreteDias=-4" << true << 365 << "" << 0;
        QTest::newRow("not numbers") << "IntervaloDias=dois\nLembreteDias=" << true << 1 << "" << 7;
    }
    void theSettings() {
        QFETCH(QString, linhas);
        QFETCH(bool, automatico);
        QFETCH(int, intervalo);
        QFETCH(QString, segunda);
        QFETCH(int, lembrete);
        const QString ini = sandbox->configFolder() + QStringLiteral("/Arquivo.ini");
        tocar(ini, QStringLiteral("; o banco\n[Configuracoes]\nCaminhoBD=\n\n[Backup]\n%1\n\n[Outra]\nChave=valor\n").arg(linhas).toUtf8());
        data::BackupSettings s = data::readBackupSettings();
        QCOMPARE(s.automatico, automatico);
        QCOMPARE(s.intervaloDias, intervalo);
        QCOMPARE(s.segundaPasta, segunda);
        QCOMPARE(s.lembreteDias, lembrete);

        s.automatico = !s.automatico;
        s.intervaloDias = 12;
        s.segundaPasta = QStringLiteral("/media/PENDRIVE ÇÃO");
        s.lembreteDias = 30;
        QVERIFY(data::writeBackupSettings(s));
        const data::BackupSettings lido = data::readBackupSettings();
        QCOMPARE(lido.automatico, !automatico);
        QCOMPARE(lido.intervaloDias, 12);
        QCOMPARE(lido.segundaPasta, QStringLiteral("/media/PENDRIVE ÇÃO"));
        QCOMPARE(lido.lembreteDias, 30);
        QCOMPARE(platform::readProfileString(QStringLiteral("Arquivo.ini"), QStringLiteral("Outra"), QStringLiteral("Chave")),
                 QStringLiteral("valor"));
        QCOMPARE(platform::readProfileString(QStringLiteral("Arquivo.ini"), QStringLiteral("Configuracoes"), QStringLiteral("UsuarioBD"),
                                             QStringLiteral("ausente")),
                 QStringLiteral("ausente"));
        QFile f(ini);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString texto = QString::fromUtf8(f.readAll());
        QVERIFY(texto.startsWith(QLatin1String("; o banco\n[Configuracoes]\nCaminhoBD=\n")));
        QCOMPARE(texto.count(QStringLiteral("IntervaloDias=")), 1);
        QVERIFY(texto.indexOf(QLatin1String("LembreteDias=30")) < texto.indexOf(QLatin1String("[Outra]")));
    }

    // A new Arquivo.ini is its owner's alone: it holds the database's password.
    void aNewSettingsFileIsPrivate() {
        const QString ini = sandbox->configFolder() + QStringLiteral("/Arquivo.ini");
        QFile::remove(ini);
        QVERIFY(data::writeBackupSettings(ajustes(2)));
        QCOMPARE(modo(ini), 0600);
        QCOMPARE(data::readBackupSettings().intervaloDias, 2);
    }
};

PRAVOLIN_GUILESS_TEST_MAIN(TestAutomatico)
#include "tst_automatico.moc"
