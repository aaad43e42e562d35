// How values travel between the program and the database: money as whole
// cents, texts in Windows-1252 and cut to their column, pictures as bytes,
// dates and other values as named parameters.
#include "outraconexao.h"
#include "support/testenv.h"

#include "data/datamodule.h"
#include "db/error.h"
#include "db/money.h"
#include "db/namedparams.h"
#include "db/text1252.h"
#include "platform/userlocale.h"
#include "support/testmain.h"

#include <QRandomGenerator>
#include <QTemporaryFile>
#include <QStringDecoder>
#include <QtTest>

#include <limits>
#include <memory>

namespace {

// Tests pass this locale explicitly to parse and format, so their expected texts do not depend on
// the locale the program applies; a test that omits it relies on `applyUserLocale` in
// `initTestCase` formatting the same way.
const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);

}  // namespace

// Runs against one sandbox database created once per run. Each test gets a fresh `Datamodule1` and
// empty RECIBOS and EMITENTE tables through `init` and `cleanup`.
class TestValores : public QObject {
    Q_OBJECT
    std::unique_ptr<testenv::Sandbox> sandbox;

    QString banco() const { return sandbox->databasePath(); }
    // Reads the first value a statement returns, through a connection apart from `Datamodule1`.
    // Each check therefore sees only what was actually committed, not what the data module holds
    // in memory.
    QString valor(const QString& sql) const { return testenv::queryValue(banco(), sql); }

    // Recibos on its newest row, re-queried as a window does.
    db::Query* recibos() {
        // Closing first lets the new SQL take effect, and makes `open` read the table again.
        // Because the order is newest first, the current row after `open` is the most recently
        // saved one.
        db::Query* r = Datamodule1->Recibos;
        r->close();
        r->setSql({"SELECT * FROM RECIBOS", "ORDER BY ID_RECIBO DESC"});
        r->open();
        return r;
    }
    // Saves the row being inserted or edited: edit, post, apply updates, commit retaining.
    void salvar(db::Query* q) {
        // The order matters: `post` ends the insert or edit, and `applyUpdates` sends the cached
        // change to the server. Only the commit makes it visible to the separate connection behind
        // `valor()`. `commitRetaining` keeps the transaction context, so the data module's open
        // queries stay usable after the save.
        q->edit();
        q->post();
        q->applyUpdates();
        Datamodule1->Tra->commitRetaining();
    }
    // A new data module on a new connection, as at the next start of the program.
    void reiniciar() {
        // Every `db::Query` pointer taken from the old module dangles after this. That is why
        // callers fetch `recibos()` or `Datamodule1->Emitente` again right after `reiniciar()`.
        delete Datamodule1;
        Datamodule1 = new TDatamodule1;
    }

private slots:
    void initTestCase() {
        // Applied before any data module exists, so `Money::format()` without a locale and typed
        // dates use the program's own locale throughout the run.
        platform::applyUserLocale();
        sandbox = std::make_unique<testenv::Sandbox>();
        sandbox->createDatabase();
    }

    void init() {
        // Empties the tables through a separate connection before the module opens. Rows from an
        // earlier test therefore neither show up as the "newest" row nor collide with the fixed
        // IDs inserted in `periodParameters`.
        executarEConfirmar(banco(), {"DELETE FROM RECIBOS", "DELETE FROM EMITENTE"});
        Datamodule1 = new TDatamodule1;
    }

    void cleanup() {
        // Also runs after a test fails or returns early. That includes a test that leaves a row in
        // insert state, so no module or pending row carries over.
        delete Datamodule1;
        Datamodule1 = nullptr;
    }

    // ------------------------------------------------------------ money

    void moneyParse_data() {
        // `digitado` is the text as typed, `aceito` whether `parse` returns a value, and
        // `centavos` the expected amount. `centavos` is only checked when the text is accepted.
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<bool>("aceito");
        QTest::addColumn<qint64>("centavos");
        QTest::newRow("groups and comma") << "1.234,50" << true << qint64(123450);
        QTest::newRow("one decimal") << "1234,5" << true << qint64(123450);
        QTest::newRow("one cent") << "0,01" << true << qint64(1);
        QTest::newRow("whole number") << "150" << true << qint64(15000);
        QTest::newRow("negative") << "-1.234,56" << true << qint64(-123456);
        QTest::newRow("negative cent") << "-0,01" << true << qint64(-1);
        QTest::newRow("blanks around") << "  12,30  " << true << qint64(1230);
        // The same digits as the next row but one read differently. "1234.50" has two digits after
        // the dot, giving 123450 cents. "1.234" gives one thousand, 123400 cents.
        QTest::newRow("dot as decimal point") << "1234.50" << true << qint64(123450);
        QTest::newRow("dot as group") << "1.234" << true << qint64(123400);
        QTest::newRow("several groups") << "1.234.567" << true << qint64(123456700);
        // The largest accepted amount has 16 whole digits plus 2 decimals. That is eighteen nines
        // in cents, 999999999999999999, still below the qint64 maximum of about 9.22e18.
        QTest::newRow("largest amount") << "9.999.999.999.999.999,99" << true << qint64(999999999999999999);
        QTest::newRow("largest amount, no groups") << "9999999999999999,99" << true << qint64(999999999999999999);
        // Seventeen whole digits would need 19 digits of cents, one more than the 18 the largest
        // accepted amount has, so parse gives no value.
        QTest::newRow("seventeen digits") << "99999999999999999" << false << qint64(0);
        QTest::newRow("three decimals") << "1,234" << false << qint64(0);
        QTest::newRow("letters") << "12,3a" << false << qint64(0);
        QTest::newRow("two commas") << "1,2,3" << false << qint64(0);
        QTest::newRow("groups of one digit") << "1.2.3,00" << false << qint64(0);
        // Each group after the first must have exactly three digits: "56" breaks that. "1.2.3,00"
        // fails for the same reason, and "1234.567,00" fails because the first group is longer
        // than three digits.
        QTest::newRow("last group short") << "1.234.56" << false << qint64(0);
        QTest::newRow("first group long") << "1234.567,00" << false << qint64(0);
        QTest::newRow("empty") << "" << false << qint64(0);
        // A sign with no digits is refused like the empty string, so "-" never turns into zero.
        QTest::newRow("only a sign") << "-" << false << qint64(0);
    }

    void moneyParse() {
        QFETCH(QString, digitado);
        QFETCH(bool, aceito);
        QFETCH(qint64, centavos);
        const std::optional<db::Money> m = db::Money::parse(digitado, brasil);
        QCOMPARE(m.has_value(), aceito);
        if (aceito) QCOMPARE(m->cents(), centavos);
    }

    void moneyFormat_data() {
        QTest::addColumn<qint64>("centavos");
        // `brasil` is the text for Brazilian Portuguese and `simples` is the plain form: no
        // grouping, a dot before the cents.
        QTest::addColumn<QString>("brasil");
        QTest::addColumn<QString>("simples");
        QTest::newRow("zero") << qint64(0) << "0,00" << "0.00";
        QTest::newRow("one cent") << qint64(1) << "0,01" << "0.01";
        QTest::newRow("hundreds") << qint64(99999) << "999,99" << "999.99";
        QTest::newRow("thousands") << qint64(123450) << "1.234,50" << "1234.50";
        QTest::newRow("millions") << qint64(100000000) << "1.000.000,00" << "1000000.00";
        QTest::newRow("negative") << qint64(-123456) << "-1.234,56" << "-1234.56";
        QTest::newRow("negative cents") << qint64(-5) << "-0,05" << "-0.05";
        // Formatting the largest amount puts a dot every three whole digits: 9999999999999999
        // becomes 9.999.999.999.999.999, followed by ",99".
        QTest::newRow("largest amount") << qint64(999999999999999999) << "9.999.999.999.999.999,99" << "9999999999999999.99";
    }

    void moneyFormat() {
        QFETCH(qint64, centavos);
        QFETCH(QString, brasil);
        QFETCH(QString, simples);
        const db::Money m = db::Money::fromCents(centavos);
        // The fetched `brasil` string shadows the namespace constant, so `::brasil` is needed to
        // reach the `QLocale`.
        QCOMPARE(m.format(::brasil), brasil);
        // Passes only while the locale applied in `initTestCase` formats amounts the same way as
        // Brazilian Portuguese.
        QCOMPARE(m.format(), brasil);  // the program's locale
        QCOMPARE(m.toPlainString(), simples);
        // Format and parse are checked as a round trip in both forms. The plain form parsed with
        // `QLocale::c()` must give back the same cents, e.g. "-0.05" gives -5.
        QCOMPARE(db::Money::parse(brasil, ::brasil), std::optional<db::Money>(m));
        QCOMPARE(db::Money::parse(simples, QLocale::c()), std::optional<db::Money>(m));
    }

    void moneyScale_data() {
        QTest::addColumn<qint64>("escalado");
        QTest::addColumn<int>("escala");
        QTest::addColumn<qint64>("centavos");
        QTest::newRow("cents") << qint64(12345) << 2 << qint64(12345);
        QTest::newRow("whole") << qint64(12) << 0 << qint64(1200);
        // 12345 at scale 3 is 12.345. The third decimal is exactly half, so it rounds up to 1235
        // cents.
        QTest::newRow("half rounds up") << qint64(12345) << 3 << qint64(1235);
        QTest::newRow("below half rounds down") << qint64(12344) << 3 << qint64(1234);
        // -12.345 becomes -1235, not -1234: halves round away from zero on both sides.
        QTest::newRow("negative half rounds away from zero") << qint64(-12345) << 3 << qint64(-1235);
        // At scale 4, -99995000 is -9999.5000, i.e. -999950 cents. The `toScaled(4)` check below
        // multiplies back by 100 to recover the input exactly.
        QTest::newRow("four places") << qint64(-99995000) << 4 << qint64(-999950);
    }

    void moneyScale() {
        QFETCH(qint64, escalado);
        QFETCH(int, escala);
        QFETCH(qint64, centavos);
        QCOMPARE(db::Money::fromScaled(escalado, escala).cents(), centavos);
        // Scale 2 is the cents value itself, and each extra place multiplies by ten. So
        // `toScaled(4)` of 1235 is 123500.
        QCOMPARE(db::Money::fromCents(centavos).toScaled(2), centavos);
        QCOMPARE(db::Money::fromCents(centavos).toScaled(4), centavos * 100);
    }

    void moneyIsStoredExactly_data() {
        QTest::addColumn<qint64>("centavos");
        QTest::addColumn<QString>("digitado");  // the same amount as typed in a box
        QTest::addColumn<QString>("gravado");   // as the server shows it
        QTest::newRow("thousands") << qint64(123450) << "1.234,50" << "1234.50";
        QTest::newRow("one cent") << qint64(1) << "0,01" << "0.01";
        QTest::newRow("zero") << qint64(0) << "0,00" << "0.00";
        QTest::newRow("negative") << qint64(-987654) << "-9.876,54" << "-9876.54";
        QTest::newRow("largest amount") << qint64(999999999999999999) << "9.999.999.999.999.999,99" << "9999999999999999.99";
        // 9007199254740993.99 has more significant digits than a double holds exactly (2^53 is
        // 9007199254740992). Only an exact integer path keeps the final cents.
        QTest::newRow("beyond a double's precision") << qint64(900719925474099399) << "9.007.199.254.740.993,99" << "9007199254740993.99";
    }

    void moneyIsStoredExactly() {
        QFETCH(qint64, centavos);
        QFETCH(QString, digitado);
        QFETCH(QString, gravado);
        const db::Money m = db::Money::fromCents(centavos);

        db::Query* r = recibos();
        // Two rows hold the same amount: one set through `setAsMoney`, the other through the text
        // a user would type. Both must reach the server identically.
        r->insert();
        r->fieldByName("VALOR").setAsMoney(m);
        // Reading back before saving proves the field holds the value unchanged while the row is
        // still only in memory.
        QCOMPARE(r->fieldByName("VALOR").asMoney(), m);
        salvar(r);
        const qint64 porValor = r->fieldByName("ID_RECIBO").asInteger();
        r->insert();
        r->fieldByName("VALOR").setAsString(digitado);
        salvar(r);
        const qint64 porTexto = r->fieldByName("ID_RECIBO").asInteger();

        for (qint64 id : {porValor, porTexto}) {
            // The CAST shows the stored NUMERIC as text. The equality count compares it to an
            // exact numeric literal, which catches any off-by-one-cent storage.
            QCOMPARE(valor(QStringLiteral("SELECT CAST(VALOR AS VARCHAR(30)) FROM RECIBOS WHERE ID_RECIBO = %1").arg(id)), gravado);
            QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM RECIBOS WHERE ID_RECIBO = %1 AND VALOR = %2").arg(id).arg(gravado)),
                     QStringLiteral("1"));
        }
        reiniciar();
        // After the restart the newest-first order yields `porTexto` and then `porValor`. The loop
        // checks both, reading the amount both as Money and as the text shown in a box.
        r = recibos();
        for (int i = 0; i < 2; ++i, r->next()) {
            QCOMPARE(r->fieldByName("VALOR").asMoney(), m);
            QCOMPARE(r->fieldByName("VALOR").asString(), digitado);
        }

        // Saving a change of another column writes the amount back as it was read.
        QVERIFY(r->locate("ID_RECIBO", porValor));
        r->edit();
        r->fieldByName("OBS").setAsString("OUTRA COLUNA");
        salvar(r);
        // Only OBS was changed, yet the whole row is written. The amount that goes back must be
        // the one read, with no rounding on the way out.
        QCOMPARE(valor(QStringLiteral("SELECT CAST(VALOR AS VARCHAR(30)) FROM RECIBOS WHERE ID_RECIBO = %1").arg(porValor)), gravado);
        // Locating by a Money wrapped in a QVariant must find the row. This shows a locate
        // compares amounts by value.
        QVERIFY(r->locate("VALOR", QVariant::fromValue(m)));
    }

    // ------------------------------------------------------------ texts

    void textsAreCutToTheirColumn_data() {
        QTest::addColumn<QString>("tabela");
        QTest::addColumn<QString>("coluna");
        QTest::addColumn<int>("tamanho");
        // Each row gives a text column and its declared length. The test checks that the field
        // reports this size and that longer input is cut to it.
        QTest::newRow("RECIBOS.EMITENTE") << "RECIBOS" << "EMITENTE" << 50;
        QTest::newRow("RECIBOS.REFERENTE") << "RECIBOS" << "REFERENTE" << 78;
        QTest::newRow("RECIBOS.VALOREXTENSO") << "RECIBOS" << "VALOREXTENSO" << 200;
        QTest::newRow("EMITENTE.CPFCNPJ") << "EMITENTE" << "CPFCNPJ" << 20;
        QTest::newRow("EMITENTE.OBS") << "EMITENTE" << "OBS" << 100;
    }

    void textsAreCutToTheirColumn() {
        QFETCH(QString, tabela);
        QFETCH(QString, coluna);
        QFETCH(int, tamanho);
        // Accented letters, so that characters and not bytes are counted.
        QString texto;
        // Units of "ÁÉÍÓÚ" plus a digit, six characters each, are added until the text is at least
        // ten longer than the column. For a size of 50 that takes ten units, 60 characters.
        for (int i = 0; texto.size() < tamanho + 10; ++i) texto += QStringLiteral("ÁÉÍÓÚ%1").arg(i % 10);

        // RECIBOS goes through `recibos()` so the saved row is the current one; EMITENTE is opened
        // as the data module defines it.
        db::Query* q = tabela == "RECIBOS" ? recibos() : Datamodule1->Emitente;
        q->open();
        QCOMPARE(q->fieldByName(coluna).size(), tamanho);
        q->insert();
        q->fieldByName(coluna).setAsString(texto);
        // The cut happens when the value is assigned, before `post`. What the field shows is
        // already what will be stored.
        QCOMPARE(q->fieldByName(coluna).asString(), texto.left(tamanho));
        salvar(q);
        const QString chave = tabela == "RECIBOS" ? "ID_RECIBO" : "ID_EMITENTE";
        // The key read after `salvar` must be the saved row's. The stored text must equal the
        // first `tamanho` characters exactly.
        QCOMPARE(valor(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = %4").arg(coluna, tabela, chave).arg(q->fieldByName(chave).asInteger())),
                 texto.left(tamanho));
    }

    void windows1252RoundTrip_data() {
        QTest::addColumn<QString>("texto");
        QTest::newRow("Portuguese") << QStringLiteral("AÇÃO É ÓTIMA, ÂNGULO ü €");
        QTest::newRow("small letters") << QStringLiteral("ação é ótima, ângulo à vista, põe");
        // Typographic dashes, quotes, ellipsis and the like live at bytes 0x80–0x9F in
        // Windows-1252. Those are exactly the positions where it differs from Latin-1.
        QTest::newRow("between 0x80 and 0x9F") << QStringLiteral("d'Ávila – “aspas” … ‰ œ Ÿ Š ™ •");
        QTest::newRow("Latin-1 signs") << QStringLiteral("nº 1ª ½ § ° ± ÿ ß");
    }

    void windows1252RoundTrip() {
        QFETCH(QString, texto);
        // The program writes, another program reads.
        db::Query* r = recibos();
        r->insert();
        r->fieldByName("EMITENTE").setAsString(texto);
        salvar(r);
        const qint64 id = r->fieldByName("ID_RECIBO").asInteger();
        // Reading through the separate connection shows the text was stored as the characters
        // themselves, not as some other encoding's bytes.
        QCOMPARE(valor(QStringLiteral("SELECT EMITENTE FROM RECIBOS WHERE ID_RECIBO = %1").arg(id)), texto);
        // The server compares it with the same text sent by another connection, one byte per character.
        QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM RECIBOS WHERE EMITENTE = %1 AND OCTET_LENGTH(EMITENTE) = %2")
                           .arg(literal(texto))
                           .arg(texto.size())),
                 QStringLiteral("1"));

        // Another program writes, the program reads.
        executarEConfirmar(banco(), {QStringLiteral("UPDATE RECIBOS SET CLIENTE = %1 WHERE ID_RECIBO = %2").arg(literal(texto)).arg(id)});
        // The update came from another connection. Only a new module reads it, since the old
        // module's rows were fetched before it.
        reiniciar();
        r = recibos();
        QCOMPARE(r->fieldByName("CLIENTE").asString(), texto);
        QCOMPARE(r->fieldByName("EMITENTE").asString(), texto);
        // `locate` on the text read back must match too, so comparing in memory uses the same
        // decoded text as display.
        QVERIFY(r->locate("CLIENTE", texto));
    }

    void aRefusedCharacterPastTheColumnsLengthIsRefusedToo() {
        // What was typed is refused whole: nothing is cut away silently, and
        // a character outside the basic plane is named whole.
        db::Query* r = recibos();
        r->insert();
        for (const QString& bad : {QStringLiteral("ł"), QStringLiteral("😀")}) {
            // There are 49 letters before the bad character, so "ł" is the 50th, the last that
            // fits the 50-character EMITENTE. The emoji occupies UTF-16 units 50 and 51, so
            // cutting at 50 would split it. Either way the whole value must be refused and the
            // message must name the character intact.
            const QString texto = QString(49, 'A') + bad + QStringLiteral("BBBB");
            try {
                r->fieldByName("EMITENTE").setAsString(texto);
                QFAIL("a text with a character the database cannot store was accepted");
            } catch (const db::Error& e) {
                QVERIFY2(e.message().contains(bad), qPrintable(e.message()));
            }
            // A refused assignment leaves the field as it was before, here empty in the new row.
            // The text is not stored partly.
            QVERIFY(r->fieldByName("EMITENTE").isNull());
        }
        r->cancel();
    }

    void charactersWindows1252CannotHoldAreRefused_data() {
        QTest::addColumn<QString>("caractere");
        QTest::newRow("Polish l") << QStringLiteral("ł");
        QTest::newRow("Greek") << QStringLiteral("Ω");
        QTest::newRow("Chinese") << QStringLiteral("中");
        QTest::newRow("emoji") << QStringLiteral("😀");
        QTest::newRow("check mark") << QStringLiteral("✓");
    }

    void charactersWindows1252CannotHoldAreRefused() {
        QFETCH(QString, caractere);
        const QString texto = QStringLiteral("JOSÉ ") + caractere + QStringLiteral(" SILVA");
        // Returns the offending character as a whole QString. The emoji is two UTF-16 units, so
        // comparing against the full row value shows no half of a surrogate pair is returned.
        QCOMPARE(db::firstUnencodable1252(texto), caractere);
        try {
            db::encode1252(texto);
            QFAIL("encoded a character Windows-1252 lacks");
        } catch (const db::Error& e) {
            QVERIFY2(e.message().contains(caractere), qPrintable(e.message()));
        }

        // In a row being inserted and in a row being edited.
        db::Query* r = recibos();
        r->insert();
        // A known value first, so the test can prove the refused assignment keeps it rather than
        // clearing or cutting it.
        r->fieldByName("EMITENTE").setAsString(QStringLiteral("ANTES"));
        for (db::Query::State estado : {db::Query::State::Insert, db::Query::State::Edit}) {
            try {
                r->fieldByName("EMITENTE").setAsString(texto);
                QFAIL("a text the database cannot store was accepted");
            } catch (const db::Error& e) {
                QVERIFY2(e.message().contains(caractere), qPrintable(e.message()));
            }
            // The first pass runs in Insert state. After `salvar` and `edit` the second pass runs
            // in Edit state, and a refusal must not change the row's state in either case.
            QCOMPARE(r->state(), estado);
            QCOMPARE(r->fieldByName("EMITENTE").asString(), QStringLiteral("ANTES"));
            salvar(r);
            r->edit();
        }
        // The loop ends with an edit open. Cancelling it leaves the stored value from the last
        // `salvar`, which the next check reads from the server.
        r->cancel();
        QCOMPARE(valor(QStringLiteral("SELECT EMITENTE FROM RECIBOS WHERE ID_RECIBO = %1").arg(r->fieldByName("ID_RECIBO").asInteger())),
                 QStringLiteral("ANTES"));

        // Typed into a lookup's search box, it reaches the statement text.
        db::Query* c = Datamodule1->Clientes;
        // The character goes into the statement text itself, not a parameter. The refusal must
        // come before the statement reaches the server, and leave the query closed.
        c->setSql({"SELECT * FROM CLIENTES", "WHERE CLIENTE LIKE '" + texto + "%'"});
        try {
            c->open();
            QFAIL("a statement the database cannot read was sent");
        } catch (const db::Error& e) {
            QVERIFY2(e.message().contains(caractere), qPrintable(e.message()));
        }
        QCOMPARE(c->state(), db::Query::State::Inactive);
    }

    void textsWindows1252HoldsAreAccepted() {
        // Every character of Windows-1252, the control characters aside.
        QString todos;
        for (int b = 0x20; b <= 0xFF; ++b) {
            // Skips DEL and the five bytes in 0x80–0x9F that Windows-1252 leaves unassigned. Every
            // other byte from space to 0xFF is decoded into the text.
            if (b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) continue;
            todos += db::decode1252(QByteArray(1, char(b)));
        }
        QCOMPARE(db::firstUnencodable1252(todos), QString());
        QCOMPARE(db::decode1252(db::encode1252(todos)), todos);
        // Pins two known mappings: "€" is 0x80 and "ç" is 0xE7, one byte each.
        QCOMPARE(db::encode1252(QStringLiteral("€ç")), QByteArray("\x80\xe7"));
    }

    // The table the fetch decodes with reads every byte as the converter does.
    void decodingAgreesWithTheConverter() {
        QByteArray every;
        for (int b = 0; b <= 0xFF; ++b) every += char(b);
        QStringDecoder converter("windows-1252");
        const QString expected = converter.decode(every);
        const QString decoded = db::decode1252(every);
        // One character per byte, for all 256 bytes including the unassigned ones. The loop then
        // checks each position against Qt's converter and names the byte and both code points on a
        // mismatch.
        QCOMPARE(decoded.size(), 256);
        for (int b = 0; b <= 0xFF; ++b)
            QVERIFY2(decoded.at(b) == expected.at(b), qPrintable(QStringLiteral("byte %1: U+%2, expected U+%3")
                                                                      .arg(b, 2, 16).arg(decoded.at(b).unicode(), 4, 16)
                                                                      .arg(expected.at(b).unicode(), 4, 16)));
    }

    // ------------------------------------------------------------ typed values

    void typedTextIntoColumnsOfOtherTypes_data() {
        QTest::addColumn<QString>("coluna");
        QTest::addColumn<QString>("digitado");
        // An empty `lido` marks a refused input. In that case only the exception, the still-empty
        // field and the unchanged Insert state are checked.
        QTest::addColumn<QString>("lido");        // as the program shows it; empty: refused
        QTest::addColumn<QString>("noServidor");  // as the server holds it
        QTest::newRow("date") << "DATA" << "29/02/2024" << "29/02/2024" << "2024-02-29";
        // Day and month without leading zeros are accepted and shown padded: "5/3/2024" reads as
        // 05/03/2024 and is stored as 2024-03-05.
        QTest::newRow("date without zeros") << "DATA" << "5/3/2024" << "05/03/2024" << "2024-03-05";
        QTest::newRow("date in ISO form") << "DATA" << "2024-12-31" << "31/12/2024" << "2024-12-31";
        QTest::newRow("date with two-digit year") << "DATA" << "15/03/24" << "15/03/2024" << "2024-03-15";
        QTest::newRow("no such date") << "DATA" << "30/02/2024" << "" << "";
        QTest::newRow("not a date") << "DATA" << "amanhã" << "" << "";
        QTest::newRow("time") << "HORA" << "23:59:59" << "23:59:59" << "23:59:59.0000";
        // Missing seconds become ":00". The server's text form of a TIME carries four fraction
        // digits, hence "08:05:00.0000".
        QTest::newRow("time without seconds") << "HORA" << "08:05" << "08:05:00" << "08:05:00.0000";
        QTest::newRow("no such time") << "HORA" << "24:30" << "" << "";
        QTest::newRow("amount") << "VALOR" << "1.234,5" << "1.234,50" << "1234.50";
        QTest::newRow("amount with three decimals") << "VALOR" << "1,234" << "" << "";
        // A text that is not a whole number cannot go into the integer key. It is refused instead
        // of being read as 12.
        QTest::newRow("key as text") << "ID_RECIBO" << "12a" << "" << "";
    }

    void typedTextIntoColumnsOfOtherTypes() {
        QFETCH(QString, coluna);
        QFETCH(QString, digitado);
        QFETCH(QString, lido);
        QFETCH(QString, noServidor);
        db::Query* r = recibos();
        r->insert();
        r->fieldByName("EMITENTE").setAsString("DIGITANDO");
        if (lido.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(db::Error, r->fieldByName(coluna).setAsString(digitado));
            QVERIFY(r->fieldByName(coluna).isNull());
            QCOMPARE(r->state(), db::Query::State::Insert);
            return;
        }
        r->fieldByName(coluna).setAsString(digitado);
        // What the field shows right after assignment must already be the normalized form, before
        // the row is saved.
        QCOMPARE(r->fieldByName(coluna).asString(), lido);
        salvar(r);
        const qint64 id = r->fieldByName("ID_RECIBO").asInteger();
        QCOMPARE(valor(QStringLiteral("SELECT CAST(%1 AS VARCHAR(30)) FROM RECIBOS WHERE ID_RECIBO = %2").arg(coluna).arg(id)), noServidor);
        reiniciar();
        // After a restart the value read from the server must show the same as right after typing
        // it.
        QCOMPARE(recibos()->fieldByName(coluna).asString(), lido);
    }

    // ------------------------------------------------------------ numbers and their storage

    // Whole and scaled numbers against the storage of their SQL type, as a
    // column written and as a parameter: the bounds are accepted and kept
    // exactly, one past them is refused with the value in the message, never
    // stored cut or wrapped (65536 would be 0 in 16 bits, 4294967297 would be 1
    // in 32).
    void numbersOutsideTheirStorageAreRefused_data() {
        QTest::addColumn<QString>("coluna");
        QTest::addColumn<QVariant>("numero");
        QTest::addColumn<QString>("guardado");  // as the server holds it; empty: refused
        // Kept as named constants so the BIGINT bounds, and Money at the full qint64 range, can be
        // written without overflow in the table below.
        const qint64 max64 = std::numeric_limits<qint64>::max(), min64 = std::numeric_limits<qint64>::min();
        const struct {
            const char* nome;
            const char* coluna;
            QVariant valor;
            const char* guardado;
        } casos[] = {
            {"SMALLINT máximo", "PEQUENO", qint64(32767), "32767"},
            {"SMALLINT mínimo", "PEQUENO", qint64(-32768), "-32768"},
            {"SMALLINT um acima", "PEQUENO", qint64(32768), ""},
            {"SMALLINT um abaixo", "PEQUENO", qint64(-32769), ""},
            {"SMALLINT 65536", "PEQUENO", qint64(65536), ""},
            {"SMALLINT digitado", "PEQUENO", QStringLiteral("40000"), ""},
            {"INTEGER máximo", "INTEIRO", qint64(2147483647), "2147483647"},
            {"INTEGER mínimo", "INTEIRO", qint64(-2147483648LL), "-2147483648"},
            {"INTEGER um acima", "INTEIRO", qint64(2147483648LL), ""},
            {"INTEGER um abaixo", "INTEIRO", qint64(-2147483649LL), ""},
            {"INTEGER 4294967297", "INTEIRO", qint64(4294967297LL), ""},
            {"INTEGER digitado", "INTEIRO", QStringLiteral("4294967297"), ""},
            {"INTEGER real", "INTEIRO", 3e9, ""},
            {"BIGINT máximo", "GRANDE", max64, "9223372036854775807"},
            {"BIGINT mínimo", "GRANDE", min64, "-9223372036854775808"},
            {"BIGINT digitado um acima", "GRANDE", QStringLiteral("9223372036854775808"), ""},
            {"BIGINT sem sinal um acima", "GRANDE", QVariant(quint64(max64) + 1), ""},
            {"BIGINT real", "GRANDE", 1e19, ""},
            {"NUMERIC(18,2) máximo", "VALOR", QVariant::fromValue(db::Money::fromCents(max64)), "92233720368547758.07"},
            {"NUMERIC(18,2) mínimo", "VALOR", QVariant::fromValue(db::Money::fromCents(min64)), "-92233720368547758.08"},
            {"NUMERIC(18,2) reais demais", "VALOR", qint64(92233720368547759LL), ""},
            {"NUMERIC(18,2) real demais", "VALOR", 1e17, ""},
            {"NUMERIC(18,2) digitado", "VALOR", QStringLiteral("9999999999999999,99"), "9999999999999999.99"},
        };
        // Rows are added from the table so the name, column, value and expected stored text of
        // each case stay side by side.
        for (const auto& c : casos)
            QTest::newRow(c.nome) << QString::fromLatin1(c.coluna) << c.valor << QString::fromLatin1(c.guardado);
    }

    void numbersOutsideTheirStorageAreRefused() {
        QFETCH(QString, coluna);
        QFETCH(QVariant, numero);
        QFETCH(QString, guardado);
        // The local name hides the member function `valor()`. Calls to that function below go
        // through `this->`.
        const QVariant& valor = numero;
        // Recreated for every row, so a value inserted with ID 2 by an earlier row cannot clash or
        // affect the count below. Row 1 has only its key, so its number columns are NULL.
        executarEConfirmar(banco(), {"RECREATE TABLE FAIXAS (ID INTEGER NOT NULL PRIMARY KEY, PEQUENO SMALLINT, "
                                     "INTEIRO INTEGER, GRANDE BIGINT, VALOR NUMERIC(18,2))"});
        executarEConfirmar(banco(), {"INSERT INTO FAIXAS (ID) VALUES (1)"});
        // The refusal message must show the number as the user would see it. Money uses the
        // program's locale format; every other value uses its QVariant text.
        const QString mostrado = valor.userType() == qMetaTypeId<db::Money>() ? valor.value<db::Money>().format() : valor.toString();

        // As a column of a row being written.
        const db::UpdateSql escrita{QStringLiteral("insert into FAIXAS (ID, %1) values (:ID, :%1)").arg(coluna), {}, {}, {}};
        db::Query q;
        q.setDatabase(Datamodule1->Base);
        q.setTransaction(Datamodule1->Tra);
        q.setSql({"SELECT * FROM FAIXAS WHERE ID = 1"});
        q.setUpdateSql(&escrita);
        q.open();
        q.insert();
        // The row being inserted needs its own key, distinct from the selected row 1, so the
        // insert does not collide.
        q.fieldByName("ID").setAsInteger(2);
        if (guardado.isEmpty()) {
            try {
                q.fieldByName(coluna).setValue(valor);
                QFAIL("the value was taken");
            } catch (const db::Error& e) {
                QVERIFY2(e.message().contains(mostrado) && e.message().contains("fora do intervalo"), qPrintable(e.message()));
            }
            // After a refusal the field stays NULL. The value is neither kept cut nor wrapped:
            // 65536 does not become 0.
            QVERIFY(q.fieldByName(coluna).isNull());
        } else {
            q.fieldByName(coluna).setValue(valor);
            q.post();
            Datamodule1->Tra->commitRetaining();
            // Reads row 2 through the separate connection, so the stored text reflects what the
            // server actually kept.
            QCOMPARE(this->valor(QStringLiteral("SELECT CAST(%1 AS VARCHAR(30)) FROM FAIXAS WHERE ID = 2").arg(coluna)), guardado);
        }
        q.close();

        // As a parameter compared with the column.
        db::Query p;
        p.setDatabase(Datamodule1->Base);
        p.setTransaction(Datamodule1->Tra);
        p.setSql({QStringLiteral("SELECT COUNT(*) FROM FAIXAS WHERE %1 = :V").arg(coluna)});
        // The same value as a parameter. An out-of-range value must fail when the query opens,
        // with the same message as the column case.
        p.setParam("V", valor);
        if (guardado.isEmpty()) {
            try {
                p.open();
                QFAIL("the parameter was taken");
            } catch (const db::Error& e) {
                QVERIFY2(e.message().contains(mostrado) && e.message().contains("fora do intervalo"), qPrintable(e.message()));
            }
        } else {
            p.open();
            // Row 1 holds NULL in every number column, so a count of 1 means only row 2 matched.
            // That proves the parameter reached the server with its exact value.
            QCOMPARE(p.field(0).asInteger(), 1);
        }
    }

    // ------------------------------------------------------------ pictures

    void picturesAreStoredAsBytes_data() {
        QTest::addColumn<int>("tamanho");
        QTest::addColumn<bool>("deArquivo");
        QTest::newRow("one zero byte") << 1 << false;
        QTest::newRow("a small logo") << 4 * 1024 << false;
        QTest::newRow("a small logo from a file") << 4 * 1024 << true;
        // 100 KB plus 7 bytes: more than a single read or write step, and not a round size, so a
        // dropped or padded tail would show.
        QTest::newRow("larger than a segment") << 100 * 1024 + 7 << true;
    }

    void picturesAreStoredAsBytes() {
        QFETCH(int, tamanho);
        QFETCH(bool, deArquivo);
        QByteArray bytes(tamanho, '\0');
        // Every third byte is zero, so bytes past a NUL must survive. Any path treating the
        // picture as a C string would cut it short.
        for (int i = 0; i < tamanho; ++i) bytes[i] = i % 3 == 0 ? '\0' : char(QRandomGenerator::global()->bounded(256));

        db::Query* e = Datamodule1->Emitente;
        e->open();
        e->insert();
        e->fieldByName("EMITENTE").setAsString("COM LOGOTIPO");
        if (deArquivo) {
            QTemporaryFile f;
            QVERIFY(f.open());
            f.write(bytes);
            f.close();
            // Only closed, not removed: a `QTemporaryFile` deletes its file when it goes out of
            // scope. The file is still on disk when loaded here.
            e->fieldByName("FOTO_MARC").loadFromFile(f.fileName());
        } else {
            e->fieldByName("FOTO_MARC").setAsBytes(bytes);
        }
        QCOMPARE(e->fieldByName("FOTO_MARC").asBytes(), bytes);
        salvar(e);
        const qint64 id = e->fieldByName("ID_EMITENTE").asInteger();
        // The byte length on the server must equal the input size, with nothing trimmed or padded.
        QCOMPARE(valor(QStringLiteral("SELECT OCTET_LENGTH(FOTO_MARC) FROM EMITENTE WHERE ID_EMITENTE = %1").arg(id)),
                 QString::number(tamanho));

        reiniciar();
        e = Datamodule1->Emitente;
        e->open();
        // The module is new and its current row may be another one, so the saved row is found by
        // its key.
        QVERIFY(e->locate("ID_EMITENTE", id));
        QCOMPARE(e->fieldByName("FOTO_MARC").asBytes(), bytes);

        // Editing another column keeps the picture; clearing it stores no picture.
        e->edit();
        e->fieldByName("CIDADE").setAsString(QStringLiteral("SÃO PAULO"));
        salvar(e);
        // The picture is not touched when another column is saved; its stored length stays the
        // same.
        QCOMPARE(valor(QStringLiteral("SELECT OCTET_LENGTH(FOTO_MARC) FROM EMITENTE WHERE ID_EMITENTE = %1").arg(id)),
                 QString::number(tamanho));
        e->edit();
        e->fieldByName("FOTO_MARC").clear();
        QVERIFY(e->fieldByName("FOTO_MARC").isNull());
        salvar(e);
        // Clearing must store NULL, not an empty value, for the `IS NULL` count to be 1.
        QCOMPARE(valor(QStringLiteral("SELECT COUNT(*) FROM EMITENTE WHERE ID_EMITENTE = %1 AND FOTO_MARC IS NULL").arg(id)),
                 QStringLiteral("1"));
    }

    // ------------------------------------------------------------ parameters

    void namedParametersBecomeMarkers_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("posicional");
        QTest::addColumn<QStringList>("nomes");
        QTest::newRow("period report")
            << "SELECT * FROM RECIBOS WHERE DATA BETWEEN :pini AND :pfim AND TIPO = :tip"
            << "SELECT * FROM RECIBOS WHERE DATA BETWEEN ? AND ? AND TIPO = ?" << QStringList{"pini", "pfim", "tip"};
        // Each occurrence becomes its own marker. Names are kept as written, so ":p" and ":P" give
        // two entries.
        QTest::newRow("name used twice") << "WHERE A = :p OR B = :P" << "WHERE A = ? OR B = ?" << QStringList{"p", "P"};
        QTest::newRow("underscore and digits") << "VALUES (:OLD_ID_1,:x2)" << "VALUES (?,?)" << QStringList{"OLD_ID_1", "x2"};
        QTest::newRow("text literal") << "WHERE OBS = ':nao' AND A = :a" << "WHERE OBS = ':nao' AND A = ?" << QStringList{"a"};
        // A doubled quote stays inside the literal, so ":b" is still text. The literal ends only
        // at the single quote before " || ".
        QTest::newRow("doubled quote in a literal") << "WHERE OBS = 'd''a :b' || :c" << "WHERE OBS = 'd''a :b' || ?" << QStringList{"c"};
        QTest::newRow("time literal") << "WHERE HORA = '10:30:00'" << "WHERE HORA = '10:30:00'" << QStringList{};
        QTest::newRow("quoted identifier") << "SELECT \"A:B\" FROM T WHERE X = :x" << "SELECT \"A:B\" FROM T WHERE X = ?" << QStringList{"x"};
        QTest::newRow("line comment") << "SELECT 1 -- :nao\nFROM T WHERE X = :x" << "SELECT 1 -- :nao\nFROM T WHERE X = ?" << QStringList{"x"};
        QTest::newRow("block comment") << "SELECT /* :nao ? */ :sim FROM T" << "SELECT /* :nao ? */ ? FROM T" << QStringList{"sim"};
        // A plain "?" keeps its place with an empty name. This keeps the names list aligned with
        // the markers by position.
        QTest::newRow("plain marker kept") << "WHERE A = ? AND B = :b" << "WHERE A = ? AND B = ?" << QStringList{"", "b"};
        // A colon followed by a space is left as is and adds no name.
        QTest::newRow("colon without a name") << "WHERE A = : b" << "WHERE A = : b" << QStringList{};
        QTest::newRow("accented text") << "WHERE CLIENTE = 'JOÃO:1' AND X = :situação" << "WHERE CLIENTE = 'JOÃO:1' AND X = ?"
                                       << QStringList{QStringLiteral("situação")};
    }

    void namedParametersBecomeMarkers() {
        QFETCH(QString, sql);
        QFETCH(QString, posicional);
        QFETCH(QStringList, nomes);
        // The result holds the statement with markers and the names in marker order. Literals,
        // quoted identifiers and comments are copied through unchanged.
        const db::PositionalSql p = db::toPositional(sql);
        QCOMPARE(p.sql, posicional);
        QCOMPARE(p.names, nomes);
    }

    void periodParameters_data() {
        QTest::addColumn<QString>("nomeIni");
        QTest::addColumn<QDate>("ini");
        QTest::addColumn<QString>("nomeFim");
        QTest::addColumn<QDate>("fim");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QStringList>("achados");
        // Parameter names are given in other letter cases than in the SQL (":pini", ":pfim",
        // ":tip"), so setting them must match without regard to case.
        QTest::newRow("a month, both ends included") << "Pini" << QDate(2024, 4, 1) << "PFIM" << QDate(2024, 4, 30)
                                                     << "RECEBIMENTO" << QStringList{"1 abr", "15 abr", "30 abr"};
        QTest::newRow("one day") << "pini" << QDate(2024, 4, 30) << "pfim" << QDate(2024, 4, 30) << "RECEBIMENTO"
                                 << QStringList{"30 abr"};
        QTest::newRow("the other kind") << "PINI" << QDate(2024, 3, 1) << "Pfim" << QDate(2024, 5, 31) << "PAGAMENTO"
                                        << QStringList{"31 mar", "15 abr pg", "1 mai"};
        QTest::newRow("nothing in the period") << "pIni" << QDate(2024, 6, 1) << "pFim" << QDate(2024, 6, 30) << "RECEBIMENTO"
                                               << QStringList{};
    }

    void periodParameters() {
        QFETCH(QString, nomeIni);
        QFETCH(QDate, ini);
        QFETCH(QString, nomeFim);
        QFETCH(QDate, fim);
        QFETCH(QString, tipo);
        QFETCH(QStringList, achados);
        // Fixed IDs 1001–1007 are valid for every data row, because `init` empties RECIBOS before
        // each one.
        executarEConfirmar(banco(), {
            "INSERT INTO RECIBOS (ID_RECIBO, OBS, DATA, TIPO) VALUES (1001, '31 mar', '2024-03-31', 'PAGAMENTO')",
            "INSERT INTO RECIBOS (ID_RECIBO, OBS, DATA, TIPO) VALUES (1002, '1 abr', '2024-04-01', 'RECEBIMENTO')",
            "INSERT INTO RECIBOS (ID_RECIBO, OBS, DATA, TIPO) VALUES (1003, '15 abr', '2024-04-15', 'RECEBIMENTO')",
            "INSERT INTO RECIBOS (ID_RECIBO, OBS, DATA, TIPO) VALUES (1004, '15 abr pg', '2024-04-15', 'PAGAMENTO')",
            "INSERT INTO RECIBOS (ID_RECIBO, OBS, DATA, TIPO) VALUES (1005, '30 abr', '2024-04-30', 'RECEBIMENTO')",
            "INSERT INTO RECIBOS (ID_RECIBO, OBS, DATA, TIPO) VALUES (1006, '1 mai', '2024-05-01', 'PAGAMENTO')",
            "INSERT INTO RECIBOS (ID_RECIBO, OBS, DATA, TIPO) VALUES (1007, '1 mai rc', '2024-05-01', 'RECEBIMENTO')",
        });
        // A report query: outside the data module, on its connection and transaction.
        db::Query q;
        q.setDatabase(Datamodule1->Base);
        q.setTransaction(Datamodule1->Tra);
        q.setSql({"SELECT OBS FROM RECIBOS", "WHERE DATA BETWEEN :pini AND :pfim AND TIPO = :tip", "ORDER BY DATA, ID_RECIBO"});
        q.setParam(nomeIni, ini);
        q.setParam(nomeFim, fim);
        q.setParam("Tip", tipo);
        // Reads back under another case than the one used when setting it, as a check that setting
        // and reading use the same name.
        QCOMPARE(q.param("pini").toDate(), ini);
        q.open();
        QStringList obs;
        // Stops on `eof` after the last row. An empty period gives an empty list, which the
        // "nothing in the period" row expects.
        for (; !q.eof(); q.next()) obs << q.fieldByName("OBS").asString();
        QCOMPARE(obs, achados);

        // The same query again with other values.
        q.close();
        // Parameters can be set again on a closed query and take effect on the next `open`. The
        // type parameter keeps its earlier value.
        q.setParam("PINI", QDate(2024, 1, 1));
        q.setParam("PFIM", QDate(2024, 12, 31));
        q.open();
        // The whole year takes every row of the chosen kind: PAGAMENTO has 1001, 1004 and 1006,
        // while RECEBIMENTO has 1002, 1003, 1005 and 1007.
        QCOMPARE(q.recordCount(), tipo == "PAGAMENTO" ? 3 : 4);
    }
};

PRAVOLIN_GUILESS_TEST_MAIN(TestValores)
#include "tst_valores.moc"
