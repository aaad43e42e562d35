// The notice after the login: how many receipts of the month are due, the
// offer to open RECIBOS MENSAIS, at most once a day on this computer.
#include "support/guitest.h"
#include "support/testenv.h"

#include "app/avisomensais.h"
#include "app/principal.h"
#include "app/usuario.h"
#include "data/datamodule.h"
#include "receipts/janelamensais.h"
#include "receipts/mensais.h"
#include "widgets/textbox.h"

#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

class TestAvisoMensais : public QObject {
    Q_OBJECT
    std::unique_ptr<testenv::Sandbox> sandbox;
    std::unique_ptr<testenv::EndRecorder> ends;
    std::unique_ptr<testenv::Program> program;
    bool listaPorBaixo = false, principalPorBaixo = false;
    QString db() const { return sandbox->databasePath(); }

    // A monthly receipt due on the 1st, from the month before `hoje`.
    void devidoEm(const QDate& hoje, const QString& nome) {
        const QDate antes = hoje.addMonths(-1);
        const qint64 numero = testenv::queryValue(db(), "SELECT GEN_ID(GEN_RECIBOS_ID, 1) FROM RDB$DATABASE").toLongLong();
        testenv::insertRow(db(), QStringLiteral("RECIBOS"),
                           {{"ID_RECIBO", numero}, {"EMITENTE", nome}, {"VALOR", QVariant::fromValue(db::Money::fromCents(10000))},
                            {"DATA", QDate(antes.year(), antes.month(), 1)}, {"TIPO", QStringLiteral("RECEBIMENTO")}});
        mensais::repetir(Datamodule1->Base, numero, {1, QStringLiteral("MENSALIDADE DE {MÊS}"), {}});
    }

    // The questions asked while `passo` runs; each answered with `resposta`,
    // every other window closed.
    QStringList perguntas(const std::function<void()>& passo, const QString& resposta, QStringList* janelas = nullptr) {
        QStringList textos;
        testenv::ModalScript script([&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                textos << box->text();
                principalPorBaixo = FRprincipal->isVisible();
                for (QAbstractButton* b : box->buttons())
                    if (b->text() == resposta) QTest::mouseClick(b, Qt::LeftButton);
            } else if (modal == FRemitirmensais) {
                listaPorBaixo = FRmensais->isVisible();
                modal->close();
                QTimer::singleShot(0, FRmensais, [] { FRmensais->close(); });
            } else if (modal == FRprincipal) {
                QTimer::singleShot(300, FRprincipal, [] { FRprincipal->close(); });
            }
        });
        passo();
        QTest::qWait(200);
        if (janelas) *janelas = script.seen();
        return textos;
    }

private slots:
    void initTestCase() {
        sandbox = std::make_unique<testenv::Sandbox>();
        sandbox->writeIni({});
        sandbox->createDatabase();
        ends = std::make_unique<testenv::EndRecorder>();
        program = std::make_unique<testenv::Program>();
    }
    void cleanupTestCase() { program.reset(); }

    void nothingDueNoNotice() {
        QVERIFY(perguntas([] { QVERIFY(!app::avisarMensais(QDate(2030, 5, 10))); }, QStringLiteral("Não")).isEmpty());
        QVERIFY(!QFile::exists(app::arquivoDoAvisoMensal()));
    }

    // Shown once on a day, again on the next; "Sim" opens the window with
    // the month's issue over it.
    void onceADay() {
        const QDate hoje(2030, 5, 10);
        devidoEm(hoje, QStringLiteral("ANA"));
        devidoEm(hoje, QStringLiteral("BIA"));
        QCOMPARE(perguntas([&] { QVERIFY(app::avisarMensais(hoje)); }, QStringLiteral("Não")),
                 QStringList({"Há 2 recibos mensais a emitir em maio/2030. Abrir agora?"}));
        QVERIFY(perguntas([&] { QVERIFY(!app::avisarMensais(hoje)); }, QStringLiteral("Não")).isEmpty());
        QStringList janelas;
        QCOMPARE(perguntas([&] { QVERIFY(app::avisarMensais(hoje.addDays(1))); }, QStringLiteral("Sim"), &janelas).size(), 1);
        // The issue opens at once over the list: whether the script saw the
        // list alone first depends only on when it looked.
        janelas.removeAll(QStringLiteral("FRmensais"));
        QCOMPARE(janelas, QStringList({"questionBox", "FRemitirmensais"}));
        QVERIFY(listaPorBaixo);
    }

    // Through the login itself, over the main window.
    void atTheLogin() {
        QFile::remove(app::arquivoDoAvisoMensal());
        devidoEm(QDate::currentDate(), QStringLiteral("CAIO"));
        QVERIFY(testenv::showActive(FRusuario));
        FRusuario->EDusuario->setText(QStringLiteral("veruzo"));
        FRusuario->EDsenha->setText(QStringLiteral("veruzo"));
        QStringList janelas;
        const QStringList textos = perguntas([] { QTest::mouseClick(FRusuario->BTacessar, Qt::LeftButton); }, QStringLiteral("Não"), &janelas);
        QVERIFY(janelas.contains(QStringLiteral("FRprincipal")));
        QVERIFY(principalPorBaixo);
        QCOMPARE(textos.size(), 1);
        QVERIFY2(textos[0].startsWith(QStringLiteral("Há ")) && textos[0].endsWith(QStringLiteral("Abrir agora?")), qPrintable(textos[0]));
    }
};

PRAVOLIN_GUI_TEST_MAIN(TestAvisoMensais)
#include "tst_avisomensais.moc"
