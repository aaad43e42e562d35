// Takes the pictures of the user manual: the program's windows as a user sees
// them, over a database of examples in a throw-away HOME. Run under an X
// server by scripts/capturas-do-manual; writes one PNG per window into the
// folder it is given.
#include "support/testenv.h"

#include "app/principal.h"
#include "app/startup.h"
#include "app/usuario.h"
#include "backup/automatico.h"
#include "backup/backup.h"
#include "data/datamodule.h"
#include "receipts/janelamensais.h"
#include "receipts/recibo.h"
#include "receipts/repetir.h"
#include "registers/cadastro.h"
#include "registers/cademitente.h"
#include "registers/cadusuarios.h"
#include "registers/imagem.h"
#include "registers/importar.h"
#include "reports/abrerecibos.h"
#include "reports/janelaresumo.h"
#include "widgets/buttons.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QTableWidget>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

// Absolute folder for the pictures. It is set in main before roteiro runs, and fotografar builds
// every file name from it.
QString g_pasta;
// Path of the database, kept here so that roteiro's lambdas can add anosDeExemplo just before the
// RESUMO picture.
QString g_banco;

// Grabs a rectangle of the screen rather than a widget, so frames and any window lying over the
// area appear too. It prints the written path on stdout, or a message on stderr, and the run goes
// on either way.
void fotografar(const QString& nome, const QRect& area) {
    // Pending events are handled first so the last change, such as a selected row or a click, is
    // painted before the grab.
    QApplication::processEvents();
    // Window 0 grabs from the whole screen at global coordinates, which is what frameGeometry and
    // mapToGlobal both give.
    const QPixmap tela = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    // For example, folder "/tmp/fotos" and name "login" give "/tmp/fotos/login.png".
    const QString arquivo = g_pasta + QLatin1Char('/') + nome + QStringLiteral(".png");
    if (!tela.save(arquivo)) std::fprintf(stderr, "não foi possível gravar %s\n", qPrintable(arquivo));
    else std::printf("%s\n", qPrintable(arquivo));
}

// Shows a window modally; once it is up, runs what the user does there,
// photographs it and closes it.
void naJanela(widgets::Form* janela, const QString& nome, const std::function<void()>& acao = {}, QRect area = {}) {
    // The timers are armed before showModal because showModal blocks in its own loop until the
    // window closes, and they fire inside that loop. After 500 ms the window is up and acao runs;
    // 400 ms later comes the picture and the close, which returns from showModal. Successive calls
    // therefore run one after another.
    QTimer::singleShot(500, [=] {
        if (acao) acao();
        QTimer::singleShot(400, [=] {
            // A default, invalid area means the window's own frame.
            fotografar(nome, area.isValid() ? area : janela->frameGeometry());
            janela->close();
        });
    });
    janela->showModal();
}

// Draws a 220×100 logo and returns it as PNG bytes. exemplos stores these bytes in the issuer's
// FOTO_MARC, so the logo window has an image to show.
QByteArray logomarca() {
    QImage image(220, 100, QImage::Format_RGB32);
    image.fill(QColor(255, 248, 235));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(200, 120, 40));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRect(14, 18, 96, 64));
    p.setPen(QColor(120, 60, 20));
    QFont f(QStringLiteral("DejaVu Sans"), 22, QFont::Bold);
    p.setFont(f);
    // Two lines of text, centred in the 108-pixel strip to the right of the ellipse.
    p.drawText(QRect(112, 0, 108, 100), Qt::AlignCenter, QStringLiteral("Bom\nPão"));
    p.end();
    QByteArray bytes;
    // The buffer writes straight into bytes, so saving the image as PNG fills the returned array.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Fills the database with what the windows show: one issuer, four clients, some receipts and two
// monthly receipts. The receipt ids used by hand further down (3, 4 and 5, and monthly ids 1 and
// 2) depend on these inserts running in this order.
void exemplos(const QString& db) {
    testenv::insertRow(db, QStringLiteral("EMITENTE"),
                       {{"ID_EMITENTE", 1}, {"EMITENTE", QStringLiteral("PADARIA BOM PÃO")},
                        {"CPFCNPJ", QStringLiteral("12.345.678/0001-95")}, {"CIDADE", QStringLiteral("São Paulo")},
                        {"FOTO_MARC", logomarca()}});
    // Each entry is name|class|CPF|CNPJ. split keeps empty parts, so "ANA PAULA DE
    // SOUZA|FÍSICA|12345678909|" still gives four fields, with f[3] empty.
    const QStringList clientes = {"ANA PAULA DE SOUZA|FÍSICA|12345678909|", "CONSTRUTORA HORIZONTE LTDA|JURÍDICA||11222333000181",
                                  "JOÃO CARLOS PEREIRA|FÍSICA|11144477735|", "MERCADO SÃO JORGE LTDA|JURÍDICA||11222333000181"};
    // Pre-incremented, so the clients get ids 1 to 4 in list order.
    int id = 0;
    for (const QString& c : clientes) {
        const QStringList f = c.split('|');
        testenv::insertRow(db, QStringLiteral("CLIENTES"),
                           {{"ID_CLIENTE", ++id}, {"CLIENTE", f[0]}, {"CLASSIFICACAO", f[1]}, {"CPF", f[2]}, {"CNPJ", f[3]},
                            {"CIDADE", QStringLiteral("SÃO PAULO")}, {"UF", QStringLiteral("SP")}});
    }
    // The generators are moved to the highest ids inserted by hand, so the next GEN_ID(..., 1)
    // gives 5 for clients and 2 for issuers instead of an id already taken.
    testenv::execute(db, QStringLiteral("SET GENERATOR GEN_CLIENTES_ID TO 4"));
    testenv::execute(db, QStringLiteral("SET GENERATOR GEN_EMITENTE_ID TO 1"));
    testenv::execute(db, QStringLiteral(
        "INSERT INTO RECIBOS (ID_RECIBO, TIPO, EMITENTE, CPFCNPJEMITENTE, VALOR, VALOREXTENSO, REFERENTE, OBS, DATARECIBO, DATA, CLIENTE) "
        "VALUES (GEN_ID(GEN_RECIBOS_ID, 1), 'PAGAMENTO', 'MERCADO SÃO JORGE LTDA', '11.222.333/0001-81', 845.3, "
        "'Oitocentos e Quarenta e Cinco Reais e Trinta Centavos.', 'FARINHA E FERMENTO DE NOVEMBRO', 'NOTA 1.204', "
        "'28 de novembro de 2026', '2026-11-28', 'PADARIA BOM PÃO')"));
    testenv::execute(db, QStringLiteral(
        "INSERT INTO RECIBOS (ID_RECIBO, TIPO, EMITENTE, CPFCNPJEMITENTE, VALOR, VALOREXTENSO, REFERENTE, OBS, DATARECIBO, DATA, CLIENTE) "
        "VALUES (GEN_ID(GEN_RECIBOS_ID, 1), 'RECEBIMENTO', 'ANA PAULA DE SOUZA', '123.456.789-09', 1250, "
        "'Um Mil, Duzentos e Cinquenta Reais.', 'BOLO DE CASAMENTO E DOCES', 'ENCOMENDA DE 05/12/2026', "
        "'05 de dezembro de 2026', '2026-12-05', 'PADARIA BOM PÃO')"));
    // Two receipts repeated every month: one issued up to November, one
    // left out in November.
    testenv::execute(db, QStringLiteral(
        "INSERT INTO RECIBOS (ID_RECIBO, TIPO, EMITENTE, CPFCNPJEMITENTE, VALOR, VALOREXTENSO, REFERENTE, DATARECIBO, DATA, CLIENTE) "
        "VALUES (GEN_ID(GEN_RECIBOS_ID, 1), 'RECEBIMENTO', 'JOÃO CARLOS PEREIRA', '111.444.777-35', 480, "
        "'Quatrocentos e Oitenta Reais.', 'AULAS DE CONFEITARIA DE OUTUBRO/2026', '10 de outubro de 2026', '2026-10-10', 'PADARIA BOM PÃO')"));
    // Repeats receipt 3 (client 3, issuer 1) on day 10 from month 202610, written as
    // year*100+month, with no ULTIMO_MES. {MÊS}/{ANO} are placeholders in REFERENTE.
    testenv::execute(db, QStringLiteral(
        "INSERT INTO RECIBOS_MENSAIS (ID_MENSAL, ID_RECIBO, ID_CLIENTE, ID_EMITENTE, EMITENTE, CPFCNPJEMITENTE, CLIENTE, VALOR, TIPO, "
        "REFERENTE, DIA, PRIMEIRO_MES) VALUES (GEN_ID(GEN_RECIBOS_MENSAIS_ID, 1), 3, 3, 1, 'JOÃO CARLOS PEREIRA', '111.444.777-35', "
        "'PADARIA BOM PÃO', 480, 'RECEBIMENTO', 'AULAS DE CONFEITARIA DE {MÊS}/{ANO}', 10, 202610)"));
    // Client 4's rent on day 5, running from 202609 to 202708.
    testenv::execute(db, QStringLiteral(
        "INSERT INTO RECIBOS_MENSAIS (ID_MENSAL, ID_RECIBO, ID_CLIENTE, ID_EMITENTE, EMITENTE, CPFCNPJEMITENTE, CLIENTE, VALOR, TIPO, "
        "REFERENTE, OBS, DIA, PRIMEIRO_MES, ULTIMO_MES) VALUES (GEN_ID(GEN_RECIBOS_MENSAIS_ID, 1), 1, 4, 1, 'MERCADO SÃO JORGE LTDA', "
        "'11.222.333/0001-81', 'PADARIA BOM PÃO', 1800, 'RECEBIMENTO', 'ALUGUEL DO SALÃO DE {MÊS}/{ANO}', 'RUA DAS PALMEIRAS, 120', "
        "5, 202609, 202708)"));
    // Becomes receipt 4, the November copy of the lessons, which the next statement marks as
    // issued for 202611.
    testenv::execute(db, QStringLiteral(
        "INSERT INTO RECIBOS (ID_RECIBO, TIPO, EMITENTE, VALOR, REFERENTE, DATA, CLIENTE) VALUES (GEN_ID(GEN_RECIBOS_ID, 1), "
        "'RECEBIMENTO', 'JOÃO CARLOS PEREIRA', 480, 'AULAS DE CONFEITARIA DE NOVEMBRO/2026', '2026-11-10', 'PADARIA BOM PÃO')"));
    testenv::execute(db, QStringLiteral("INSERT INTO RECIBOS_MENSAIS_EMITIDOS (ID_RECIBO, ID_MENSAL, MES) VALUES (4, 1, 202611)"));
    // Becomes receipt 5, marked issued for 202610 only. With no 202611 row, this is the receipt
    // left out in November.
    testenv::execute(db, QStringLiteral(
        "INSERT INTO RECIBOS (ID_RECIBO, TIPO, EMITENTE, VALOR, REFERENTE, DATA, CLIENTE) VALUES (GEN_ID(GEN_RECIBOS_ID, 1), "
        "'RECEBIMENTO', 'MERCADO SÃO JORGE LTDA', 1800, 'ALUGUEL DO SALÃO DE OUTUBRO/2026', '2026-10-05', 'PADARIA BOM PÃO')"));
    testenv::execute(db, QStringLiteral("INSERT INTO RECIBOS_MENSAIS_EMITIDOS (ID_RECIBO, ID_MENSAL, MES) VALUES (5, 2, 202610)"));
}

// A bakery's two years in receipts, one of each kind a month, for RESUMO DO
// ANO: added just before its picture, so that the other windows show the
// same receipts as before.
void anosDeExemplo(const QString& db) {
    // Whole reais per month, January first. The 2026 arrays hold nine months, matching the
    // nine-step loop below.
    const int recebido2025[] = {5120, 4870, 5360, 5010, 5480, 6120, 5890, 5730, 5560, 6240, 6680, 8150};
    const int pago2025[] = {3980, 3610, 4120, 3870, 4260, 4440, 4310, 4190, 4050, 4480, 4720, 5390};
    const int recebido2026[] = {5640, 5210, 5870, 5530, 6090, 6710, 6420, 6260, 6050};
    const int pago2026[] = {4150, 3890, 4370, 4080, 4520, 5980, 4610, 4430, 4290};
    // Payments go to one party and receipts to another. The value is written as reais.centavos
    // with the cents padded to two digits, so 5120 and 5 give 5120.05, not 5120.5.
    const auto recibo = [&](const QString& tipo, const QDate& data, int reais, int centavos) {
        testenv::execute(db, QStringLiteral("INSERT INTO RECIBOS (ID_RECIBO, TIPO, EMITENTE, VALOR, REFERENTE, DATA, CLIENTE) VALUES "
                                            "(GEN_ID(GEN_RECIBOS_ID, 1), '%1', '%2', %3.%4, 'MOVIMENTO DO MÊS', '%5', 'PADARIA BOM PÃO')")
                                 .arg(tipo, tipo == QLatin1String("PAGAMENTO") ? QStringLiteral("MERCADO SÃO JORGE LTDA")
                                                                                : QStringLiteral("VENDAS DO BALCÃO"))
                                 .arg(reais)
                                 .arg(centavos, 2, 10, QLatin1Char('0'))
                                 .arg(data.toString(Qt::ISODate)));
    };
    for (int m = 0; m < 12; ++m) {
        // Cents of 10+m run from 10 in January to 21 in December, so no two months share their
        // cents.
        recibo(QStringLiteral("RECEBIMENTO"), QDate(2025, m + 1, 28), recebido2025[m], 10 + m);
        recibo(QStringLiteral("PAGAMENTO"), QDate(2025, m + 1, 20), pago2025[m], 45);
    }
    for (int m = 0; m < 9; ++m) {
        recibo(QStringLiteral("RECEBIMENTO"), QDate(2026, m + 1, 28), recebido2026[m], 35);
        // Cents count down from 80 in January to 72 in September.
        recibo(QStringLiteral("PAGAMENTO"), QDate(2026, m + 1, 20), pago2026[m], 80 - m);
    }
}

// A spreadsheet saved as CSV from LibreOffice: new clients, one already
// registered, two refused, and a column the register does not have.
QString planilhaDeClientes() {
    // QDir::home follows HOME, so the spreadsheet lands in the HOME the program runs with.
    const QString caminho = QDir::home().filePath(QStringLiteral("clientes.csv"));
    QFile f(caminho);
    // If the file cannot be opened, nothing is written and the path is still returned. Rows end in
    // \r\n and fields are separated by semicolons.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write("Nome;CPF/CNPJ;E-mail;Telefone;Cidade;UF;Apelido\r\n"
                "Beatriz Nogueira;529.982.247-25;beatriz@exemplo.com.br;(21) 99999-0000;Niterói;RJ;Bia\r\n"
                "Ana Paula de Souza;123.456.789-09;ana.paula@exemplo.com.br;(11) 98888-1212;São Paulo;SP;\r\n"
                "Oficina do Zé Ltda;45.723.174/0001-10;contato@oficinadoze.com.br;(11) 3222-4545;Guarulhos;SP;Zé\r\n"
                "Rafael Teixeira;111.222.333-44;rafael@exemplo.com.br;(11) 97777-3030;Osasco;SP;\r\n"
                ";;sem.nome@exemplo.com.br;;;;\r\n"
                "Helena Castro;;helena@exemplo.com.br;(19) 98123-4567;Campinas;SP;Lena\r\n"
                "Padaria Dois Irmãos;;compras@doisirmaos.com.br;(11) 2555-0101;Santo André;SP;\r\n");
    return caminho;
}

void roteiro() {
    // roteiro runs 800 ms after main shows the login window, so that window is photographed first
    // and then hidden.
    fotografar(QStringLiteral("login"), FRusuario->frameGeometry());
    FRusuario->hide();
    FRprincipal->show();
    QApplication::processEvents();
    // Waits 600 ms for the main window to lay out. Everything after runs inside this single
    // callback, each showModal blocking until its own timers close the window.
    QTimer::singleShot(600, [] {
        fotografar(QStringLiteral("principal"), FRprincipal->frameGeometry());
        // Opens the CADASTROS panel, which is photographed once the register windows below have
        // closed.
        FRprincipal->MenuCadastroClick();
        naJanela(FRcademitente, QStringLiteral("emitente"));
        // A second visit to the issuer window. 500 ms after it is up, FRimagem is shown modally
        // over it; FRimagem's own timer photographs the issuer's frame and closes FRimagem. Only
        // when that modal loop returns is the issuer window closed.
        QTimer::singleShot(500, [] {
            QTimer::singleShot(500, [] {
                fotografar(QStringLiteral("logomarca"), FRcademitente->frameGeometry());
                FRimagem->close();
            });
            FRimagem->showModal();
            FRcademitente->close();
        });
        FRcademitente->showModal();
        // The picture is taken after BTalterar has been clicked.
        naJanela(FRcadastro, QStringLiteral("cadastro"), [] { QTest::mouseClick(FRcadastro->BTalterar, Qt::LeftButton); });
        // The CADASTROS panel beside the menu strip.
        fotografar(QStringLiteral("cadastros"), QRect(FRprincipal->mapToGlobal(QPoint(0, 55)), QSize(985, 305)));
        // Armed before abrir, so it fires while the import window is up. The selection in TBlinhas
        // is cleared, and 400 ms later the picture is taken and the window closed.
        QTimer::singleShot(600, [] {
            QTimer::singleShot(400, [] {
                fotografar(QStringLiteral("importar"), FRimportar->frameGeometry());
                FRimportar->close();
            });
            FRimportar->TBlinhas->clearSelection();
        });
        // The spreadsheet is written just before it is opened.
        FRimportar->abrir(planilhaDeClientes());
        FRprincipal->MenuLivrocaixaClick();
        naJanela(FRrecibo, QStringLiteral("recibo"));
        // A third visit to FRrecibo. Clicking Image2 brings up another modal window; the 1200 ms
        // timer, armed before the click, photographs and closes that window as the active modal
        // widget.
        QTimer::singleShot(500, [] {
            QTimer::singleShot(1200, [] {
                fotografar(QStringLiteral("visualizar"), QApplication::activeModalWidget()->frameGeometry());
                QApplication::activeModalWidget()->close();
                // The 200 ms delay lets the inner modal loop return before FRrecibo itself is
                // closed.
                QTimer::singleShot(200, [] { FRrecibo->close(); });
            });
            QTest::mouseClick(FRrecibo->Image2, Qt::LeftButton);
        });
        FRrecibo->showModal();
        // A fourth visit. The repetir call is given receipt 3's id, date and REFERENTE as exemplos
        // stored them; FRrecibo is closed once that call returns.
        QTimer::singleShot(500, [] {
            QTimer::singleShot(400, [] {
                fotografar(QStringLiteral("repetir"), FRrepetir->frameGeometry());
                FRrepetir->close();
            });
            FRrepetir->repetir(3, QDate(2026, 10, 10), QStringLiteral("AULAS DE CONFEITARIA DE OUTUBRO/2026"));
            FRrecibo->close();
        });
        FRrecibo->showModal();
        // The first monthly receipt is selected before the picture.
        naJanela(FRmensais, QStringLiteral("mensais"), [] { FRmensais->TBmensais->selectRow(0); });
        naJanela(FRemitirmensais, QStringLiteral("emitirmensais"));
        FRprincipal->MenuRelatoriosClick();
        // The RELATÓRIOS panel beside the menu strip, with RESUMO DO ANO.
        fotografar(QStringLiteral("relatorios"), QRect(FRprincipal->mapToGlobal(QPoint(0, 55)), QSize(985, 305)));
        naJanela(FRabrerecibos3, QStringLiteral("relatorio"));
        // The two years of receipts are added only here, so every earlier picture shows just the
        // receipts from exemplos.
        anosDeExemplo(g_banco);
        naJanela(FRresumo, QStringLiteral("resumo"), [] { FRresumo->mostrarAno(2026); });
        FRprincipal->MenuConfiguracoesClick();
        naJanela(FRcadusuarios, QStringLiteral("senha"));
        // frmBackup is shown twice: first as it opens, then on tab index 2 with the first of the
        // automatic backups made in main selected.
        naJanela(frmBackup, QStringLiteral("backup"));
        naJanela(frmBackup, QStringLiteral("backupautomatico"), [] {
            frmBackup->PageControl1->setCurrentIndex(2);
            frmBackup->GRautomaticos->selectRow(0);
        });
        // Ends application.exec in main with code 0 after the last picture.
        QApplication::exit(0);
    });
}

}  // namespace

int main(int argc, char** argv) {
    // Without a folder argument, it prints the usage line and returns 2 before creating anything.
    if (argc < 2) {
        std::fprintf(stderr, "uso: capturas PASTA\n");
        return 2;
    }
    // The database, examples, backups and ini files are all in place before createInstances and
    // the login window.
    testenv::Sandbox sandbox;
    sandbox.createDatabase();
    app::Application application(argc, argv);
    app::prepareApplication();
    exemplos(sandbox.databasePath());
    g_banco = sandbox.databasePath();
    // Four days of automatic backups, copied to a pen drive: the list of the
    // tab "Automático", and no reminder at the login.
    const QString pendrive = sandbox.home() + QStringLiteral("/pendrive");
    QDir().mkpath(pendrive);
    // Settings for the automatic backups, including a second folder on the pendrive directory just
    // created.
    sandbox.setBackupIni({QStringLiteral("Automatico=1"), QStringLiteral("IntervaloDias=1"), QStringLiteral("SegundaPasta=") + pendrive,
                          QStringLiteral("LembreteDias=7")});
    sandbox.writeIni({});
    // Makes four backups, with dias running 3, 2, 1, 0: from three days ago to today. The minute
    // is 5+dias, so the backup three days ago is at 18:08 and today's at 18:05.
    for (int dias = 3; dias >= 0; --dias)
        backup::automatico::fazer(backup::bancoConfigurado(), data::readBackupSettings(),
                                  QDateTime(QDate::currentDate().addDays(-dias), QTime(18, 5 + dias)), {}, true);
    // Made absolute, so the printed paths are absolute even when a relative folder is given.
    g_pasta = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(g_pasta);
    app::createInstances();
    FRusuario->show();
    QTimer::singleShot(800, roteiro);
    // A 120 s limit: if a window never closes and the script stalls, std::_Exit ends the process
    // at once with code 3.
    QTimer::singleShot(120000, [] { std::_Exit(3); });
    return application.exec();
}
