// Damaged database files: copies of a real database with their header page
// damaged are refused with a clear message before the engine opens them (a
// damaged header has made the engine crash or hang while attaching); the
// intact copy opens.
#include "support/testenv.h"

#include "db/error.h"

#include <QFile>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

void putWord(QByteArray& b, int at, quint16 v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

void putDword(QByteArray& b, int at, quint32 v) {
    putWord(b, at, quint16(v & 0xFFFF));
    putWord(b, at + 2, quint16(v >> 16));
}

}  // namespace

class TestBancoDanificado : public QObject {
    Q_OBJECT
    std::unique_ptr<testenv::Sandbox> sandbox;
    QByteArray intact;

    // Attaches to a copy with the given bytes; answers the error's text, or
    // "aberto" when it opens.
    QString open(const QByteArray& bytes) {
        const QString copy = sandbox->home() + "/COPIA.FDB";
        QFile f(copy);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return QStringLiteral("sem cópia");
        f.write(bytes);
        f.close();
        try {
            testenv::attachAndDetach(copy);
        } catch (const db::Error& e) {
            return db::userMessage(e);
        }
        return QStringLiteral("aberto");
    }

private slots:
    void initTestCase() {
        sandbox = std::make_unique<testenv::Sandbox>();
        sandbox->createDatabase();
        QFile f(sandbox->databasePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        intact = f.readAll();
        QVERIFY(intact.size() > 8 * 4096);
    }

    void headerDamage_data() {
        QTest::addColumn<int>("caso");
        QTest::addColumn<QString>("mensagem");  // empty: the copy opens
        const QString damaged = QStringLiteral("não é um banco de dados válido ou está danificado");
        const struct {
            const char* name;
            const char* message;
        } cases[] = {
            {"intacto", ""},
            {"primeira página de outro tipo", "a primeira página não é a página de cabeçalho"},
            {"número de página no cabeçalho", "a primeira página não é a página de cabeçalho"},
            {"página de 0 bytes", "tamanho de página 0"},
            {"página de 3000 bytes", "tamanho de página 3000"},
            {"estrutura 11 (Firebird 2.5)", "foi gravado por outra versão do Firebird (estrutura 11.0)"},
            {"estrutura 12.1", "foi gravado por outra versão do Firebird (estrutura 12.1)"},
            {"estrutura desconhecida", "versão de estrutura desconhecida"},
            {"páginas de memória demais", "cabeçalho com valores impossíveis"},
            {"fim do cabeçalho fora da página", "cabeçalho com valores impossíveis"},
            {"primeira página de ponteiros fora do arquivo", "cabeçalho com valores impossíveis"},
            {"cortado no meio de uma página", "o tamanho do arquivo, "},
            {"só o começo do cabeçalho", "tem só 100 bytes"},
            {"uma página só", "tem só 4096 bytes"},
        };
        int n = 0;
        for (const auto& c : cases) {
            const QString message = QString::fromUtf8(c.message);
            QTest::newRow(c.name) << n++
                                  << (message.isEmpty() || message.startsWith(QLatin1String("foi gravado"))
                                          ? message
                                          : damaged + QStringLiteral(" (") + message);
        }
    }

    void headerDamage() {
        QFETCH(int, caso);
        QFETCH(QString, mensagem);
        QByteArray b = intact;
        switch (caso) {
        case 1: b[0] = char(5); break;
        case 2: putDword(b, 12, 7); break;
        case 3: putWord(b, 16, 0); break;
        case 4: putWord(b, 16, 3000); break;
        case 5: putWord(b, 18, 0x800B); break;
        case 6: putWord(b, 64, 1); break;
        case 7: putWord(b, 18, 0x1234); break;
        case 8: putDword(b, 68, 0x2C000000); break;  // made the engine hang
        case 9: putWord(b, 66, 0xFFFF); break;
        case 10: putDword(b, 20, 0x7FFFFFFF); break;
        case 11: b.chop(1000); break;
        case 12: b.truncate(100); break;
        case 13: b.truncate(4096); break;
        default: break;
        }
        const QString text = open(b);
        if (mensagem.isEmpty()) {
            QCOMPARE(text, QStringLiteral("aberto"));
        } else {
            QVERIFY2(text.contains(mensagem), qPrintable(text));
            QVERIFY2(text.contains(sandbox->home() + "/COPIA.FDB"), qPrintable(text));
        }
    }
};

QTEST_GUILESS_MAIN(TestBancoDanificado)
#include "tst_bancodanificado.moc"
