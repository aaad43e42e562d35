/*
 * The receipt editor. It builds boxes bound to the data module's receipt, issuer and kind
 * datasets, wires their handlers, and switches between browsing and editing through EditForm's
 * modoConsulta and restaura. Typed values go straight into the shared Recibos row. Leaving the
 * date or value box fills the date-in-words and amount-in-words columns, and saving posts, applies
 * and commits on the shared transaction Tra. Printing reads the current row together with the
 * issuer record the Emitente query stands on. The repeat button hands a saved receipt to
 * FRrepetir. FormShow reopens every dataset, so each show reads the data afresh.
 */
#include "receipts/recibo.h"

#include "data/datamodule.h"
#include "dialogs/mensagens.h"
#include "platform/messages.h"
#include "receipts/consultarec.h"
#include "rules/cpfcnpj.h"
#include "rules/extens.h"
#include "receipts/impressao.h"
#include "receipts/repetir.h"
#include "registers/cademitente.h"
#include "registers/consultacli2.h"
#include "reporting/report.h"
#include "widgets/buttons.h"
#include "widgets/colors.h"
#include "widgets/cpfcnpjbox.h"
#include "widgets/dbedit.h"
#include "widgets/dbimage.h"
#include "widgets/dblookupcombo.h"
#include "widgets/entermovesfocus.h"
#include "widgets/focushighlighter.h"
#include "widgets/fonts.h"
#include "widgets/headerbar.h"
#include "widgets/placing.h"
#include "widgets/prefixsearch.h"
#include "widgets/step.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>

// Form-wide pointer, null until some code assigns an instance to it.
TFRrecibo* FRrecibo = nullptr;

using namespace widgets;

namespace {

// Dark gray for the issuer-side captions, setting them apart from the black captions of the
// receipt side.
const QColor kIssuerLabel(42, 42, 42);

// Places the caption at (x, y) in 16-point Segoe UI, in the semibold face when asked, black unless
// a color is given.
QLabel* label(QWidget* parent, const QString& text, int x, int y, bool semibold = false, const QColor& color = Qt::black) {
    return placeLabel(parent, text, QPoint(x, y), uiFont(semibold ? QStringLiteral("Segoe UI Semibold") : QStringLiteral("Segoe UI"), 16),
                      color);
}

// Places a box of type Box with its object name and geometry, in the same 16-point font as the
// captions.
template <typename Box>
Box* box(QWidget* parent, const char* name, const QRect& r) {
    return placeBox<Box>(parent, name, r, uiFont(QStringLiteral("Segoe UI"), 16));
}

// A box named by the label over it.
template <typename Box>
Box* box(QLabel* label, const char* name, const QRect& r) {
    return placeBoxFor<Box>(label, name, r, uiFont(QStringLiteral("Segoe UI"), 16));
}

// Panel buttons use 13-point bold Segoe UI, smaller than the boxes, in the color given.
PanelButton* panelButton(QWidget* parent, const char* name, const QString& caption, const QRect& r, const QColor& color) {
    return placePanelButton(parent, name, caption, r, color, uiFont(QStringLiteral("Segoe UI"), 13, true));
}

}  // namespace

// The six captions are given in the order new, alter, delete, find, save, cancel. Datamodule1 must
// already exist: its queries and data sources are used below without a null check.
TFRrecibo::TFRrecibo()
    : EditForm(QStringLiteral("FRrecibo"), QRect(155, 55, 785, 546), {42, QSize(40, 40)},
               {QStringLiteral("Novo Recibo"), QStringLiteral("Alterar Recibo"), QStringLiteral("Excluir Recibo"),
                QStringLiteral("Localizar Recibo"), QStringLiteral("Salvar Recibo"), QStringLiteral("Cancelar Recibo")}) {
    setBackground(QColor(240, 240, 240));
    addEditHeader(QStringLiteral("EMITIR RECIBOS"));
    TDatamodule1* dm = Datamodule1;

    // Both layouts are built once, one per sheet arrangement, and kept for the form's life; Image2
    // and Image3 print through them.
    rptReport = std::make_unique<reporting::Report>(impressao::modelo(impressao::Folha::Uma));
    rptReport1 = std::make_unique<reporting::Report>(impressao::modelo(impressao::Folha::Duas));

    // A query of the form's own on the shared database and transaction; here it serves only the
    // name completion in DBemitenteKeyUp.
    Query1 = new db::Query(this);
    Query1->setObjectName(QStringLiteral("Query1"));
    Query1->setDatabase(dm->Base);
    Query1->setTransaction(dm->Tra);

    DBtipo = box<DBLookupCombo>(label(this, QStringLiteral("Recibo de "), 20, 42, true), "DBtipo", QRect(20, 64, 175, 28));
    DBEdit1 = box<DBEdit>(label(this, QStringLiteral("nº"), 215, 42), "DBEdit1", QRect(215, 64, 79, 28));

    // legenda() replaces this caption on show, on a new receipt, and when the kind box changes or
    // is left. The minimum width leaves room for either caption.
    Lrecebi = label(this, QStringLiteral("Paguei à"), 20, 98, true);
    Lrecebi->setObjectName(QStringLiteral("Lrecebi"));
    Lrecebi->setMinimumWidth(200);
    // Named by "Recebi de" or "Paguei à", as the kind of receipt says.
    DBemitente = box<DBEdit>(Lrecebi, "DBemitente", QRect(20, 120, 600, 28));
    // Names typed here are stored in capitals.
    DBemitente->setCharCase(CharCase::Upper);
    DBcpfcnpjemitente = box<DBEdit>(label(this, QStringLiteral("CPF/CNPJ"), 20, 152), "DBcpfcnpjemitente", QRect(20, 174, 200, 28));
    Panel4 = panelButton(this, "Panel4", QStringLiteral("Incluir no Cadastro"), QRect(230, 174, 180, 28), palette().color(QPalette::Highlight));
    Panel1 = panelButton(this, "Panel1", QStringLiteral("Selecionar do Cadastro"), QRect(20, 208, 200, 28), QColor(67, 78, 84));

    DBreferente = box<DBEdit>(label(this, QStringLiteral("Referente à"), 20, 240), "DBreferente", QRect(20, 262, 600, 28));
    DBreferente2 = box<DBEdit>(this, "DBreferente2", QRect(20, 294, 600, 28));
    DBreferente2->setAccessibleName(QStringLiteral("Referente à, segunda linha"));

    DBdata = box<DBEdit>(label(this, QStringLiteral("Data do Recebimento"), 20, 326), "DBdata", QRect(20, 348, 167, 28));
    DBvalor = box<DBEdit>(label(this, QStringLiteral("Valor"), 200, 326), "DBvalor", QRect(200, 348, 167, 28));
    DBvalor->setAlignment(Qt::AlignRight);
    // A hidden box bound to DATARECIBO: DBdataExit and BTnovoClick fill it from the date, and
    // nobody types in it.
    DBdatarecibo = box<DBEdit>(this, "DBdatarecibo", QRect(380, 348, 10, 28));
    DBdatarecibo->hide();
    DBdatarecibo->setAccessibleName(QStringLiteral("Data do recibo"));
    // Read-only and hidden: VALOREXTENSO is written only by DBvalorExit from the value.
    DBvalorextenso = box<DBEdit>(this, "DBvalorextenso", QRect(395, 348, 10, 28));
    DBvalorextenso->setReadOnly(true);
    DBvalorextenso->hide();
    DBvalorextenso->setAccessibleName(QStringLiteral("Valor por extenso"));

    DBcliente = box<DBLookupCombo>(label(this, QStringLiteral("EMITENTE - Nome da Empresa ou Profissional "), 20, 384, false, kIssuerLabel),
                                   "DBcliente", QRect(20, 406, 535, 28));
    DBcpfcnpjcliente = box<DBEdit>(label(this, QStringLiteral("EMITENTE - CPF/CNPJ"), 565, 384, false, kIssuerLabel),
                                   "DBcpfcnpjcliente", QRect(565, 406, 200, 28));
    DBlocal = box<DBEdit>(label(this, QStringLiteral("EMITENTE - Cidade"), 20, 438, false, kIssuerLabel), "DBlocal",
                          QRect(20, 460, 535, 28));
    Panel2 = panelButton(this, "Panel2", QStringLiteral("Alterar Dados do Emitente"), QRect(565, 460, 200, 28), QColor(67, 78, 84));
    DBImage1 = new DBImage(this);
    DBImage1->setObjectName(QStringLiteral("DBImage1"));
    DBImage1->hide();
    DBImage1->setAccessibleName(QStringLiteral("Logomarca do emitente"));

    // The print area, right column, shown only while browsing.
    QList<QWidget*> impressao;
    // Top is the frame's y. The button sits 5 px inside, and the two captions start 2 px and 24 px
    // below the 100 px frame, so top 44 puts them at 146 and 168. All four widgets join the
    // browse-only list.
    auto printArea = [this, &impressao](const char* name, int top, const QString& sheets) {
        auto* frame = new QFrame(this);
        frame->setFrameShape(QFrame::Box);
        frame->setGeometry(645, top, 120, 100);
        auto* picture = new PictureButton(QStringLiteral("imprimir"), QStringLiteral("Cadastro"), this);
        picture->setObjectName(QLatin1String(name));
        picture->setGeometry(655, top + 5, 100, 90);
        picture->setAccessibleName(QStringLiteral("Imprimir ") + sheets);
        QLabel* print = label(this, QStringLiteral("IMPRIMIR"), 645, top + 102, true);
        QLabel* count = label(this, sheets, 645, top + 124);
        impressao << frame << picture << print << count;
        return picture;
    };
    Image2 = printArea("Image2", 44, QStringLiteral("1 recibo/folha"));
    Image3 = printArea("Image3", 196, QStringLiteral("2 recibos/folha"));
    // The saved receipt made to repeat every month, beside its printing.
    BTrepetir = panelButton(this, "BTrepetir", QStringLiteral("REPETIR TODO MÊS"), QRect(645, 346, 120, 32), kOrange);
    BTrepetir->setFont(uiFont(QStringLiteral("Segoe UI"), 11, true));
    impressao << BTrepetir;
    setBrowseOnly(impressao);

    // Bindings.
    DBtipo->bind(dm->DSrecibos, QStringLiteral("TIPO"));
    DBtipo->setListSource(dm->DStipo, QStringLiteral("TIPO"), QStringLiteral("TIPO"));
    DBEdit1->bind(dm->DSrecibos, QStringLiteral("ID_RECIBO"));
    // On RECIBOS the columns are crossed against the captions: EMITENTE holds the other party and
    // CLIENTE the issuer, whose list is drawn from EMITENTE.EMITENTE.
    DBemitente->bind(dm->DSrecibos, QStringLiteral("EMITENTE"));
    DBcpfcnpjemitente->bind(dm->DSrecibos, QStringLiteral("CPFCNPJEMITENTE"));
    DBreferente->bind(dm->DSrecibos, QStringLiteral("REFERENTE"));
    DBreferente2->bind(dm->DSrecibos, QStringLiteral("OBS"));
    DBdata->bind(dm->DSrecibos, QStringLiteral("DATA"));
    DBdatarecibo->bind(dm->DSrecibos, QStringLiteral("DATARECIBO"));
    DBvalor->bind(dm->DSrecibos, QStringLiteral("VALOR"));
    DBvalorextenso->bind(dm->DSrecibos, QStringLiteral("VALOREXTENSO"));
    DBcliente->bind(dm->DSrecibos, QStringLiteral("CLIENTE"));
    DBcliente->setListSource(dm->DSemitente, QStringLiteral("EMITENTE"), QStringLiteral("EMITENTE"));
    // CPF/CNPJ, city and logo are bound to the issuer dataset, not the receipt, so they show
    // whatever issuer record the Emitente query stands on. FormShow and DBclienteKeyDown move that
    // record.
    DBcpfcnpjcliente->bind(dm->DSemitente, QStringLiteral("CPFCNPJ"));
    DBlocal->bind(dm->DSemitente, QStringLiteral("CIDADE"));
    DBImage1->bind(dm->DSemitente, QStringLiteral("FOTO_MARC"));

    setBoxes({DBtipo, DBemitente, DBcpfcnpjemitente, DBreferente, DBreferente2, DBdata, DBvalor, DBcliente});
    for (QWidget* w : caixas_) w->setFocusPolicy(Qt::StrongFocus);
    // Number, issuer CPF/CNPJ and city are display only; taking them out of focus keeps Enter and
    // Tab from stopping on them.
    for (QWidget* w : {static_cast<QWidget*>(DBEdit1), static_cast<QWidget*>(DBcpfcnpjcliente), static_cast<QWidget*>(DBlocal)}) {
        w->setEnabled(false);
        w->setFocusPolicy(Qt::NoFocus);
    }
    for (int i = 0; i + 1 < caixas_.size(); ++i) setTabOrder(caixas_[i], caixas_[i + 1]);
    enableEnterMovesFocus(this);
    highlightFocus(this);

    // Handlers.
    onClick(Panel1, this, [this] { Panel1Click(); });
    onClick(Panel2, this, [this] { Panel2Click(); });
    onClick(Panel4, this, [this] { Panel4Click(); });
    onClick(Image2, this, [this] { Image2Click(); });
    onClick(Image3, this, [this] { Image3Click(); });
    onClick(BTrepetir, this, [this] { BTrepetirClick(); });
    // Both the change and the leaving of the kind box relabel the other party's caption, so the
    // caption follows the kind whichever way it was set.
    DBtipo->onChange = [this] { legenda(); };
    DBtipo->onExit = [this] { legenda(); };
    DBemitente->onKeyUp = [this](QKeyEvent* key) { DBemitenteKeyUp(key); };
    DBcpfcnpjemitente->onExit = [this] { DBcpfcnpjemitenteExit(); };
    warnOfInvalidCpfCnpj(DBcpfcnpjemitente);
    DBdata->onExit = [this] { DBdataExit(); };
    DBvalor->onExit = [this] { DBvalorExit(); };
    DBcliente->onKeyDown = [this](QKeyEvent*) { DBclienteKeyDown(); };
    followQuery(dm->Recibos);

    // The form starts in browse mode.
    estadoinicial();
}

TFRrecibo::~TFRrecibo() = default;

// Prints the receipt the editor shows, as it shows it; nothing is written.
void TFRrecibo::Image2Click() { imprimir(*rptReport, impressao::Folha::Uma); }
// Two receipts per sheet, through the second layout.
void TFRrecibo::Image3Click() { imprimir(*rptReport1, impressao::Folha::Duas); }

// The issuer's data come from the record the issuer list stands on, and only
// when it is the receipt's own issuer; otherwise the user is told first.
void TFRrecibo::imprimir(reporting::Report& layout, impressao::Folha folha) {
    TDatamodule1* dm = Datamodule1;
    // Nothing is printed from a closed or empty receipt list.
    if (!dm->Recibos->isOpen() || dm->Recibos->isEmpty()) return;
    const impressao::Recibo recibo = impressao::doBanco(*dm->Recibos, *dm->Emitente);
    // The issuer warning is shown first, and printing still goes on after it.
    if (const QString aviso = impressao::avisoEmitente(recibo); !aviso.isEmpty()) platform::showMessage(aviso);
    impressao::preencher(layout, folha, recibo);
    // The lambda keeps its own copy of the receipt and looks up the client's e-mail by the other
    // party's name only when the preview action runs.
    layout.setPreviewExtras({[recibo] { return impressao::envio(recibo, Datamodule1->emailDoCliente(recibo.outroNome)); }, {}});
    layout.ShowReport(true);
}

// Only a saved receipt can repeat: a row without ID_RECIBO returns silently. A missing date gets
// its own message here, before the repeat dialog opens. A zero answer from FRrepetir shows
// nothing; any other number is the new monthly receipt's and is announced.
void TFRrecibo::BTrepetirClick() {
    db::Query* r = Datamodule1->Recibos;
    if (!r->isOpen() || r->isEmpty() || r->fieldByName(QStringLiteral("ID_RECIBO")).isNull()) return;
    const qint64 numero = r->fieldByName(QStringLiteral("ID_RECIBO")).asInteger();
    if (r->fieldByName(QStringLiteral("DATA")).isNull()) {
        platform::showMessage(QStringLiteral("O recibo nº %1 não tem data: altere-o, dê-lhe a data do recebimento e tente de novo.").arg(numero));
        return;
    }
    const qint64 mensal = FRrepetir->repetir(numero, r->fieldByName(QStringLiteral("DATA")).asDate(),
                                             r->fieldByName(QStringLiteral("REFERENTE")).asString());
    if (mensal)
        platform::showMessage(QStringLiteral("O recibo nº %1 vai se repetir todo mês (recibo mensal nº %2). Emita os próximos na janela "
                                             "RECIBOS MENSAIS, no painel RECIBOS.")
                                  .arg(numero)
                                  .arg(mensal));
}

// Day padded to two digits, month name from the default QLocale, year padded to four. Day 5 gives
// "05" and year 987 gives "0987". The month's language follows the default locale.
QString TFRrecibo::dataPorExtenso(const QDate& date) {
    const QLocale locale;
    return QStringLiteral("%1 de %2 de %3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(locale.monthName(date.month(), QLocale::LongFormat))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

// Closing before replacing the statement and opening again makes the query read afresh, even when
// the SQL is unchanged.
void TFRrecibo::reabrir(db::Query* query, const QStringList& sql) {
    query->close();
    query->setSql(sql);
    query->open();
}

// modoConsulta switches to browsing; the issuer CPF/CNPJ box is then disabled again.
void TFRrecibo::estadoinicial() {
    modoConsulta();
    DBcpfcnpjcliente->setEnabled(false);
}

// Only the exact kind "PAGAMENTO" selects the paying caption. Any other text, empty included,
// gives "Recebi de". adjustSize fits the label to the new text.
void TFRrecibo::legenda() {
    Lrecebi->setText(DBtipo->text() == QLatin1String("PAGAMENTO") ? QStringLiteral("Paquei à") : QStringLiteral("Recebi de"));
    Lrecebi->adjustSize();
}

// Receipts are read newest first, so the row shown on opening is the highest number. Emitente is
// put on its first record before the lookup below may move it to the receipt's own issuer.
void TFRrecibo::FormShow() {
    TDatamodule1* dm = Datamodule1;
    estadoinicial();
    reabrir(dm->Clientes, {QStringLiteral("SELECT * FROM CLIENTES"), QStringLiteral("ORDER BY CLIENTE")});
    reabrir(dm->Recibos, {QStringLiteral("SELECT * FROM RECIBOS"), QStringLiteral("ORDER BY ID_RECIBO DESC")});
    reabrir(dm->Emitente, {QStringLiteral("SELECT * FROM EMITENTE")});
    dm->Emitente->first();
    // With no receipt there is no row to name the issuer in: the receipt side
    // is left alone. A receipt whose issuer is in no issuer record keeps the
    // name it was saved with; it is not given the first issuer's.
    if (!dm->Recibos->isEmpty()) {
        const QString emitente = dm->Recibos->fieldByName(QStringLiteral("CLIENTE")).asString();
        if (dm->Emitente->locate(QStringLiteral("EMITENTE"), emitente)) DBcliente->setKeyValue(emitente);
    }
    reabrir(dm->Tipo, {QStringLiteral("SELECT * FROM TIPO"), QStringLiteral("ORDER BY ID_TIPO")});
    legenda();
}

// Issuer and client lists are reread and put on their first rows. The new receipt then gets
// today's date, that date in words and the kind RECEBIMENTO. DATARECIBO is filled only if the date
// was taken.
void TFRrecibo::BTnovoClick() {
    TDatamodule1* dm = Datamodule1;
    reabrir(dm->Emitente, {QStringLiteral("SELECT * FROM EMITENTE")});
    dm->Emitente->first();
    reabrir(dm->Clientes, {QStringLiteral("SELECT * FROM CLIENTES"), QStringLiteral("ORDER BY CLIENTE")});
    dm->Clientes->first();
    db::Query* r = dm->Recibos;
    r->insert();
    r->fieldByName(QStringLiteral("DATA")).setAsDate(QDate::currentDate());
    if (!r->fieldByName(QStringLiteral("DATA")).isNull())
        r->fieldByName(QStringLiteral("DATARECIBO")).setAsString(dataPorExtenso(r->fieldByName(QStringLiteral("DATA")).asDate()));
    r->fieldByName(QStringLiteral("TIPO")).setAsString(QStringLiteral("RECEBIMENTO"));
    restaura();
    legenda();
    DBtipo->setFocus(Qt::OtherFocusReason);
}

// Puts the current receipt into editing; restaura switches the boxes to editing and focus goes to
// the kind box.
void TFRrecibo::BTalterarClick() {
    Datamodule1->Recibos->edit();
    restaura();
    DBtipo->setFocus(Qt::OtherFocusReason);
}

// Saving takes four steps in order. updateRecord pushes the typed value into the field before
// DBvalorExit reads it. Post then writes the row, applyUpdates sends it, and commitRetaining
// commits while keeping the transaction's datasets open. Then the saved notice shows and the boxes
// return.
void TFRrecibo::BTsalvarClick() {
    db::Query* r = Datamodule1->Recibos;
    // A receipt without its issuer is seldom meant; printing it would warn only later.
    if (r->fieldByName(QStringLiteral("CLIENTE")).asString().trimmed().isEmpty() &&
        !platform::askYesNo(QStringLiteral("O recibo está sem emitente. Gravar assim mesmo?")))
        return;
    r->edit();
    // The amount in words follows the value typed even when the value box
    // was not left (the toolbar takes no focus; Ctrl+S saves from the box).
    DBvalor->updateRecord();
    DBvalorExit();
    r->post();
    r->applyUpdates();
    Datamodule1->Tra->commitRetaining();
    FRmensagem12->showModal();
    restaura();
}

void TFRrecibo::BTcancelarClick() {
    db::Query* r = Datamodule1->Recibos;
    r->cancel();
    // The oldest receipt, the last of the newest-first list: the same list
    // asked for oldest first has it as its first row, where walking to the
    // end would read every receipt.
    reabrir(r, {QStringLiteral("SELECT * FROM RECIBOS"), QStringLiteral("ORDER BY ID_RECIBO")});
    r->first();
    restaura();
}

// Delete and find only open their dialogs; this method changes nothing itself.
void TFRrecibo::BTexcluirClick() { FRmensagem10->showModal(); }
void TFRrecibo::BTconsultarClick() { FRconsultarec->showModal(); }

// Completes the other party's name from CLIENTES while typing. The query is closed and cleared
// first, so any early return leaves it closed. The first name, in name order, that starts with the
// typed text is appended, and the added part is selected so further typing replaces it: typed "CA"
// and found "CASA AZUL" selects from 2 for 7 characters.
void TFRrecibo::DBemitenteKeyUp(const QKeyEvent* key) {
    if (!widgets::typesText(key)) return;
    Query1->close();
    Query1->clearSql();
    if (DBEdit1->text().isEmpty()) return;  // a new receipt, not saved yet
    const QString typed = DBemitente->text();
    Query1->setSql({QStringLiteral("SELECT * FROM CLIENTES WHERE ") + prefixCondition(QStringLiteral("CLIENTE")) + QStringLiteral(" ORDER BY CLIENTE")});
    setPrefixParams(Query1, typed);
    Query1->open();
    const QString found = Query1->isEmpty() ? QString() : Query1->fieldByName(QStringLiteral("CLIENTE")).asString();
    if (found.isEmpty()) return;
    const int n = int(typed.size());
    DBemitente->setTypedText(typed + found.mid(n));
    DBemitente->setSelection(n, int(DBemitente->text().size()) - n);
}

// Formats the CPF/CNPJ on leaving the box, and rewrites the box only when the formatting changed
// the text.
void TFRrecibo::DBcpfcnpjemitenteExit() {
    const QString formatted = cpfcnpj::formatar(DBcpfcnpjemitente->text());
    if (formatted != DBcpfcnpjemitente->text()) DBcpfcnpjemitente->setTypedText(formatted);
}

// With no date, DATARECIBO is left as it is. Otherwise the row is put into editing and the date in
// words is written again.
void TFRrecibo::DBdataExit() {
    db::Query* r = Datamodule1->Recibos;
    if (r->fieldByName(QStringLiteral("DATA")).isNull()) return;
    r->edit();
    r->fieldByName(QStringLiteral("DATARECIBO")).setAsString(dataPorExtenso(r->fieldByName(QStringLiteral("DATA")).asDate()));
}

// With an empty value box, the amount in words is left as it is. The Money value is turned from
// cents into reais for Extenso: 125000 cents becomes 1250.0.
void TFRrecibo::DBvalorExit() {
    if (DBvalor->text().isEmpty()) return;
    db::Query* r = Datamodule1->Recibos;
    r->edit();
    const db::Money valor = r->fieldByName(QStringLiteral("VALOR")).asMoney();
    r->fieldByName(QStringLiteral("VALOREXTENSO")).setAsString(Extenso(double(valor.cents()) / 100.0));
}

// Any key in the issuer list sets the receipt's issuer to the record the Emitente query stands on;
// with no issuer record, nothing changes.
void TFRrecibo::DBclienteKeyDown() {
    db::Query* emitente = Datamodule1->Emitente;
    if (!emitente->isOpen() || emitente->isEmpty()) return;
    DBcliente->setKeyValue(emitente->fieldByName(QStringLiteral("EMITENTE")).asString());
}

void TFRrecibo::Panel1Click() {
    // One row read tells, where counting them would read every receipt.
    if (Datamodule1->Recibos->isEmpty()) {
        platform::showMessage(QStringLiteral("É preciso criar um recibo para selecionar o cadastro"));
        return;
    }
    FRconsultacli2->showModal();
}

// Registers the receipt's other party as a client. It returns when the issuer box is empty. A name
// found exactly in CLIENTES only gets a notice. Otherwise a row is added with PADRAO "N", the
// name, the CPF/CNPJ box's text and the classification "FÍSICA" whatever the document, and the row
// is committed.
void TFRrecibo::Panel4Click() {
    if (DBcliente->text().isEmpty()) return;
    db::Query* clientes = Datamodule1->Clientes;
    if (clientes->locate(QStringLiteral("CLIENTE"), DBemitente->text())) {
        platform::showMessage(QStringLiteral("Este Cliente/Fornecedor já está cadastrado"));
        return;
    }
    clientes->insert();
    clientes->fieldByName(QStringLiteral("PADRAO")).setAsString(QStringLiteral("N"));
    clientes->fieldByName(QStringLiteral("CLIENTE")).setAsString(DBemitente->text());
    clientes->fieldByName(QStringLiteral("CPF")).setAsString(DBcpfcnpjemitente->text());
    clientes->fieldByName(QStringLiteral("CLASSIFICACAO")).setAsString(QStringLiteral("FÍSICA"));
    clientes->post();
    clientes->applyUpdates();
    Datamodule1->Tra->commitRetaining();
    platform::showMessage(QStringLiteral("Cadastro Efetuado com Sucesso"));
}

// Opens the issuer register, where the issuer's data are changed.
void TFRrecibo::Panel2Click() { FRcademitente->showModal(); }
