// Sending a receipt by e-mail: from the preview's "Enviar por e-mail" and from
// `pravolin-cli recibo --email`, with stand-ins for the desktop's xdg-email and
// xdg-open that record what they were asked; file names, the subject and the
// recipient taken from the client register.
#include "support/guitest.h"
#include "support/testenv.h"
#include "linhadecomando.h"

#include "data/datamodule.h"
#include "platform/shell.h"
#include "receipts/recibo.h"
#include "reporting/envio.h"

#include <QMessageBox>
#include <QProcess>
#include <QToolButton>
#include <QtTest>

// Every slot shares one sandbox database and one running Program; slots run in the order written,
// and fromTheCommandLine drops the program while the command owns the database, then starts a new
// one for whatever follows.
class TestEmail : public QObject {
    Q_OBJECT
    std::unique_ptr<testenv::Sandbox> sandbox;
    // The running application whose FRrecibo and Datamodule1 the preview tests drive;
    // cleanupTestCase hides the editor before resetting it.
    std::unique_ptr<testenv::Program> program;

    QString db() const { return sandbox->databasePath(); }
    // Ends in a slash so a file name can be appended directly, as the expected paths below do.
    QString enviados() const { return sandbox->home() + QStringLiteral("/Pravolin/Enviados/"); }

    // Receipts differ only in id and EMITENTE; that name is the one the tests expect in the file
    // name ("Recibo 1 - ANA PAULA.pdf") and the one looked up in CLIENTES for the recipient.
    void recibo(int id, const QString& outro) {
        testenv::insertRow(db(), QStringLiteral("RECIBOS"),
                           {{"ID_RECIBO", id}, {"TIPO", QStringLiteral("RECEBIMENTO")}, {"EMITENTE", outro}, {"VALOR", QStringLiteral("150.00")},
                            {"VALOREXTENSO", QStringLiteral("Cento e Cinquenta Reais.")}, {"REFERENTE", QStringLiteral("AULAS DE PIANO")},
                            {"DATA", QDate(2026, 12, 1)}, {"DATARECIBO", QStringLiteral("01 de dezembro de 2026")},
                            {"CLIENTE", QStringLiteral("PADARIA BOM PÃO")}});
    }

    // Shows the receipt `id` in the editor and clicks "Enviar por e-mail" in its
    // preview; answers what opens on top with `answer`. The windows seen.
    QStringList enviarPeloEditor(int id, const std::function<void(QWidget*)>& answer = {}) {
        // Hidden first so showActive starts from a hidden editor each time, since several slots
        // call this in turn.
        if (FRrecibo->isVisible()) FRrecibo->hide();
        // On failure the list holds one message in place of window names.
        if (!testenv::showActive(FRrecibo)) return {"editor não ficou ativo"};
        // Moves the Recibos dataset to the receipt, so the preview opened below shows that one.
        Datamodule1->Recibos->locate(QStringLiteral("ID_RECIBO"), id);
        // Runs for each modal that opens while the script lives: the preview is told apart by its
        // enviarEmail button, pressed and then closed so the click below can return.
        testenv::ModalScript script([&](QWidget* modal) {
            if (auto* envio = modal->findChild<QToolButton*>(QStringLiteral("enviarEmail"))) {
                QTest::mouseClick(envio, Qt::LeftButton);
                modal->close();
            } else if (answer) {
                answer(modal);
            } else {
                // Any other modal is closed when no answer is given, so nothing is left waiting
                // for input.
                modal->close();
            }
        });
        // Image2 opens the preview; the call returns only after the script has closed what opened.
        QTest::mouseClick(FRrecibo->Image2, Qt::LeftButton);
        // The names of the windows that opened, e.g. noMailProgram looks for "avisoEmail" here.
        return script.seen();
    }

private slots:
    void initTestCase() {
        sandbox = std::make_unique<testenv::Sandbox>();
        sandbox->createDatabase();
        // One emitter row with its city.
        testenv::insertRow(db(), QStringLiteral("EMITENTE"),
                           {{"ID_EMITENTE", 1}, {"EMITENTE", QStringLiteral("PADARIA BOM PÃO")}, {"CIDADE", QStringLiteral("SÃO PAULO")}});
        // The three addresses are a plain one, one starting with a dash, and one with a blank;
        // only the first passes isPlainEmailAddress below.
        const QList<std::pair<QString, QString>> clientes = {{"ANA PAULA", "ana.paula@exemplo.com.br"},
                                                             {"D'ÁVILA/COMÉRCIO", "-oProxyCommand=x@exemplo.com"},
                                                             {"..OCULTO", "dois nomes@exemplo.com"}};
        // Pre-incremented, so client ids are 1 to 3.
        int id = 0;
        for (const auto& [nome, email] : clientes)
            testenv::insertRow(db(), QStringLiteral("CLIENTES"), {{"ID_CLIENTE", ++id}, {"CLIENTE", nome}, {"EMAIL", email}});
        recibo(1, QStringLiteral("ANA PAULA"));
        recibo(2, QStringLiteral("D'ÁVILA/COMÉRCIO"));
        recibo(3, QStringLiteral("..OCULTO"));
        // Receipt 4 names no registered client, so no address can be found for it.
        recibo(4, QStringLiteral("SEM CADASTRO"));
        // Started after every row is in the database.
        program = std::make_unique<testenv::Program>();
    }

    void cleanupTestCase() {
        FRrecibo->hide();
        program.reset();
    }

    void fileNames_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("nome");
        QTest::newRow("plain") << "Recibo 12 - MARIA DA SILVA" << "Recibo 12 - MARIA DA SILVA";
        QTest::newRow("slash and backslash") << "Recibo 1 - A/B\\C" << "Recibo 1 - A-B-C";
        // Only the leading dots become dashes: "../../" gives "---" then "..-", the later dots
        // staying as they are.
        QTest::newRow("leading dots") << "../../etc/passwd" << "---..-etc-passwd";
        QTest::newRow("pen drive characters") << "a:b*c?d\"e<f>g|h" << "a-b-c-d-e-f-g-h";
        QTest::newRow("control characters") << QStringLiteral("linha\nnova\ttab") << "linha-nova-tab";
        QTest::newRow("blanks at the ends") << "  Recibo 1  " << "Recibo 1";
        // An empty text yields the name "Relatorio" in place of an empty file name.
        QTest::newRow("empty") << "" << "Relatorio";
        QTest::newRow("accents kept") << "Recibo 7 - JOÃO D'ÁVILA" << "Recibo 7 - JOÃO D'ÁVILA";
    }

    void fileNames() {
        QFETCH(QString, texto);
        QFETCH(QString, nome);
        QCOMPARE(reporting::nomeDeArquivo(texto), nome);
    }

    void aLongNameIsCut() {
        // 300 'Ã' take 600 bytes in UTF-8; the name must fit 200 bytes, that is 100 such
        // characters, and at least 99 must be kept.
        const QString nome = reporting::nomeDeArquivo(QString(300, QChar(u'Ã')));
        QVERIFY(nome.toUtf8().size() <= 200);
        QVERIFY(nome.size() >= 99);
    }

    void plainAddresses_data() {
        QTest::addColumn<QString>("endereco");
        QTest::addColumn<bool>("simples");
        QTest::newRow("plain") << "ana.paula@exemplo.com.br" << true;
        QTest::newRow("plus") << "contas+recibos@empresa.com" << true;
        // A leading dash would read as an option to the mail program.
        QTest::newRow("an option") << "-oProxyCommand=x@exemplo.com" << false;
        QTest::newRow("blanks") << "dois nomes@exemplo.com" << false;
        // A blank lets the text split into further arguments.
        QTest::newRow("two arguments") << "a@b.com --attach /etc/passwd" << false;
        // A domain without a dot is refused.
        QTest::newRow("no domain dot") << "ana@localhost" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("mailto link") << "mailto:ana@exemplo.com" << false;
    }

    void plainAddresses() {
        QFETCH(QString, endereco);
        QFETCH(bool, simples);
        QCOMPARE(platform::isPlainEmailAddress(endereco), simples);
    }

    // The receipt's PDF in ~/Pravolin/Enviados, the mail program given the
    // file, the subject and the registered client's address.
    void fromThePreview() {
        testenv::DesktopStandIn desktop;
        // One window seen: the preview itself.
        QCOMPARE(enviarPeloEditor(1).size(), 1);
        const QString arquivo = enviados() + QStringLiteral("Recibo 1 - ANA PAULA.pdf");
        // Arguments in this order: UTF-8, subject with the receipt number, the PDF attached, and
        // the address last.
        QCOMPARE(desktop.emailCalls(),
                 QList<QStringList>({{"--utf8", "--subject", "Recibo nº 1", "--attach", arquivo, "ana.paula@exemplo.com.br"}}));
        QProcess texto;
        // pdftotext with "-" prints the PDF's text, showing the file holds this receipt; the test
        // needs pdftotext installed.
        texto.start(QStringLiteral("pdftotext"), {arquivo, QStringLiteral("-")});
        QVERIFY(texto.waitForFinished(30000));
        const QString lido = QString::fromUtf8(texto.readAllStandardOutput());
        QVERIFY2(lido.contains(QStringLiteral("ANA PAULA")) && lido.contains(QStringLiteral("AULAS DE PIANO")), qPrintable(lido));
        // When the mail program takes the file, no folder is opened.
        QVERIFY(desktop.openCalls().isEmpty());
    }

    // A name that cannot stand in a file name is made one; an address that is
    // not plain, or none in the register, leaves the recipient to the user.
    void namesAndRecipients_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("arquivo");
        // The slash becomes a dash while the apostrophe and accents stay; the dash-led address is
        // not passed.
        QTest::newRow("slash in the name, an option as address") << 2 << "Recibo 2 - D'ÁVILA-COMÉRCIO.pdf";
        // The dots are kept because the whole text "Recibo 3 - ..OCULTO" is the file name, so they
        // are not leading.
        QTest::newRow("leading dots, blanks in the address") << 3 << "Recibo 3 - ..OCULTO.pdf";
        QTest::newRow("not registered") << 4 << "Recibo 4 - SEM CADASTRO.pdf";
    }

    void namesAndRecipients() {
        QFETCH(int, id);
        QFETCH(QString, arquivo);
        testenv::DesktopStandIn desktop;
        enviarPeloEditor(id);
        // The call ends at the attachment: no recipient is given when the address is not plain or
        // absent.
        QCOMPARE(desktop.emailCalls(),
                 QList<QStringList>({{"--utf8", "--subject", QStringLiteral("Recibo nº %1").arg(id), "--attach", enviados() + arquivo}}));
        // The PDF is written even when no address is passed.
        QVERIFY(QFileInfo::exists(enviados() + arquivo));
    }

    // With no mail program the user is told where the file is, and its folder opens.
    void noMailProgram() {
        // Built with 3, under which the e-mail call is still made but the no-mail-program warning
        // follows.
        testenv::DesktopStandIn desktop(3);
        QString aviso;
        // Keeps the warning's text and closes it so the send can finish.
        const QStringList seen = enviarPeloEditor(1, [&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) aviso = box->text();
            modal->close();
        });
        QVERIFY2(seen.contains(QStringLiteral("avisoEmail")), qPrintable(seen.join(',')));
        const QString arquivo = enviados() + QStringLiteral("Recibo 1 - ANA PAULA.pdf");
        QVERIFY2(aviso.contains(QStringLiteral("Nenhum programa de e-mail")) && aviso.contains(arquivo), qPrintable(aviso));
        // The mail program was still tried exactly once.
        QCOMPARE(desktop.emailCalls().size(), 1);
        // QTRY_COMPARE keeps the event loop running, so a folder open that comes after the warning
        // is closed is still counted.
        QTRY_COMPARE(desktop.openCalls().size(), 1);
        QVERIFY2(desktop.openCalls().constFirst().join(' ').contains(QStringLiteral("/Pravolin/Enviados")),
                 qPrintable(desktop.openCalls().constFirst().join(' ')));
    }

    // The command line does the same without a preview and prints the file.
    void fromTheCommandLine() {
        FRrecibo->hide();
        program.reset();  // the database is the command's while it runs
        {
            testenv::DesktopStandIn desktop;
            // Same receipt as fromThePreview, so the same file and call are expected.
            const auto saida = linhadecomando::executar({"recibo", "1", "--folha", "2", "--email"});
            QCOMPARE(saida.codigo, 0);
            const QString arquivo = enviados() + QStringLiteral("Recibo 1 - ANA PAULA.pdf");
            // On success the command prints only the PDF's path.
            QCOMPARE(saida.out.trimmed(), arquivo);
            QCOMPARE(desktop.emailCalls(),
                     QList<QStringList>({{"--utf8", "--subject", "Recibo nº 1", "--attach", arquivo, "ana.paula@exemplo.com.br"}}));
        }
        {
            testenv::DesktopStandIn desktop(3);
            const auto saida = linhadecomando::executar({"recibo", "3", "--folha", "1", "--email"});
            // With no mail program the code is 1, but the file is written, its path printed and
            // the warning sent to err.
            QCOMPARE(saida.codigo, 1);
            QCOMPARE(saida.out.trimmed(), enviados() + QStringLiteral("Recibo 3 - ..OCULTO.pdf"));
            QVERIFY2(saida.err.contains(QStringLiteral("Nenhum programa de e-mail")), qPrintable(saida.err));
        }
        // --email together with --pdf, or given twice, ends with code 2.
        for (const QStringList& errado : {QStringList{"recibo", "1", "--folha", "1", "--email", "--pdf", "x.pdf"},
                                          QStringList{"recibo", "1", "--folha", "1", "--email", "--email"}})
            QCOMPARE(linhadecomando::executar(errado).codigo, 2);
        // Restarted so the application is running again for cleanupTestCase.
        program = std::make_unique<testenv::Program>();
    }
};

PRAVOLIN_GUI_TEST_MAIN(TestEmail)
#include "tst_email.moc"
