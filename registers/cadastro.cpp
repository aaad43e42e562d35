/*
 * The register of clients and suppliers, with every box bound through DSclientes to the shared
 * Clientes query. The constructor lays out the boxes, binds them, sets the tab order and the boxes
 * that the edit form switches, and starts in browse mode. The toolbar handlers then drive that
 * query. A new row starts as "FÍSICA", editing starts in place, and saving first writes the boxes
 * into the row, asks about duplicates, then posts, applies and commits retaining on Tra.
 * DBtipoExit keeps only the CPF or only the CNPJ, by classification, and FormShow reloads every
 * client each time the window opens.
 */
#include "registers/cadastro.h"

#include "data/datamodule.h"
#include "dialogs/mensagens.h"
#include "platform/messages.h"
#include "registers/consultacli.h"
#include "rules/cpfcnpj.h"
#include "widgets/buttons.h"
#include "widgets/cpfcnpjbox.h"
#include "widgets/dbedit.h"
#include "widgets/dblookupcombo.h"
#include "widgets/entermovesfocus.h"
#include "widgets/focushighlighter.h"
#include "widgets/fonts.h"
#include "widgets/headerbar.h"
#include "widgets/placing.h"
#include "widgets/step.h"

TFRcadastro* FRcadastro = nullptr;

using namespace widgets;

// The hints of the registers' toolbars.
const EditForm::Hints kDicasDoCadastro = {
    QStringLiteral("Novo Cadastro"),      QStringLiteral("Editar Cadastro"), QStringLiteral("Excluir Cadastro"),
    QStringLiteral("Localizar Cadastro"), QStringLiteral("Salvar Cadastro"), QStringLiteral("Cancelar Cadastro")};

TFRcadastro::TFRcadastro()
    : EditForm(QStringLiteral("FRcadastro"), QRect(154, 2, 790, 546), {44, QSize(48, 42)}, kDicasDoCadastro) {
    setBackground(QColor(240, 240, 240));
    addEditHeader(QStringLiteral("CADASTRO DE CLIENTES E FORNECEDORES"));
    TDatamodule1* dm = Datamodule1;

    const QFont font = uiFont(QStringLiteral("Segoe UI"), 16);
    auto campo = [&](const QString& rotulo, const char* name, const QRect& place) {
        return placeLabelledBox<DBEdit>(this, rotulo, name, place, font);
    };
    DBEdit1 = campo(QStringLiteral("Id"), "DBEdit1", QRect(20, 70, 80, 28));
    DBEdit2 = campo(QStringLiteral("Nome/Razão Social"), "DBEdit2", QRect(110, 70, 420, 28));
    DBtipo = placeLabelledBox<DBLookupCombo>(this, QStringLiteral("Física / Jurídica"), "DBtipo", QRect(540, 70, 230, 28), font);
    DBEdit14 = campo(QStringLiteral("CPF"), "DBEdit14", QRect(20, 140, 180, 28));
    DBEdit4 = campo(QStringLiteral("CNPJ"), "DBEdit4", QRect(210, 140, 220, 28));
    DBEdit13 = campo(QStringLiteral("Data Nascimento/Abertura"), "DBEdit13", QRect(440, 140, 200, 28));
    DBEdit3 = campo(QStringLiteral("email"), "DBEdit3", QRect(20, 210, 420, 28));
    DBEdit5 = campo(QStringLiteral("Telefone 1"), "DBEdit5", QRect(450, 210, 155, 28));
    DBEdit6 = campo(QStringLiteral("Telefone 2"), "DBEdit6", QRect(615, 210, 155, 28));
    DBEdit8 = campo(QStringLiteral("Endereço"), "DBEdit8", QRect(20, 280, 500, 28));
    DBEdit9 = campo(QStringLiteral("Bairro"), "DBEdit9", QRect(530, 280, 240, 28));
    DBEdit11 = campo(QStringLiteral("Cidade"), "DBEdit11", QRect(20, 350, 400, 28));
    DBEdit12 = campo(QStringLiteral("Estado"), "DBEdit12", QRect(430, 350, 70, 28));
    DBEdit10 = campo(QStringLiteral("Cep"), "DBEdit10", QRect(510, 350, 140, 28));
    DBEdit7 = campo(QStringLiteral("Observações"), "DBEdit7", QRect(20, 420, 750, 28));
    // Name, CNPJ, address, district, city and state are kept in upper case; the email alone is
    // kept in lower case.
    for (DBEdit* upper : {DBEdit2, DBEdit4, DBEdit8, DBEdit9, DBEdit11, DBEdit12}) upper->setCharCase(CharCase::Upper);
    DBEdit3->setCharCase(CharCase::Lower);

    const QList<std::pair<DBEdit*, const char*>> colunas = {
        {DBEdit1, "ID_CLIENTE"}, {DBEdit2, "CLIENTE"},   {DBEdit14, "CPF"},      {DBEdit4, "CNPJ"},  {DBEdit3, "EMAIL"},
        {DBEdit13, "DATANASCIMENTO"}, {DBEdit5, "TELEFONE"}, {DBEdit6, "TELEFONE2"}, {DBEdit8, "ENDERECO"},
        {DBEdit9, "BAIRRO"},     {DBEdit11, "CIDADE"},  {DBEdit12, "UF"},       {DBEdit10, "CEP"},  {DBEdit7, "OBS"}};
    // Each box reads and writes its column of the current Clientes row through DSclientes.
    for (const auto& [box, column] : colunas) box->bind(dm->DSclientes, QLatin1String(column));
    DBtipo->bind(dm->DSclientes, QStringLiteral("CLASSIFICACAO"));
    // The classification's choices come from DStipo2, which FormShow opens through Tipo2.
    DBtipo->setListSource(dm->DStipo2, QStringLiteral("TIPO2"), QStringLiteral("TIPO2"));

    // Tab order as the user fills a client in.
    const QList<QWidget*> ordem = {DBEdit1, DBEdit2, DBtipo, DBEdit14, DBEdit4, DBEdit3, DBEdit13, DBEdit5,
                                   DBEdit6, DBEdit8, DBEdit9, DBEdit11, DBEdit12, DBEdit10, DBEdit7};
    // StrongFocus lets Tab reach every box, including the list, in the order below.
    for (QWidget* w : ordem) w->setFocusPolicy(Qt::StrongFocus);
    for (int i = 0; i + 1 < ordem.size(); ++i) setTabOrder(ordem[i], ordem[i + 1]);
    // The id box is left out of the boxes the edit form switches, and is disabled, because the id
    // is never typed.
    setBoxes(ordem.mid(1));  // the thirteen boxes and the list
    DBEdit1->setEnabled(false);
    enableEnterMovesFocus(this);
    highlightFocus(this);

    // Leaving the classification list decides which of CPF and CNPJ stays enabled.
    DBtipo->onExit = [this] { DBtipoExit(); };
    warnOfInvalidCpfCnpj(DBEdit14);
    warnOfInvalidCpfCnpj(DBEdit4);
    // The window follows the state of Clientes.
    followQuery(dm->Clientes);

    modoConsulta();
}

// Each showing puts back the full client list, so the form never keeps whatever SQL another window
// left on the shared query.
void TFRcadastro::FormShow() {
    TDatamodule1* dm = Datamodule1;
    modoConsulta();
    db::Query* clientes = dm->Clientes;
    clientes->close();
    clientes->setSql(todosOsClientes());
    clientes->open();
    dm->Tipo2->open();
}

void TFRcadastro::FormClose() {
    db::Query* clientes = Datamodule1->Clientes;
    if (clientes->isEditing()) clientes->cancel();
    modoConsulta();
}

void TFRcadastro::BTnovoClick() {
    db::Query* clientes = Datamodule1->Clientes;
    clientes->insert();
    // A new row starts as a natural person, so its CNPJ box starts disabled.
    clientes->fieldByName(QStringLiteral("CLASSIFICACAO")).setAsString(fisica());
    restaura();
    DBEdit4->setEnabled(false);
    focusBox(DBEdit2);
}

void TFRcadastro::BTalterarClick() {
    Datamodule1->Clientes->edit();
    restaura();
    focusBox(DBEdit2);
}

// Choosing "FÍSICA" clears the CNPJ, enables the CPF box and moves there; any other classification
// clears the CPF and moves to the CNPJ. Leaving the list while browsing puts the row into edit
// mode.
void TFRcadastro::DBtipoExit() {
    db::Query* clientes = Datamodule1->Clientes;
    const bool pessoa = DBtipo->text() == fisica();
    if (!clientes->isEditing()) clientes->edit();
    clientes->fieldByName(pessoa ? QStringLiteral("CNPJ") : QStringLiteral("CPF")).clear();
    DBEdit4->setEnabled(!pessoa);
    DBEdit14->setEnabled(pessoa);
    focusBox(pessoa ? DBEdit14 : DBEdit4);
}

// The query runs on the shared Tra. The current row's id, which is null on a new row, is excluded
// with IS DISTINCT FROM, so a row is never reported as its own duplicate, while a new row is
// compared with every row.
QString TFRcadastro::perguntaDeDuplicado() {
    db::Query* clientes = Datamodule1->Clientes;
    const QVariant id = clientes->fieldByName(QStringLiteral("ID_CLIENTE")).value();
    db::Query busca;
    busca.setDatabase(Datamodule1->Base);
    busca.setTransaction(Datamodule1->Tra);
    // Each test reads through its column's index. A number is looked up bare,
    // as the box stores it, and laid out, as older rows may hold it.
    auto outro = [&](const QString& coluna, const QString& valor) -> QString {
        // An empty column is not searched, so two clients without a CNPJ are never taken as
        // duplicates.
        if (valor.isEmpty()) return {};
        busca.close();
        busca.setSql({QStringLiteral("SELECT FIRST 1 ID_CLIENTE, CLIENTE FROM CLIENTES WHERE %1 IN (:A, :B)"
                                     " AND ID_CLIENTE IS DISTINCT FROM :ID")
                          .arg(coluna)});
        const QString bruto = coluna == QLatin1String("CLIENTE") ? valor : cpfcnpj::semPontuacao(valor);
        busca.setParam(QStringLiteral("A"), bruto);
        // For a name both parameters hold the same text; for a document, A holds the digits alone
        // and B the same digits after cpfcnpj::formatar.
        busca.setParam(QStringLiteral("B"), coluna == QLatin1String("CLIENTE") ? bruto : cpfcnpj::formatar(bruto));
        busca.setParam(QStringLiteral("ID"), id);
        busca.open();
        if (busca.isEmpty()) return {};
        // A match reads as the other client's name and its number, for example "JOÃO (nº 12)".
        return QStringLiteral("%1 (nº %2)")
            .arg(busca.fieldByName(QStringLiteral("CLIENTE")).asString())
            .arg(busca.fieldByName(QStringLiteral("ID_CLIENTE")).asInteger());
    };
    const struct {
        const char* coluna;
        const char* como;
    } testes[] = {{"CPF", "este CPF"}, {"CNPJ", "este CNPJ"}, {"CLIENTE", "este nome"}};
    // CPF is tested first, then CNPJ, then the name. The first match alone makes the question, so
    // a client matching on two columns is asked about only one.
    for (const auto& t : testes) {
        const QString coluna = QLatin1String(t.coluna);
        const QString cadastrado = outro(coluna, clientes->fieldByName(coluna).asString().trimmed());
        if (!cadastrado.isEmpty())
            return QStringLiteral("Já existe um cadastro com %1: %2. Gravar assim mesmo?").arg(QLatin1String(t.como), cadastrado);
    }
    return {};
}

void TFRcadastro::BTsalvarClick() {
    // A nameless client is never saved: FRmensagem5 is shown and the cursor goes back to the name.
    if (DBEdit2->text().isEmpty()) {
        FRmensagem5->showModal();
        focusBox(DBEdit2);
        return;
    }
    db::Query* clientes = Datamodule1->Clientes;
    clientes->edit();
    // What the boxes show goes into the row first: the duplicate check reads it.
    emit clientes->updateRecord();
    const QString pergunta = perguntaDeDuplicado();
    // Answering no leaves the row unposted, still being edited.
    if (!pergunta.isEmpty() && !platform::askYesNo(pergunta)) return;
    clientes->post();
    clientes->applyUpdates();
    // commitRetaining keeps Tra open, so the queries that share it stay open.
    Datamodule1->Tra->commitRetaining();
    FRmensagem1->showModal();
    restaura();
    DBEdit14->setEnabled(false);
    DBEdit4->setEnabled(false);
}

void TFRcadastro::BTcancelarClick() {
    Datamodule1->Clientes->cancel();
    restaura();
    DBEdit14->setEnabled(false);
    DBEdit4->setEnabled(false);
}

void TFRcadastro::BTexcluirClick() {
    db::Query* clientes = Datamodule1->Clientes;
    // Only FRmensagem6 is shown, and only when there is a current row; this handler changes no
    // row.
    if (clientes->isOpen() && !clientes->isEmpty()) FRmensagem6->showModal();
}

void TFRcadastro::BTconsultarClick() { FRconsultacli->showModal(); }
