// IMPORTAR CLIENTES driven as a user drives it: a spreadsheet's CSV or a
// phone's vCard opened, every line listed with its situation, "Importar"
// writing exactly the new clients (all or none), the report saved, and an
// unreadable file said and not previewed.
#include "support/dialogs.h"
#include "support/guitest.h"
#include "support/testenv.h"

#include "data/datamodule.h"
#include "registers/consultacli.h"
#include "registers/importar.h"
#include "widgets/buttons.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTableView>
#include <QtTest>

namespace {

void escrever(const QString& caminho, const QByteArray& bytes) {
    QFile f(caminho);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(caminho));
    f.write(bytes);
}

// What a row of the preview shows, column by column, joined by " | ".
QString linhaMostrada(int row) {
    QStringList cells;
    for (int c = 0; c < ModeloDaImportacao::kColunas; ++c)
        cells << FRimportar->modelo->data(FRimportar->modelo->index(row, c)).toString();
    return cells.join(QStringLiteral(" | "));
}

QStringList linhasMostradas() {
    QStringList rows;
    for (int r = 0; r < FRimportar->modelo->rowCount(); ++r) rows << linhaMostrada(r);
    return rows;
}

QString textoDaCaixa(QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    return box ? modal->objectName() + QStringLiteral(": ") + box->text() : modal->objectName();
}

// What the preview showed when it was up.
struct Vista {
    QString arquivo, resumo, ignoradas;
    bool ignoradasVisivel = false;
    bool importarHabilitado = false;
    QStringList linhas;
    QList<QColor> fundos;      // of each row's situation cell
    QList<bool> comSinal;      // each row's situation cell has its sign
    QList<bool> negrito;       // each row's situation cell is in bold
};

Vista ver() {
    Vista v;
    v.arquivo = FRimportar->Larquivo->text();
    v.resumo = FRimportar->Lresumo->text();
    v.ignoradas = FRimportar->Lignoradas->text();
    v.ignoradasVisivel = FRimportar->Lignoradas->isVisible();
    v.importarHabilitado = FRimportar->BTimportar->isEnabled();
    v.linhas = linhasMostradas();
    ModeloDaImportacao* m = FRimportar->modelo;
    for (int r = 0; r < m->rowCount(); ++r) {
        const QModelIndex i = m->index(r, ModeloDaImportacao::kSituacao);
        v.fundos << m->data(i, Qt::BackgroundRole).value<QColor>();
        v.comSinal << !m->data(i, Qt::DecorationRole).value<QPixmap>().isNull();
        v.negrito << m->data(i, Qt::FontRole).value<QFont>().bold();
    }
    return v;
}

// A registered client and the file's lines, in the spreadsheet's own words:
// a header, blanks, punctuated numbers, names in small letters.
const QByteArray kPlanilha =
    "Nome;CPF/CNPJ;E-mail;Telefone;Cidade;UF;Apelido;Time\r\n"
    "João Pereira;111.444.777-35;joao@exemplo.com.br;(11) 98888-7777;São Paulo;SP;Jão;Santos\r\n"
    "Maria da Silva;529.982.247-25;;;;;;\r\n"
    ";123.456.789-09;semnome@exemplo.com.br;;;;;\r\n"
    "Carlos Souza;123.456.789-00;carlos@exemplo.com.br;;Campinas;SP;;\r\n"
    "Mercado Bom Preço Ltda;11.222.333/0001-81;;(11) 3333-4444;São Paulo;SP;;\r\n"
    "Ana Lima;;ana@exemplo.com.br;(19) 97777-1111;Campinas;SP;;\r\n";

const QColor kFundoNovo = ModeloDaImportacao::fundo(importacao::Situacao::Novo);
const QColor kFundoJa = ModeloDaImportacao::fundo(importacao::Situacao::JaCadastrado);
const QColor kFundoErro = ModeloDaImportacao::fundo(importacao::Situacao::Erro);

}  // namespace

class TestImportar : public QObject {
    Q_OBJECT
    std::unique_ptr<testenv::Sandbox> sandbox;
    std::unique_ptr<testenv::Program> program;
    QTemporaryDir pasta;

    QString db() const { return sandbox->databasePath(); }
    QString valor(const QString& sql) { return testenv::queryValue(db(), sql); }
    int clientes(const QString& nome) {
        return valor(QStringLiteral("SELECT COUNT(*) FROM CLIENTES WHERE CLIENTE = '%1'").arg(nome)).toInt();
    }
    int todos() { return valor(QStringLiteral("SELECT COUNT(*) FROM CLIENTES")).toInt(); }
    QString arquivo(const QString& nome, const QByteArray& bytes) {
        const QString caminho = pasta.filePath(nome);
        escrever(caminho, bytes);
        return caminho;
    }

    // Opens the preview on the file; `naJanela` runs once it is up and must
    // close it (or have it closed). Answers what abrir() answered.
    int abrir(const QString& caminho, const std::function<void()>& naJanela, QStringList* vistas = nullptr,
              const std::function<void(QWidget*)>& outras = {}) {
        QStringList seen;
        testenv::ModalScript script([&](QWidget* modal) {
            if (modal == FRimportar) {
                naJanela();
                if (FRimportar->isVisible()) FRimportar->close();
            } else {
                seen << textoDaCaixa(modal);
                if (outras) outras(modal);
                else if (auto* box = qobject_cast<QMessageBox*>(modal)) box->done(QMessageBox::Ok);
                else modal->close();
            }
        });
        const int importados = FRimportar->abrir(caminho);
        if (vistas) *vistas = seen;
        if (script.seen().value(0) != QLatin1String("FRimportar")) qWarning("the preview did not open: %s", qPrintable(script.seen().join(", ")));
        return importados;
    }

private slots:
    void initTestCase() {
        QVERIFY(pasta.isValid());
        sandbox = std::make_unique<testenv::Sandbox>();
        sandbox->createDatabase();
        testenv::insertRow(db(), QStringLiteral("CLIENTES"),
                           {{"ID_CLIENTE", 1}, {"CLIENTE", QStringLiteral("MARIA DA SILVA")}, {"CLASSIFICACAO", QStringLiteral("FÍSICA")},
                            {"CPF", QStringLiteral("52998224725")}});
        testenv::insertRow(db(), QStringLiteral("CLIENTES"),
                           {{"ID_CLIENTE", 2}, {"CLIENTE", QStringLiteral("MERCADO BOM PREÇO LTDA")},
                            {"CLASSIFICACAO", QStringLiteral("JURÍDICA")}, {"CNPJ", QStringLiteral("11222333000181")}});
        testenv::insertRow(db(), QStringLiteral("CLIENTES"), {{"ID_CLIENTE", 3}, {"CLIENTE", QStringLiteral("PEDRO ALVES")}});
        testenv::execute(db(), QStringLiteral("SET GENERATOR GEN_CLIENTES_ID TO 3"));
        // The database refuses this one client: the import of a file that
        // has it must write none of its lines.
        testenv::execute(db(), QStringLiteral("CREATE EXCEPTION E_RECUSADO 'cliente recusado pelo teste'"));
        testenv::execute(db(), QStringLiteral("CREATE TRIGGER T_RECUSADO FOR CLIENTES BEFORE INSERT AS BEGIN "
                                              "IF (NEW.CLIENTE = 'CLIENTE RECUSADO') THEN EXCEPTION E_RECUSADO; END"));
        program = std::make_unique<testenv::Program>();
    }

    void cleanupTestCase() { program.reset(); }

    // Every line of the file, in the file's order, with its situation and
    // why; the summary and the titles the register has no column for above.
    void previewListsEveryLine() {
        const QString caminho = arquivo(QStringLiteral("clientes.csv"), kPlanilha);
        Vista v;
        QStringList outras;
        bool fechadaPeloEsc = false;
        abrir(caminho, [&] {
            v = ver();
            testenv::pressKey(Qt::Key_Escape);
            fechadaPeloEsc = !FRimportar->isVisible();
        }, &outras);
        QVERIFY(fechadaPeloEsc);
        QCOMPARE(outras, QStringList());
        QCOMPARE(v.arquivo, QStringLiteral("Arquivo: clientes.csv (CSV)"));
        QCOMPARE(v.resumo, QStringLiteral("2 novos, 2 já cadastrados, 2 com erro"));
        QVERIFY(v.ignoradasVisivel);
        QCOMPARE(v.ignoradas, QStringLiteral("Colunas ignoradas: Apelido, Time"));
        QVERIFY(v.importarHabilitado);
        QCOMPARE(v.linhas.size(), 6);
        const QStringList esperadas = {
            "2 | novo |  | JOÃO PEREIRA | 111.444.777-35 | joao@exemplo.com.br | (11) 98888-7777 | SÃO PAULO | SP",
            "3 | já cadastrado | já cadastrado: MARIA DA SILVA (nº 1) | MARIA DA SILVA | 529.982.247-25 |  |  |  | ",
            "4 | com erro | sem nome |  | 123.456.789-09 | semnome@exemplo.com.br |  |  | ",
            "5 | com erro | CPF inválido (123.456.789-00) | CARLOS SOUZA | 123.456.789-00 | carlos@exemplo.com.br |  | CAMPINAS | SP",
            "6 | já cadastrado | já cadastrado: MERCADO BOM PREÇO LTDA (nº 2) | MERCADO BOM PREÇO LTDA | 11.222.333/0001-81 |  | "
            "(11) 3333-4444 | SÃO PAULO | SP",
            "7 | novo |  | ANA LIMA |  | ana@exemplo.com.br | (19) 97777-1111 | CAMPINAS | SP",
        };
        QCOMPARE(v.linhas, esperadas);
        // Coloured by situation, and marked by more than the colour.
        QCOMPARE(v.fundos, (QList<QColor>{kFundoNovo, kFundoJa, kFundoErro, kFundoErro, kFundoJa, kFundoNovo}));
        QVERIFY(kFundoNovo != kFundoJa && kFundoJa != kFundoErro && kFundoNovo != kFundoErro);
        QCOMPARE(v.comSinal, (QList<bool>{true, true, true, true, true, true}));
        QCOMPARE(v.negrito, (QList<bool>{false, false, true, true, false, false}));
        // Nothing was written by looking.
        QCOMPARE(todos(), 3);
        // The closed preview lets its lines go.
        QCOMPARE(FRimportar->modelo->rowCount(), 0);
    }

    // "Importar" writes the new lines and nothing else, says how many, and
    // closes; the shared client list, open beneath, has them at once.
    void importarWritesExactlyTheNewOnes() {
        db::Query* lista = Datamodule1->Clientes;
        lista->close();
        lista->setSql(todosOsClientes());
        lista->open();
        QVERIFY(lista->locate(QStringLiteral("CLIENTE"), QStringLiteral("MERCADO BOM PREÇO LTDA")));
        const QString caminho = arquivo(QStringLiteral("importar.csv"), kPlanilha);
        QStringList outras;
        const int importados = abrir(caminho, [&] { QTest::mouseClick(FRimportar->BTimportar, Qt::LeftButton); }, &outras);
        QCOMPARE(outras, QStringList(QStringLiteral("informationBox: 2 clientes importados.")));
        QCOMPARE(importados, 2);
        QVERIFY(!FRimportar->isVisible());
        QCOMPARE(todos(), 5);
        QCOMPARE(clientes(QStringLiteral("JOÃO PEREIRA")), 1);
        QCOMPARE(clientes(QStringLiteral("ANA LIMA")), 1);
        QCOMPARE(clientes(QStringLiteral("MARIA DA SILVA")), 1);
        QCOMPARE(clientes(QStringLiteral("CARLOS SOUZA")), 0);
        const QString joao = QStringLiteral(" FROM CLIENTES WHERE CLIENTE = 'JOÃO PEREIRA'");
        QCOMPARE(valor("SELECT EMAIL" + joao), QStringLiteral("joao@exemplo.com.br"));
        QCOMPARE(valor("SELECT CIDADE" + joao), QStringLiteral("SÃO PAULO"));
        QCOMPARE(valor("SELECT CLASSIFICACAO" + joao), QStringLiteral("FÍSICA"));
        QCOMPARE(cpfcnpjDigits(valor("SELECT CPF" + joao)), QStringLiteral("11144477735"));
        // The list beneath: still on the client it was on, and with the new ones.
        QCOMPARE(lista->fieldByName(QStringLiteral("CLIENTE")).asString(), QStringLiteral("MERCADO BOM PREÇO LTDA"));
        QVERIFY(lista->locate(QStringLiteral("CLIENTE"), QStringLiteral("ANA LIMA")));
        QCOMPARE(lista->recordCount(), 5);
        lista->close();

        // The same file again: nothing new is left to import.
        Vista v;
        abrir(caminho, [&] {
            v = ver();
            QTest::mouseClick(FRimportar->BTimportar, Qt::LeftButton);
        }, &outras);
        QCOMPARE(v.resumo, QStringLiteral("0 novos, 4 já cadastrados, 2 com erro"));
        QVERIFY(!v.importarHabilitado);
        QCOMPARE(outras, QStringList());
        QCOMPARE(todos(), 5);
    }

    // A database that refuses one of the new clients keeps all of them out,
    // says so with the engine's own text, and leaves the preview open.
    void aRefusalWritesNothing() {
        const QString caminho = arquivo(QStringLiteral("recusado.csv"),
                                        "Nome;E-mail\r\nPrimeiro Aceito;um@exemplo.com.br\r\nCliente Recusado;dois@exemplo.com.br\r\n");
        testenv::ErrorBoxCatcher erros;
        bool aberta = false;
        QStringList outras;
        const int importados = abrir(caminho, [&] {
            QTest::mouseClick(FRimportar->BTimportar, Qt::LeftButton);
            aberta = FRimportar->isVisible();
        }, &outras);
        QCOMPARE(importados, 0);
        QVERIFY(aberta);
        QCOMPARE(outras, QStringList());
        QCOMPARE(erros.texts().size(), 1);
        const QString texto = erros.texts().value(0);
        QVERIFY2(texto.startsWith(QStringLiteral("Nenhum cliente foi importado")), qPrintable(texto));
        QVERIFY2(texto.contains(QStringLiteral("cliente recusado pelo teste")), qPrintable(texto));
        QCOMPARE(clientes(QStringLiteral("PRIMEIRO ACEITO")), 0);
        QCOMPARE(clientes(QStringLiteral("CLIENTE RECUSADO")), 0);
    }

    // A client registered by another desk while the preview was open: the
    // import writes nothing and says why, the list is classified again, and
    // a second "Importar" writes what is still new.
    void aClientRegisteredMeanwhileIsNotWrittenTwice() {
        const QString caminho = arquivo(QStringLiteral("meiotempo.csv"), "Nome\r\nNova Uma\r\nNova Duas\r\n");
        QString resumoDepois, situacaoDepois;
        bool aberta = false;
        QStringList outras;
        const int importados = abrir(caminho, [&] {
            QCOMPARE(FRimportar->Lresumo->text(), QStringLiteral("2 novos, 0 já cadastrados, 0 com erro"));
            testenv::insertRow(db(), QStringLiteral("CLIENTES"), {{"ID_CLIENTE", 50}, {"CLIENTE", QStringLiteral("NOVA UMA")}});
            QTest::mouseClick(FRimportar->BTimportar, Qt::LeftButton);
            aberta = FRimportar->isVisible();
            resumoDepois = FRimportar->Lresumo->text();
            situacaoDepois = FRimportar->modelo->index(0, ModeloDaImportacao::kSituacao).data().toString();
            QTest::mouseClick(FRimportar->BTimportar, Qt::LeftButton);
        }, &outras);
        QVERIFY(aberta);
        QCOMPARE(resumoDepois, QStringLiteral("1 novo, 1 já cadastrado, 0 com erro"));
        QCOMPARE(situacaoDepois, QStringLiteral("já cadastrado"));
        QCOMPARE(outras.size(), 2);
        QVERIFY2(outras[0].startsWith(QStringLiteral("warningBox: Um dos clientes novos foi cadastrado depois da leitura do arquivo (NOVA UMA (nº 50))")),
                 qPrintable(outras[0]));
        QCOMPARE(outras[1], QStringLiteral("informationBox: 1 cliente importado."));
        QCOMPARE(importados, 1);
        QCOMPARE(clientes(QStringLiteral("NOVA UMA")), 1);
        QCOMPARE(clientes(QStringLiteral("NOVA DUAS")), 1);
    }

    // "Salvar relatório" writes the list as a CSV where the user chose.
    void salvarRelatorio() {
        const QString caminho = arquivo(QStringLiteral("relatorio.csv"), kPlanilha);
        const QString destino = pasta.filePath(QStringLiteral("saida/o relatório"));
        QVERIFY(QDir().mkpath(pasta.filePath(QStringLiteral("saida"))));
        QString titulo;
        QStringList filtros;
        QStringList outras;
        Vista v;
        abrir(caminho, [&] {
            v = ver();
            QTest::mouseClick(FRimportar->BTrelatorio, Qt::LeftButton);
        }, &outras, [&](QWidget* modal) {
            if (auto* dialogo = qobject_cast<QFileDialog*>(modal)) {
                titulo = dialogo->windowTitle();
                filtros = dialogo->nameFilters();
                QVERIFY(testenv::chooseFile(dialogo, destino));
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                box->done(QMessageBox::Ok);
            }
        });
        QCOMPARE(titulo, QStringLiteral("Salvar o relatório da importação"));
        QCOMPARE(filtros.value(0), QStringLiteral("Planilha CSV (*.csv)"));
        QCOMPARE(outras.value(1), QStringLiteral("informationBox: Relatório gravado em %1.csv.").arg(destino));
        QFile f(destino + QStringLiteral(".csv"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QStringList linhas = QString::fromUtf8(f.readAll()).remove(QChar(0xFEFF)).split(QStringLiteral("\r\n"));
        QCOMPARE(linhas.takeLast(), QString());
        // The titles, then each line of the list with its number, its
        // situation and its reason, in the list's order.
        QVERIFY2(linhas.value(0).startsWith(QStringLiteral("Linha;Situação;Motivo;Nome;")), qPrintable(linhas.value(0)));
        QCOMPARE(linhas.size(), v.linhas.size() + 1);
        for (int i = 0; i < v.linhas.size(); ++i) {
            const QStringList vista = v.linhas[i].split(QStringLiteral(" | "));
            QCOMPARE(linhas[i + 1].section(QLatin1Char(';'), 0, 3), QStringList(vista.mid(0, 4)).join(QLatin1Char(';')));
        }
    }

    // The report is never written over the file being imported, nor through
    // a link to it.
    void theReportNeverReplacesTheFile_data() {
        QTest::addColumn<bool>("peloLink");
        QTest::newRow("the file itself") << false;
        QTest::newRow("a link to it") << true;
    }

    void theReportNeverReplacesTheFile() {
        QFETCH(bool, peloLink);
        const QString caminho = arquivo(QStringLiteral("original.csv"), kPlanilha);
        const QString link = pasta.filePath(QStringLiteral("atalho.csv"));
        QFile::remove(link);
        QVERIFY(QFile::link(caminho, link));
        const QString escolhido = peloLink ? link : caminho;
        testenv::ErrorBoxCatcher erros;
        QStringList outras;
        abrir(caminho, [&] { QTest::mouseClick(FRimportar->BTrelatorio, Qt::LeftButton); }, &outras, [&](QWidget* modal) {
            if (auto* dialogo = qobject_cast<QFileDialog*>(modal)) QVERIFY(testenv::chooseFile(dialogo, escolhido));
            else if (auto* box = qobject_cast<QMessageBox*>(modal); box && box->button(QMessageBox::Yes))
                box->button(QMessageBox::Yes)->click();  // the dialog's "replace it?": yes
            else modal->close();
        });
        QCOMPARE(erros.texts(), QStringList(QStringLiteral("O relatório não foi gravado: %1 é o próprio arquivo que está sendo importado. "
                                                           "Escolha outro nome para o relatório.").arg(escolhido)));
        QFile f(caminho);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), kPlanilha);
        QVERIFY(QFileInfo(link).isSymLink());
    }

    // A file that is neither a spreadsheet's CSV nor a vCard is said in the
    // engine's words, and no preview opens.
    void unreadableFileShowsItsReason_data() {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QByteArray>("bytes");  // empty: no file at all
        QTest::newRow("a file that is not there") << QStringLiteral("sumiu.csv") << QByteArray();
        QTest::newRow("a picture") << QStringLiteral("foto.csv") << testenv::pngBytes(QSize(8, 8), Qt::red);
        QTest::newRow("an empty file") << QStringLiteral("vazio.vcf") << QByteArray("\n");
    }

    void unreadableFileShowsItsReason() {
        QFETCH(QString, nome);
        QFETCH(QByteArray, bytes);
        const QString caminho = pasta.filePath(nome);
        QFile::remove(caminho);
        if (!bytes.isEmpty()) escrever(caminho, bytes);
        QString esperado;
        try {
            importacao::ler(caminho);
        } catch (const importacao::Ilegivel& e) {
            esperado = e.texto();
        }
        QVERIFY2(!esperado.isEmpty(), "the engine read the file");
        testenv::ErrorBoxCatcher erros;
        bool mostrada = false;
        testenv::ModalScript script([&](QWidget* modal) {
            mostrada = mostrada || modal == FRimportar;
            modal->close();
        });
        QCOMPARE(FRimportar->abrir(caminho), 0);
        QCOMPARE(erros.texts(), QStringList(esperado));
        QVERIFY(!mostrada);
        QCOMPARE(script.seen(), QStringList());
    }

    // A phone's contacts: the vCard's names, e-mails and phones in the same
    // list; a contact without a document already registered by its name.
    void vcardFile() {
        const QString caminho = arquivo(QStringLiteral("contatos.vcf"),
                                        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Beatriz Nogueira\r\nN:Nogueira;Beatriz;;;\r\n"
                                        "EMAIL;TYPE=INTERNET:bia@exemplo.com.br\r\nTEL;TYPE=CELL:+55 21 99999-0000\r\n"
                                        "ADR;TYPE=HOME:;;Rua A, 10;Niterói;RJ;24000-000;Brasil\r\nEND:VCARD\r\n"
                                        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Pedro Alves\r\nTEL:(11) 5555-1234\r\nEND:VCARD\r\n");
        Vista v;
        const int importados = abrir(caminho, [&] {
            v = ver();
            QTest::mouseClick(FRimportar->BTimportar, Qt::LeftButton);
        });
        QCOMPARE(v.arquivo, QStringLiteral("Arquivo: contatos.vcf (vCard)"));
        QCOMPARE(v.resumo, QStringLiteral("1 novo, 1 já cadastrado, 0 com erro"));
        QVERIFY(!v.ignoradasVisivel);
        QCOMPARE(v.linhas.value(0), QStringLiteral("1 | novo |  | BEATRIZ NOGUEIRA |  | bia@exemplo.com.br | +55 21 99999-0000 | NITERÓI | RJ"));
        QCOMPARE(v.linhas.value(1), QStringLiteral("9 | já cadastrado | já cadastrado: PEDRO ALVES (nº 3) | PEDRO ALVES |  |  | (11) 5555-1234 |  | "));
        QCOMPARE(importados, 1);
        QCOMPARE(clientes(QStringLiteral("BEATRIZ NOGUEIRA")), 1);
        QCOMPARE(clientes(QStringLiteral("PEDRO ALVES")), 1);
    }

    // Without a file the window asks for one first, with the two kinds it
    // reads; cancelling the choice shows nothing.
    void asksForTheFile_data() {
        QTest::addColumn<bool>("escolhe");
        QTest::newRow("a file chosen") << true;
        QTest::newRow("the choice cancelled") << false;
    }

    void asksForTheFile() {
        QFETCH(bool, escolhe);
        const QString caminho = arquivo(QStringLiteral("escolhido.csv"), kPlanilha);
        QString titulo, resumo;
        QStringList filtros;
        testenv::ModalScript script([&](QWidget* modal) {
            if (auto* dialogo = qobject_cast<QFileDialog*>(modal)) {
                titulo = dialogo->windowTitle();
                filtros = dialogo->nameFilters();
                QVERIFY(testenv::chooseFile(dialogo, escolhe ? caminho : QString()));
            } else {
                if (modal == FRimportar) resumo = FRimportar->Lresumo->text();
                modal->close();
            }
        });
        FRimportar->abrir();
        QCOMPARE(titulo, QStringLiteral("Escolher o arquivo de clientes"));
        QCOMPARE(filtros, QStringList({"Planilhas e contatos (*.csv *.vcf)", "Todos os arquivos (*)"}));
        QCOMPARE(script.seen().size(), escolhe ? 2 : 1);
        QCOMPARE(script.seen().value(1), escolhe ? QStringLiteral("FRimportar") : QString());
        QCOMPARE(resumo, escolhe ? QStringLiteral("0 novos, 4 já cadastrados, 2 com erro") : QString());
    }

private:
    static QString cpfcnpjDigits(QString s) { return s.remove(QRegularExpression(QStringLiteral("[./-]"))); }
};

PRAVOLIN_GUI_TEST_MAIN(TestImportar)
#include "tst_importar.moc"
