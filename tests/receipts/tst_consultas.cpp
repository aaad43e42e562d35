// The lookup windows driven as a user drives them: the receipt lookup, the
// two client lookups and the issuer lookup, on a real database.
#include "support/dialogs.h"
#include "support/guitest.h"
#include "support/testenv.h"

#include "data/datamodule.h"
#include "receipts/consultarec.h"
#include "receipts/recibo.h"
#include "registers/consultacli.h"
#include "registers/consultacli2.h"
#include "registers/consultaemitente.h"
#include "widgets/buttons.h"
#include "widgets/headerbar.h"
#include "widgets/textbox.h"

#include <QHeaderView>
#include <QStyleOptionViewItem>
#include <QLabel>
#include <QtTest>

using testenv::pressKey;
using testenv::typeText;

namespace {

// The values of one column over every row of the query, in order.
QStringList coluna(db::Query* q, const QString& field) {
    // Returns an empty list when the query is closed. Values are read by row and field index.
    QStringList values;
    if (!q->isOpen()) return values;
    const int n = q->recordCount();
    const int c = q->fieldIndex(field);
    for (int i = 0; i < n; ++i) values << q->valueAt(i, c).toString();
    return values;
}

// What the grid lists in one of its columns, read as the user scrolls down.
QStringList grade(widgets::DBGrid* grid, int column) {
    // The model loads rows in batches. It is fetched until it can fetch no more, so rowCount
    // covers every row.
    QAbstractItemModel* m = grid->model();
    while (m->canFetchMore({})) m->fetchMore({});
    QStringList values;
    for (int i = 0; i < m->rowCount(); ++i) values << m->index(i, column).data().toString();
    return values;
}

// visualRect is in viewport coordinates, so the double click lands in the centre of the row's
// first cell.
void duploClique(widgets::LookupForm* w, int row) {
    QAbstractItemView* grid = w->DBGrid1;
    const QRect r = grid->visualRect(grid->model()->index(row, 0));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, r.center());
}

enum class Fechar { DuploClique, DuploCliqueNoTitulo, Esc, BTfechar };

// row is the row that should be current when the lookup closes.
void fechar(widgets::LookupForm* w, Fechar como, int row) {
    switch (como) {
    case Fechar::DuploClique: duploClique(w, row); break;
    case Fechar::DuploCliqueNoTitulo: {
        w->DBGrid1->setCurrentIndex(w->DBGrid1->model()->index(row, 0));
        QHeaderView* titles = w->DBGrid1->horizontalHeader();
        // The middle of the first column title, in the header's viewport coordinates.
        const QPoint at(titles->sectionViewportPosition(0) + titles->sectionSize(0) / 2, titles->height() / 2);
        QTest::mouseDClick(titles->viewport(), Qt::LeftButton, {}, at);
        break;
    }
    case Fechar::Esc:
        // The first Down only moves the focus to the grid; each further one moves a row.
        for (int i = 0; i <= row; ++i) pressKey(Qt::Key_Down);
        pressKey(Qt::Key_Escape);
        break;
    case Fechar::BTfechar:
        // The row is made current first, then the close button on the header is clicked.
        w->DBGrid1->setCurrentIndex(w->DBGrid1->model()->index(row, 0));
        QTest::mouseClick(w->header->closeButton(), Qt::LeftButton);
        break;
    }
}

// What a lookup showed while it was open.
struct Visto {
    // Whether the lookup was the active window once shown.
    bool active = false;
    // Whether the search box held the focus once shown.
    bool focused = false;
    QString box;
    // The grid's texts in the chosen column after typing.
    QStringList names;
    // Whether the closing step alone hid the window.
    bool closed = false;
};

// The cells of these columns whose text does not fit the column as the
// grid lays it out; every cell's text is added to `cells`.
QStringList cortadas(widgets::DBGrid* grid, const QList<int>& columns, QStringList* cells) {
    // The delegate's size hint, given the grid's font and HasDisplay, is the width the text needs
    // as drawn. Empty cells are skipped: they are neither measured nor added to cells.
    QStringList cut;
    QAbstractItemModel* model = grid->model();
    for (int row = 0; row < model->rowCount(); ++row)
        for (int column : columns) {
            const QModelIndex index = model->index(row, column);
            if (index.data().toString().isEmpty()) continue;
            QStyleOptionViewItem option;
            option.initFrom(grid);
            option.font = grid->font();
            option.features |= QStyleOptionViewItem::HasDisplay;
            const int needed = grid->itemDelegate()->sizeHint(option, index).width();
            *cells << index.data().toString();
            // Each entry reads, for example, "999.999,99 needs 80 px, the column has 70".
            if (needed > grid->columnWidth(column))
                cut << QStringLiteral("%1 needs %2 px, the column has %3").arg(index.data().toString()).arg(needed).arg(grid->columnWidth(column));
        }
    return cut;
}

}  // namespace

// Lets Fechar be a column of the data tables.
Q_DECLARE_METATYPE(Fechar)

class TestConsultas : public QObject {
    Q_OBJECT
    std::unique_ptr<testenv::Sandbox> sandbox;
    // Created in initTestCase only after the test rows are inserted.
    std::unique_ptr<testenv::Program> program;

    QString db() const { return sandbox->databasePath(); }

    // Shows the lookup modally, types the text into its search box, notes
    // what it lists by the column, then closes it by the given way.
    Visto consultar(widgets::LookupForm* w, const QString& typed, int column, Fechar como, int row) {
        // Any other modal window that appears is closed at once. If the closing step left the
        // lookup open, it is closed here, so showModal returns either way.
        Visto v;
        testenv::ModalScript script([&](QWidget* m) {
            if (m != w) {
                m->close();
                return;
            }
            v.active = QApplication::activeWindow() == w;
            v.focused = QApplication::focusWidget() == w->EDlocalizar;
            typeText(typed);
            v.box = w->EDlocalizar->text();
            v.names = grade(w->DBGrid1, column);
            fechar(w, como, row);
            v.closed = !w->isVisible();
            if (!v.closed) w->close();
        });
        w->showModal();
        return v;
    }

private slots:
    void initTestCase() {
        sandbox = std::make_unique<testenv::Sandbox>();
        sandbox->createDatabase();
        // Client 6 has no name. Quotes are doubled inside the SQL literals, so "D''ÁVILA" is
        // stored as D'ÁVILA.
        const QStringList clientes{
            "(1, 'SILVA JOSE', 'FÍSICA', '11111111111', '22222222000122')",
            "(2, 'SIMONE', 'JURÍDICA', '33333333333', '44444444000144')",
            "(3, 'D''ÁVILA COMÉRCIO', 'FÍSICA', '55555555555', NULL)",
            "(4, 'DAVI', 'JURÍDICA', NULL, '66666666000166')",
            "(5, 'MARIA', 'FÍSICA', '77777777777', NULL)",
            "(6, NULL, 'FÍSICA', NULL, NULL)",
            "(7, 'SAMUEL', 'FÍSICA', '88888888888', NULL)",
        };
        for (const QString& c : clientes)
            testenv::execute(db(), "INSERT INTO CLIENTES (ID_CLIENTE, CLIENTE, CLASSIFICACAO, CPF, CNPJ) VALUES " + c);
        // Receipt 4 has neither issuer nor client.
        const QStringList recibos{
            "(1, 'MARIA', 'PADARIA', 'PAGAMENTO', 10.50)",
            "(2, 'JOSE', 'MANOEL', 'RECEBIMENTO', 20)",
            "(3, 'PEDRO', 'PADARIA', 'RECEBIMENTO', 30)",
            "(4, NULL, NULL, 'RECEBIMENTO', 40)",
            "(5, 'MARCOS', 'PADARIA', 'PAGAMENTO', 50)",
        };
        for (const QString& r : recibos)
            testenv::execute(db(), "INSERT INTO RECIBOS (ID_RECIBO, EMITENTE, CLIENTE, TIPO, VALOR) VALUES " + r);
        testenv::execute(db(), "INSERT INTO EMITENTE (ID_EMITENTE, EMITENTE, CPFCNPJ, CIDADE) VALUES (1, 'PADARIA', '1', 'SÃO PAULO')");
        testenv::execute(db(), "INSERT INTO EMITENTE (ID_EMITENTE, EMITENTE, CPFCNPJ, CIDADE) VALUES (2, 'D''ÁVILA LTDA', '2', 'SANTOS')");
        testenv::execute(db(), "INSERT INTO EMITENTE (ID_EMITENTE, EMITENTE, CPFCNPJ, CIDADE) VALUES (3, 'DAVI ME', '3', 'SANTOS')");
        program = std::make_unique<testenv::Program>();
        // The lookups open over the receipt editor, which opens the shared queries.
        QVERIFY(testenv::showActive(FRrecibo));
    }

    void cleanupTestCase() {
        // A receipt left in editing is cancelled before the editor is hidden.
        if (Datamodule1->Recibos->isEditing()) Datamodule1->Recibos->cancel();
        FRrecibo->hide();
        program.reset();
    }

    // ids are column 1 of the grid. chosen is the current ID_RECIBO afterwards, where -1 means the
    // query is empty. legenda is the Lrecebi text expected after a double click.
    void consultaDeRecibos_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<Fechar>("como");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QString>("legenda");
        // Receipt 4, with empty names, is never listed.
        QTest::newRow("all, oldest first") << "" << "" << QStringList{"1", "2", "3", "5"} << Fechar::DuploClique << 0 << 1 << "Paquei à";
        // "ma" matches MARIA, MANOEL and MARCOS, giving 1, 2 and 5. Row 1 is receipt 2, a
        // RECEBIMENTO, so the label reads "Recebi de".
        QTest::newRow("ma narrows, capitals") << "ma" << "MA" << QStringList{"1", "2", "5"} << Fechar::DuploClique << 1 << 2 << "Recebi de";
        // PADARIA appears only as the client, yet it matches receipts 1, 3 and 5.
        QTest::newRow("party or issuer") << "PA" << "PA" << QStringList{"1", "3", "5"} << Fechar::DuploClique << 2 << 5 << "Paquei à";
        QTest::newRow("mar") << "MAR" << "MAR" << QStringList{"1", "5"} << Fechar::DuploClique << 1 << 5 << "Paquei à";
        // Esc on row 1 of {1, 3, 5} leaves receipt 3 current.
        QTest::newRow("esc keeps the current row") << "P" << "P" << QStringList{"1", "3", "5"} << Fechar::Esc << 1 << 3 << "";
        QTest::newRow("no match") << "XYZ" << "XYZ" << QStringList{} << Fechar::BTfechar << 0 << -1 << "";
    }

    void consultaDeRecibos() {
        QFETCH(QString, typed);
        QFETCH(QString, box);
        QFETCH(QStringList, ids);
        QFETCH(Fechar, como);
        QFETCH(int, row);
        QFETCH(int, chosen);
        QFETCH(QString, legenda);
        testenv::ErrorBoxCatcher errors;
        // The label is reset so that text left by an earlier row cannot pass.
        FRrecibo->Lrecebi->setText(QStringLiteral("-"));
        // Text left in the box must be gone once the lookup opens.
        FRconsultarec->EDlocalizar->setText(QStringLiteral("OLD"));  // the last search is forgotten
        const Visto v = consultar(FRconsultarec, typed, 1, como, row);
        QVERIFY(v.active);
        QVERIFY(v.focused);
        QCOMPARE(v.box, box);
        QCOMPARE(v.names, ids);
        QVERIFY(v.closed);
        QCOMPARE(FRconsultarec->localizar(), box);
        db::Query* r = Datamodule1->Recibos;
        if (chosen > 0) QCOMPARE(r->fieldByName("ID_RECIBO").asInteger(), chosen);
        else if (chosen < 0) QVERIFY(r->isEmpty());
        if (!legenda.isEmpty()) QCOMPARE(FRrecibo->Lrecebi->text(), legenda);
        else QCOMPARE(FRrecibo->Lrecebi->text(), QStringLiteral("-"));  // only a double click sets it
        // The receipt lookup leaves the shared client query as it was.
        QCOMPARE(Datamodule1->Clientes->sql(), QStringList({"SELECT * FROM CLIENTES", "ORDER BY CLIENTE"}));
        QCOMPARE(errors.texts(), QStringList());
    }

    void consultaDeClientes_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<Fechar>("como");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("chosen");  // ID_CLIENTE current afterwards; 0: the first in name order
        const QStringList todos{"D'ÁVILA COMÉRCIO", "DAVI", "MARIA", "SAMUEL", "SILVA JOSE", "SIMONE"};
        // Client 6, with no name, is not listed. Row 2 of the list is MARIA, id 5.
        QTest::newRow("all named, by name") << "" << todos << Fechar::DuploClique << 2 << 5;
        QTest::newRow("si, double click") << "SI" << QStringList{"SILVA JOSE", "SIMONE"} << Fechar::DuploClique << 1 << 2;
        QTest::newRow("lower case si") << "si" << QStringList{"SILVA JOSE", "SIMONE"} << Fechar::DuploClique << 0 << 1;
        // Esc after the downs leaves row 1, SILVA JOSE, id 1, current.
        QTest::newRow("esc after down keys") << "S" << QStringList{"SAMUEL", "SILVA JOSE", "SIMONE"} << Fechar::Esc << 1 << 1;
        QTest::newRow("close picture") << "MA" << QStringList{"MARIA"} << Fechar::BTfechar << 0 << 5;
        QTest::newRow("double click on the title row") << "SI" << QStringList{"SILVA JOSE", "SIMONE"} << Fechar::DuploCliqueNoTitulo << 1 << 2;
        QTest::newRow("apostrophe") << "D'Á" << QStringList{"D'ÁVILA COMÉRCIO"} << Fechar::DuploClique << 0 << 3;
        QTest::newRow("apostrophe only") << "D'" << QStringList{"D'ÁVILA COMÉRCIO"} << Fechar::Esc << 0 << 3;
        // "_" stands for one character: S_M gives SAMUEL and SIMONE.
        QTest::newRow("underscore wildcard") << "S_M" << QStringList{"SAMUEL", "SIMONE"} << Fechar::DuploClique << 1 << 2;
        QTest::newRow("percent wildcard") << "%VILA" << QStringList{"D'ÁVILA COMÉRCIO"} << Fechar::DuploClique << 0 << 3;
        QTest::newRow("percent inside") << "SI%E" << QStringList{"SILVA JOSE", "SIMONE"} << Fechar::DuploClique << 1 << 2;
        // "%" lists every named client. Row 3 is SAMUEL, id 7.
        QTest::newRow("percent alone") << "%" << todos << Fechar::Esc << 3 << 7;
        // The expected id is asked of the database with the same ORDER BY, so where the unnamed
        // client sorts is the database's own ordering.
        QTest::newRow("no match: first by name") << "ZZ" << QStringList{} << Fechar::Esc << 0 << 0;
    }

    void consultaDeClientes() {
        QFETCH(QString, typed);
        QFETCH(QStringList, names);
        QFETCH(Fechar, como);
        QFETCH(int, row);
        QFETCH(int, chosen);
        testenv::ErrorBoxCatcher errors;
        FRconsultacli->EDlocalizar->setText(QStringLiteral("OLD"));
        const Visto v = consultar(FRconsultacli, typed, 0, como, row);
        QVERIFY(v.active);
        QVERIFY(v.focused);
        // The box shows what was typed, in capitals.
        QCOMPARE(v.box, typed.toUpper());
        QCOMPARE(v.names, names);
        QVERIFY(v.closed);
        db::Query* c = Datamodule1->Clientes;
        QCOMPARE(c->sql(), QStringList({"SELECT * FROM CLIENTES", "ORDER BY CLIENTE"}));
        // All seven clients, unnamed one included: the search does not narrow this query.
        QCOMPARE(c->recordCount(), 7);
        const int expected = chosen ? chosen : testenv::queryValue(db(), "SELECT FIRST 1 ID_CLIENTE FROM CLIENTES ORDER BY CLIENTE").toInt();
        QCOMPARE(c->fieldByName("ID_CLIENTE").asInteger(), expected);
        QCOMPARE(errors.texts(), QStringList());
    }

    // A FÍSICA client gives the receipt its CPF, a JURÍDICA one its CNPJ.
    void selecaoParaORecibo_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("cpfcnpj");
        QTest::newRow("FÍSICA takes the CPF") << "SIL" << "SILVA JOSE" << "11111111111";
        QTest::newRow("JURÍDICA takes the CNPJ, even with a CPF") << "SIM" << "SIMONE" << "44444444000144";
        QTest::newRow("apostrophe") << "D'Á" << "D'ÁVILA COMÉRCIO" << "55555555555";
        QTest::newRow("JURÍDICA without CPF") << "DAV" << "DAVI" << "66666666000166";
    }

    void selecaoParaORecibo() {
        QFETCH(QString, typed);
        QFETCH(QString, nome);
        QFETCH(QString, cpfcnpj);
        testenv::ErrorBoxCatcher errors;
        db::Query* r = Datamodule1->Recibos;
        // Reopened newest first, so the current receipt is 5, whose stored EMITENTE is MARCOS.
        r->close();
        r->setSql({"SELECT * FROM RECIBOS", "ORDER BY ID_RECIBO DESC"});
        r->open();
        QCOMPARE(r->state(), db::Query::State::Browse);
        const qint64 id = r->fieldByName("ID_RECIBO").asInteger();
        const Visto v = consultar(FRconsultacli2, typed, 0, Fechar::DuploClique, 0);
        QVERIFY(v.focused);
        QCOMPARE(v.names.value(0), nome);
        // Choosing a client puts the receipt in Edit state, still on the same record.
        QCOMPARE(r->state(), db::Query::State::Edit);
        QCOMPARE(r->fieldByName("ID_RECIBO").asInteger(), id);
        QCOMPARE(r->fieldByName("EMITENTE").asString(), nome);
        QCOMPARE(r->fieldByName("CPFCNPJEMITENTE").asString(), cpfcnpj);
        // Not posted: the stored receipt is unchanged until the editor saves it.
        QCOMPARE(testenv::queryValue(db(), QStringLiteral("SELECT EMITENTE FROM RECIBOS WHERE ID_RECIBO = %1").arg(id)), QStringLiteral("MARCOS"));
        // The edit is cancelled so the next row starts from Browse.
        r->cancel();
        db::Query* c = Datamodule1->Clientes;
        QCOMPARE(c->sql(), QStringList({"SELECT * FROM CLIENTES", "ORDER BY CLIENTE"}));
        QCOMPARE(c->fieldByName("CLIENTE").asString(), nome);
        QCOMPARE(errors.texts(), QStringList());
    }

    // The search box with the focus is painted in its window's focus colour
    // (a grey border too in the two picking lookups); without the focus it is white.
    void focoNaCaixaDePesquisa_data() {
        QTest::addColumn<QString>("janela");
        QTest::addColumn<QColor>("fundo");
        QTest::addColumn<QColor>("borda");  // invalid: the border is not checked
        // This background colour, as RGB.
        const QColor azulClaro(240, 251, 255);  // Windows colour value 16776176
        QTest::newRow("seleção para o recibo") << "FRconsultacli2" << azulClaro << QColor(Qt::gray);
        QTest::newRow("seleção de emitente") << "FRconsultaemitente" << azulClaro << QColor(Qt::gray);
        QTest::newRow("consulta de clientes") << "FRconsultacli" << QColor(192, 192, 192) << QColor();
        QTest::newRow("consulta de recibos") << "FRconsultarec" << QColor(192, 192, 192) << QColor();
    }

    void focoNaCaixaDePesquisa() {
        QFETCH(QString, janela);
        QFETCH(QColor, fundo);
        QFETCH(QColor, borda);
        widgets::LookupForm* w = nullptr;
        // The window is found by object name among the top-level widgets.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == janela) w = qobject_cast<widgets::LookupForm*>(top);
        QVERIFY(w);
        QImage comFoco, semFoco;
        bool focused = false;
        testenv::ModalScript script([&](QWidget* m) {
            if (m == w) {
                focused = QApplication::focusWidget() == w->EDlocalizar;
                comFoco = w->EDlocalizar->grab().toImage();
                // Down moves the focus from the box to the grid, so the second grab is of the box
                // without the focus.
                pressKey(Qt::Key_Down);
                semFoco = w->EDlocalizar->grab().toImage();
            }
            m->close();
        });
        w->showModal();
        QVERIFY(focused);
        // A point three quarters along the box at mid height, away from the left edge, where the
        // border is checked.
        const QPoint meio(comFoco.width() * 3 / 4, comFoco.height() / 2);
        QCOMPARE(comFoco.pixelColor(meio), fundo);
        if (borda.isValid())
            QCOMPARE(comFoco.pixelColor(0, comFoco.height() / 2), borda);
        QCOMPARE(semFoco.pixelColor(meio), QColor(Qt::white));
    }

    void consultaDeEmitentes_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<Fechar>("como");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("d narrows") << "D" << QStringList{"D'ÁVILA LTDA", "DAVI ME"} << Fechar::DuploClique << "D'ÁVILA LTDA";
        QTest::newRow("apostrophe") << "D'" << QStringList{"D'ÁVILA LTDA"} << Fechar::Esc << "D'ÁVILA LTDA";
        // "_A" matches names whose second letter is A: PADARIA and DAVI ME.
        QTest::newRow("underscore") << "_A" << QStringList{"PADARIA", "DAVI ME"} << Fechar::BTfechar << "PADARIA";
    }

    void consultaDeEmitentes() {
        QFETCH(QString, typed);
        QFETCH(QStringList, names);
        QFETCH(Fechar, como);
        QFETCH(QString, chosen);
        testenv::ErrorBoxCatcher errors;
        const Visto v = consultar(FRconsultaemitente, typed, 0, como, 0);
        QVERIFY(v.focused);
        // The order of the names is not checked, only how many there are and which.
        QCOMPARE(v.names.size(), names.size());
        for (const QString& n : names) QVERIFY2(v.names.contains(n), qPrintable(n));
        // No close step: the issuer list stays as the search left it.
        db::Query* e = Datamodule1->Emitente;
        // The first line of the issuer query's SQL, as the search left it.
        QCOMPARE(e->sql().value(0), QStringLiteral("SELECT * FROM EMITENTE WHERE"));
        QCOMPARE(coluna(e, "EMITENTE").size(), names.size());
        QCOMPARE(e->fieldByName("EMITENTE").asString(), v.names.value(0));
        // chosen is checked only when a single name is listed.
        QVERIFY(v.names.value(0) == chosen || names.size() > 1);
        QCOMPARE(errors.texts(), QStringList());
    }

    // A column of dates or amounts shows its widest value whole ("10/12/2025",
    // "999.999,99"): every cell's text fits its column as the grid lays it out.
    void colunasDeDatasEValoresInteiras() {
        // Receipt 6 carries the widest amount and a date. It is deleted at the end, so the other
        // tests see the original five receipts.
        testenv::execute(db(), "INSERT INTO RECIBOS (ID_RECIBO, EMITENTE, CLIENTE, TIPO, VALOR, DATA) "
                               "VALUES (6, 'ZECA', 'PADARIA', 'RECEBIMENTO', 999999.99, '2025-12-10')");
        QStringList cells, cut;
        testenv::ModalScript script([&](QWidget* m) {
            // Columns 2 and 4 hold the date and the amount.
            if (m == FRconsultarec) cut = cortadas(FRconsultarec->DBGrid1, {2, 4}, &cells);  // "Emissão", "Valor do Recibo"
            m->close();
        });
        FRconsultarec->showModal();
        // Dates are shown as dd/MM/yyyy, and amounts with a dot for thousands and a comma for
        // decimals.
        QVERIFY2(cells.contains("10/12/2025") && cells.contains("999.999,99"), qPrintable(cells.join(' ')));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
        testenv::execute(db(), "DELETE FROM RECIBOS WHERE ID_RECIBO = 6");
    }

    // The issuer lookup shows a name as long as the column takes whole, and
    // its city.
    void nomesDeEmitentesInteiros() {
        const QString longo = QStringLiteral("COMÉRCIO E REPRESENTAÇÕES SÃO JOÃO BATISTA LTDA ME");
        // 50 characters.
        QCOMPARE(longo.size(), 50);
        testenv::execute(db(), QStringLiteral("INSERT INTO EMITENTE (ID_EMITENTE, EMITENTE, CPFCNPJ, CIDADE) "
                                              "VALUES (4, '%1', '4', 'SÃO JOSÉ DOS CAMPOS')").arg(longo));
        QStringList cells, cut;
        testenv::ModalScript script([&](QWidget* m) {
            // Columns 0 and 2: the name and the city.
            if (m == FRconsultaemitente) cut = cortadas(FRconsultaemitente->DBGrid1, {0, 2}, &cells);
            m->close();
        });
        FRconsultaemitente->showModal();
        QVERIFY2(cells.contains(longo) && cells.contains(QStringLiteral("SÃO JOSÉ DOS CAMPOS")), qPrintable(cells.join('\n')));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
        testenv::execute(db(), "DELETE FROM EMITENTE WHERE ID_EMITENTE = 4");
    }
};

// Test main that needs a GUI, unlike the process tests' main.
PRAVOLIN_GUI_TEST_MAIN(TestConsultas)
#include "tst_consultas.moc"
