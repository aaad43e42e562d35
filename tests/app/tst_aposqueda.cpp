// A start after a run that ended abnormally with the database open: the mark
// that run left sends the database to `pravolin-cli verificar`, in a process
// of its own; a damaged database (or a check that crashes) brings up the
// question, which names the newest verified backup, and "Restaurar o backup"
// restores it through the safe restore with the progress window, keeping the
// damaged file beside it. The database is damaged for real: a copy with its
// pages overwritten.
#include "support/danos.h"
#include "support/dialogs.h"
#include "support/guitest.h"
#include "support/testenv.h"

#include "app/aposqueda.h"
#include "app/usuario.h"
#include "backup/conferencia.h"
#include "backup/operacoes.h"
#include "data/datamodule.h"
#include "data/settings.h"
#include "platform/bancoaberto.h"

#include <QCryptographicHash>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>
#include <sys/stat.h>

namespace {

// The whole file, byte for byte.
QByteArray resumo(const QString& arquivo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

ino_t inode(const QString& arquivo) {
    struct stat st {};
    return ::stat(QFile::encodeName(arquivo).constData(), &st) == 0 ? st.st_ino : 0;
}

qint64 recibos(const QString& banco) { return testenv::queryValue(banco, QStringLiteral("SELECT COUNT(*) FROM RECIBOS")).toLongLong(); }

void acrescentarRecibos(const QString& banco, int quantos) {
    testenv::execute(banco, QStringLiteral(
        "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < %1) DO BEGIN "
        "INSERT INTO RECIBOS (ID_RECIBO, EMITENTE, CLIENTE, VALOR, DATA, TIPO, REFERENTE) VALUES (GEN_ID(GEN_RECIBOS_ID, 1), "
        "'CLIENTE ' || :i, 'PADARIA SÃO JOÃO', MOD(:i, 1000) + 0.25, DATE '2026-06-30', 'RECEBIMENTO', 'SERVIÇOS Nº ' || :i); "
        "i = i + 1; END END").arg(quantos));
}

// A run of the program that had the database open: "cai" leaves its mark as
// a crash does; "vive" holds it while this object lives.
class OutraExecucao {
public:
    OutraExecucao(const QString& banco, const char* modo) {
        processo_.start(QStringLiteral(MARCA_AUXILIAR), {banco, QLatin1String(modo)});
        if (QByteArray(modo) == "cai") {
            ok_ = processo_.waitForFinished(10000) && processo_.exitStatus() == QProcess::CrashExit;
        } else {
            ok_ = processo_.waitForReadyRead(10000) && processo_.readAll().startsWith("marcado");
        }
    }
    ~OutraExecucao() {
        processo_.closeWriteChannel();
        if (!processo_.waitForFinished(10000)) processo_.kill();
    }
    bool ok() const { return ok_; }

private:
    QProcess processo_;
    bool ok_ = false;
};

// The marks in ~/Pravolin, whoever holds them.
QStringList marcas() {
    return QDir(QDir::homePath() + QStringLiteral("/Pravolin")).entryList({QStringLiteral(".banco-aberto-*")}, QDir::Files | QDir::Hidden);
}

}  // namespace

class TestAposQueda : public QObject {
    Q_OBJECT

private slots:
    void verificaAposUmaQueda_data() {
        QTest::addColumn<QString>("dano");        // nenhum, registros (data pages), indices (makes the engine crash)
        QTest::addColumn<QString>("marca");       // caida: a crashed run's; viva: a running copy's; nenhuma
        QTest::addColumn<QString>("backups");     // nenhum; hoje; dois (an older verified one, a newer unverified one)
        QTest::addColumn<QString>("verificador"); // pravolin-cli, or a stand-in that crashes, or a program that is not there
        QTest::addColumn<QString>("resposta");    // the button pressed in the question
        QTest::addColumn<int>("resultado");
        QTest::addColumn<QStringList>("pergunta");  // what the question (or the error box) says; empty: no question
        QTest::addColumn<int>("recibosDepois");     // -1: the database as it was
        using A = app::AposQueda;
        const QString danificado = QStringLiteral("CONTROLE.FDB está danificado: ");
        QTest::newRow("banco íntegro depois de uma queda")
            << "nenhum" << "caida" << "hoje" << "cli" << "" << int(A::Integro) << QStringList() << -1;
        QTest::newRow("sem queda nada é verificado")
            << "registros" << "nenhuma" << "hoje" << "nenhum" << "" << int(A::NadaAVerificar) << QStringList() << -1;
        QTest::newRow("a marca de uma cópia que ainda roda")
            << "registros" << "viva" << "hoje" << "nenhum" << "" << int(A::NadaAVerificar) << QStringList() << -1;
        QTest::newRow("danificado, o backup é restaurado")
            << "registros" << "caida" << "hoje" << "cli" << "Restaurar o backup" << int(A::Restaurado)
            << QStringList{danificado, "CONTROLEHOJE.gbk", "Deseja restaurar o backup conferido mais recente"} << 2000;
        QTest::newRow("danificado, o usuário continua")
            << "registros" << "caida" << "hoje" << "cli" << "Continuar sem restaurar" << int(A::Danificado)
            << QStringList{danificado, "CONTROLEHOJE.gbk"} << -1;
        QTest::newRow("o conferido antes do mais novo")
            << "registros" << "caida" << "dois" << "cli" << "Restaurar o backup" << int(A::Restaurado)
            << QStringList{danificado, "CONTROLEANTEONTEM.gbk", "Deseja restaurar o backup conferido mais recente"} << 2000;
        QTest::newRow("o Firebird cai na verificação, sem backup")
            << "indices" << "caida" << "nenhum" << "cli" << "" << int(A::Danificado)
            << QStringList{"o Firebird parou de funcionar", "Não há backup deste banco de dados"} << -1;
        QTest::newRow("a própria verificação cai")
            << "nenhum" << "caida" << "hoje" << "caindo" << "Continuar sem restaurar" << int(A::Danificado)
            << QStringList{"ao lê-lo para a verificação, o Firebird parou de funcionar", "CONTROLEHOJE.gbk"} << -1;
    }

    void verificaAposUmaQueda() {
        QFETCH(QString, dano);
        QFETCH(QString, marca);
        QFETCH(QString, backups);
        QFETCH(QString, verificador);
        QFETCH(QString, resposta);
        QFETCH(int, resultado);
        QFETCH(QStringList, pergunta);
        QFETCH(int, recibosDepois);

        testenv::Sandbox sandbox;
        sandbox.createDatabase();
        const QString banco = sandbox.databasePath();
        const QString pasta = QFileInfo(banco).absolutePath();
        const QDate hoje = QDate::currentDate(), anteontem = hoje.addDays(-2);
        pergunta.replaceInStrings(QStringLiteral("HOJE"), hoje.toString(QStringLiteral("ddMMyy")));
        pergunta.replaceInStrings(QStringLiteral("ANTEONTEM"), anteontem.toString(QStringLiteral("ddMMyy")));
        acrescentarRecibos(banco, 2000);
        const backup::Banco configurado = backup::bancoConfigurado();
        if (backups == "dois") {
            // Verified two days ago (with its check file); newer ones, without
            // theirs, as an older version wrote them, hold more receipts.
            const QString feito = backup::fazerBackup(configurado, hoje, {});
            QVERIFY(QFile::rename(feito, backup::arquivoDoDia(configurado, anteontem)));
            QVERIFY(QFile::rename(backup::nomeDaConferencia(feito), backup::nomeDaConferencia(backup::arquivoDoDia(configurado, anteontem))));
            acrescentarRecibos(banco, 5);
        }
        if (backups != "nenhum") {
            const QString arquivo = backup::fazerBackup(configurado, hoje, {});
            const QString copia = backup::nomeDaCopia(backup::pastaDeBackup(), QStringLiteral("BKP"), hoje);
            backup::copiar(arquivo, copia);
            if (backups == "dois")
                for (const QString& f : {arquivo, copia}) QVERIFY(QFile::remove(backup::nomeDaConferencia(f)));
        }
        acrescentarRecibos(banco, 1);  // what only the damaged database holds
        const int numero = danos::numeroDaTabela(banco, QStringLiteral("RECIBOS"));
        if (dano == "registros") QCOMPARE(danos::danificar(banco, danos::kDados, numero, danos::Parte::Conteudo, 2, 4), 4);
        if (dano == "indices") QVERIFY(danos::danificar(banco, danos::kIndice, -1, danos::Parte::Conteudo) > 0);
        const QByteArray antes = resumo(banco), paginasAntes = danos::resumoDasPaginas(banco);
        const ino_t arquivoAntes = inode(banco);

        std::unique_ptr<OutraExecucao> outra;
        if (marca != "nenhuma") {
            outra = std::make_unique<OutraExecucao>(banco, marca == "caida" ? "cai" : "vive");
            QVERIFY(outra->ok());
        }
        const QStringList marcasAntes = marcas();

        QTemporaryDir dublês;
        QString programa = QStringLiteral(PRAVOLIN_CLI);
        if (verificador == "nenhum") programa = dublês.filePath(QStringLiteral("nao-existe"));
        if (verificador == "caindo") {
            // A check that dies by a signal, as an engine that crashes outside the check's own child would.
            programa = dublês.filePath(QStringLiteral("pravolin-cli"));
            QFile script(programa);
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\nkill -SEGV $$\n");
            script.close();
            QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }

        QStringList perguntas, avisos, etapas;
        testenv::ErrorBoxCatcher erros;
        testenv::ModalScript script([&](QWidget* modal) {
            if (auto* etapa = modal->findChild<QLabel*>(QStringLiteral("etapa"))) {
                etapas << etapa->text();
                return;  // the progress window closes by itself
            }
            auto* caixa = qobject_cast<QMessageBox*>(modal);
            if (!caixa) {
                modal->close();
                return;
            }
            if (caixa->objectName() != QLatin1String("questionBox")) {
                avisos << caixa->text();
                caixa->done(QMessageBox::Ok);
                return;
            }
            perguntas << caixa->text();
            for (QAbstractButton* b : caixa->buttons())
                if (b->text() == resposta) QTest::mouseClick(b, Qt::LeftButton);
            if (caixa->isVisible()) caixa->reject();
        });
        const app::AposQueda feito = app::verificarAposQueda(data::readSettings(), programa);
        QCOMPARE(int(feito), resultado);

        const QStringList ditos = perguntas + erros.texts();
        if (pergunta.isEmpty()) {
            QVERIFY2(ditos.isEmpty(), qPrintable(ditos.join('\n')));
        } else {
            QCOMPARE(ditos.size(), 1);
            for (const QString& frase : pergunta) QVERIFY2(ditos.first().contains(frase), qPrintable(frase + '\n' + ditos.first()));
            QVERIFY(ditos.first().startsWith(QStringLiteral("O Pravolin não terminou normalmente da última vez")));
        }
        if (verificador == "cli") QVERIFY2(etapas.contains(QStringLiteral("Verificando o banco de dados…")), qPrintable(etapas.join(',')));

        const QStringList guardados = QDir(pasta).entryList({QStringLiteral("CONTROLE-antes-da-restauracao-*.FDB")}, QDir::Files);
        if (recibosDepois < 0) {
            // The same file, nothing of it mended: a check writes only what every attach writes.
            QCOMPARE(inode(banco), arquivoAntes);
            QCOMPARE(danos::resumoDasPaginas(banco), paginasAntes);
            if (verificador != "cli") QCOMPARE(resumo(banco), antes);
            QCOMPARE(guardados, QStringList());
        } else {
            QVERIFY2(etapas.contains(QStringLiteral("Restaurando os dados…")), qPrintable(etapas.join(',')));
            QCOMPARE(recibos(banco), qint64(recibosDepois));
            QCOMPARE(guardados.size(), 1);
            // The damaged database, kept whole under another name.
            QCOMPARE(danos::resumoDasPaginas(pasta + '/' + guardados.first()), paginasAntes);
            QVERIFY2(avisos.contains(QStringLiteral("Restauração realizada com sucesso !")), qPrintable(avisos.join('\n')));
        }
        // A check that was made answers the mark; a live copy's mark stays.
        if (marca == "caida") QCOMPARE(marcas(), QStringList());
        else QCOMPARE(marcas(), marcasAntes);
    }

    // The program marks its database once it opens it: the mark is there,
    // held while the program runs, so that no start takes it for a crash, and
    // goes on an orderly end.
    void oProgramaMarcaOBancoAberto() {
        testenv::Sandbox sandbox;
        sandbox.createDatabase();
        testenv::EndRecorder ends;
        testenv::Program program;
        QCOMPARE(marcas(), QStringList());
        FRusuario->show();
        QTRY_VERIFY(Datamodule1->Base->connected());
        QCOMPARE(marcas(), QStringList{QStringLiteral(".banco-aberto-%1").arg(QCoreApplication::applicationPid())});
        QCOMPARE(platform::marcasDeQuedas(sandbox.databasePath()), QStringList());
        FRusuario->hide();
        Datamodule1->Base->close();
        platform::desmarcarBancoAberto();
        QCOMPARE(marcas(), QStringList());
    }
};

PRAVOLIN_GUI_TEST_MAIN(TestAposQueda)
#include "tst_aposqueda.moc"
