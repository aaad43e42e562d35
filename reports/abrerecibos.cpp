/*
 * Builds the receipts-by-period window, shared by three subclasses that differ only in a Design. A
 * Design holds the form name, width, title, periodo::Tipo and button font size. The constructor
 * lays out two date pickers and a "Visualizar" button, then creates a periodo::Relatorio for the
 * chosen tipo over Datamodule1's connections. The Relatorio's query, row source and report are
 * exposed through public pointers. Clicking the button runs the report for the picked dates, fills
 * in the preview's sending details and CSV export, and shows the preview.
 */
#include "reports/abrerecibos.h"

#include "data/datamodule.h"
#include "platform/messages.h"
#include "reporting/exportdialogs.h"
#include "reports/periodo.h"
#include "reports/planilha.h"
#include "widgets/buttons.h"
#include "widgets/entermovesfocus.h"
#include "widgets/fonts.h"
#include "widgets/headerbar.h"
#include "widgets/placing.h"

#include <QDate>
#include <QDateEdit>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>

// These globals stay null until some other code creates the windows and assigns them.
TFRabrerecibos1* FRabrerecibos1 = nullptr;
TFRabrerecibos2* FRabrerecibos2 = nullptr;
TFRabrerecibos3* FRabrerecibos3 = nullptr;

using widgets::uiFont;

namespace {

// adjustSize fits the label to its text, so callers only give its top-left corner.
QLabel* caption(QWidget* parent, const char* name, const QString& text, int x, int y) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setFont(uiFont(QStringLiteral("Segoe UI"), 16));
    l->adjustSize();
    l->move(x, y);
    return l;
}

// The display format follows the default locale's short date, and StrongFocus lets both Tab and
// clicks reach the editor.
QDateEdit* datePicker(QWidget* parent, const char* name, const QRect& r) {
    auto* d = new QDateEdit(parent);
    d->setObjectName(QLatin1String(name));
    d->setGeometry(r);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    d->setFocusPolicy(Qt::StrongFocus);
    return d;
}

}  // namespace

// Height is fixed at 234 and only the width comes from the Design. The close button sits at x 353
// for both the 384 and 385 widths.
TFRabrerecibosBase::TFRabrerecibosBase(const Design& design)
    : Form(QLatin1String(design.name), QRect(350, 220, design.width, 234)) {
    setBackground(QColor(240, 240, 240));
    widgets::HeaderBar* strip = addHeaderBar(design.title, 34, 16, QStringLiteral("Segoe UI Semibold"));
    strip->setCloseGeometry(QRect(353, 1, 32, 32));
    strip->closeButton()->setObjectName(QStringLiteral("BTfechar"));

    Lrecebi = caption(this, "Lrecebi", QStringLiteral("Data Inicial"), 74, 72);
    Label1 = caption(this, "Label1", QStringLiteral("Data Final"), 216, 72);
    Medtini = datePicker(this, "Medtini", QRect(74, 93, 100, 25));
    Medtfim = datePicker(this, "Medtfim", QRect(216, 93, 100, 25));
    widgets::nameByLabel(Medtini, Lrecebi);
    widgets::nameByLabel(Medtfim, Label1);
    Panel1 = new widgets::PanelButton(QStringLiteral("Visualizar"), this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(74, 152, 241, 41);
    Panel1->setFont(uiFont(QStringLiteral("Segoe UI"), design.buttonPixelSize));
    Panel1->setColors(QColor(68, 68, 68), Qt::white);
    Panel1->setCursor(Qt::PointingHandCursor);
    // The tab order runs from start date to end date to button, and enableEnterMovesFocus lets
    // Enter step through the same sequence.
    setTabOrder(Medtini, Medtfim);
    setTabOrder(Medtfim, Panel1);
    widgets::enableEnterMovesFocus(this);

    // Datamodule1 must already exist. The three pointers below point into the Relatorio owned by
    // relatorio_, so they remain valid only while this form lives.
    relatorio_ = std::make_unique<periodo::Relatorio>(design.tipo, Datamodule1->Base, Datamodule1->Tra, this);
    qryRelatorio = relatorio_->qryRelatorio;
    fdsEvento = &relatorio_->fdsEvento;
    rptEvento = &relatorio_->rptEvento;

    widgets::onClick(Panel1, this, [this] { Panel1Click(); });
}

// Defined here rather than in the header, where periodo::Relatorio is only declared, so unique_ptr
// can delete a complete type.
TFRabrerecibosBase::~TFRabrerecibosBase() = default;

// Both dates reset to today each time the form is shown.
void TFRabrerecibosBase::FormShow() {
    Medtini->setDate(QDate::currentDate());
    Medtfim->setDate(QDate::currentDate());
    Medtini->setFocus(Qt::OtherFocusReason);
}

void TFRabrerecibosBase::Panel1Click() {
    // The report is run first, then its layout title is read for the preview extras.
    relatorio_->abrir(Medtini->date(), Medtfim->date());
    const QString titulo = rptEvento->layout().title;
    const QString periodo = QStringLiteral("%1 a %2").arg(Medtini->date().toString(QStringLiteral("dd-MM-yyyy")),
                                                          Medtfim->date().toString(QStringLiteral("dd-MM-yyyy")));
    // The first lambda captures the title and the "dd-MM-yyyy a dd-MM-yyyy" period by value, so it
    // keeps the values from this click. The CSV action captures this, so the form must outlive the
    // preview.
    rptEvento->setPreviewExtras(
        {[titulo, periodo] { return reporting::Envio{titulo + QStringLiteral(" ") + periodo, titulo, QString()}; },
         {{QStringLiteral("Planilha CSV"), [this](QWidget* preview) { salvarPlanilha(preview); }}}});
    rptEvento->ShowReport(true);
}

void TFRabrerecibosBase::salvarPlanilha(QWidget* preview) {
    const QString arquivo = QFileDialog::getSaveFileName(
        preview, QStringLiteral("Exportar planilha"), reporting::suggestedFileName(rptEvento->layout().title, QStringLiteral(".csv")),
        QStringLiteral("Planilha CSV (*.csv)"));
    // An empty name means the dialog was cancelled, and nothing is written.
    if (arquivo.isEmpty()) return;
    QString erro;
    if (!periodo::gravarPlanilha(*relatorio_, arquivo, &erro)) platform::showErrorBox(erro);
}

// Each subclass passes a Design aggregate; the last field is the button's pixel size.
TFRabrerecibos1::TFRabrerecibos1()
    : TFRabrerecibosBase({"FRabrerecibos1", 384, QStringLiteral("Relatório de Recibos - Recebimentos"),
                          periodo::Tipo::Recebimento, 16}) {}

TFRabrerecibos2::TFRabrerecibos2()
    : TFRabrerecibosBase({"FRabrerecibos2", 385, QStringLiteral("Relatório de Recibos - Pagamentos"),
                          periodo::Tipo::Pagamento, 13}) {}

TFRabrerecibos3::TFRabrerecibos3()
    : TFRabrerecibosBase({"FRabrerecibos3", 385, QStringLiteral("Relatório de Recibos -TODOS OS RECIBOS"),
                          periodo::Tipo::Todos, 13}) {}
