/*
 * Shows one year of receipts as bars with the year before as lines, and as a 13-row table with the
 * balance. The constructor lays out the widgets and wires the buttons, and FormShow opens the
 * current year. mostrarAno then reads the figures into ano_, which the chart's hints, the month
 * reports, printing, the PNG and the CSV all read afterwards. Each year shown builds a new chart,
 * so ligarGrafico must run again after every mostrarAno to connect the new series. The report and
 * the printed rows it reads belong to the window, so they stay alive while a preview is open.
 */
#include "reports/janelaresumo.h"

#include "data/datamodule.h"
#include "platform/messages.h"
#include "reporting/exportdialogs.h"
#include "reporting/report.h"
#include "reports/abrerecibos.h"
#include "reports/graficoresumo.h"
#include "widgets/buttons.h"
#include "widgets/colors.h"
#include "widgets/fonts.h"
#include "widgets/placing.h"
#include "widgets/step.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QDate>
#include <QDateEdit>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineSeries>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolTip>

#include <cmath>

// Null until the window is created.
TFRresumo* FRresumo = nullptr;

using namespace widgets;

namespace {

// Column indexes of TBmeses, left to right; kRecebido and kPago here are column numbers and are
// not the resumo series names.
enum Coluna { kMes, kRecebido, kPago, kSaldo };

// A cell of the table; the total's in bold on grey.
QTableWidgetItem* celula(const QTableWidget* tabela, const QString& texto, Qt::Alignment alinhamento, bool total) {
    // The table takes ownership of the item once setItem receives it.
    auto* c = new QTableWidgetItem(texto);
    // The caller's horizontal alignment is combined with vertical centring, so every cell is
    // centred in its row height.
    c->setTextAlignment(alinhamento | Qt::AlignVCenter);
    if (total) {
        QFont f = tabela->font();
        f.setBold(true);
        c->setFont(f);
        c->setBackground(QColor(230, 230, 230));
    }
    return c;
}

// The cells' texts a few pixels off the grid lines; a cell's own
// background (the total's) still fills it to the lines.
class ComMargem : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The cell's own background fills the full rect first. The base paint below gets a
        // narrower rect, so without this fill the total's grey would stop short of the grid lines.
        if (const QVariant fundo = index.data(Qt::BackgroundRole); fundo.canConvert<QBrush>()) p->fillRect(option.rect, fundo.value<QBrush>());
        QStyleOptionViewItem recuado(option);
        // 6 px of margin on the left and 8 px on the right, for the text only.
        recuado.rect.adjust(6, 0, -8, 0);
        QStyledItemDelegate::paint(p, recuado, index);
    }
};

// A month's row of the printed table, its amounts already written out.
QVariantList linhaImpressa(const QString& rotulo, const resumo::Totais& t) {
    // Same Brazilian locale as the on-screen table, so printed amounts match the screen character
    // for character.
    const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    // Four values in column order: label, received, paid, balance. BTimprimirClick relies on this
    // order when it reads the totals by position.
    return {rotulo, t.recebido.format(brasil), t.pago.format(brasil), t.saldo().format(brasil)};
}

}  // namespace

TFRresumo::TFRresumo() : Form(QStringLiteral("FRresumo"), QRect(30, 20, 960, 690)) {
    setBackground(QColor(240, 240, 240));
    addHeaderBar(QStringLiteral("RESUMO DO ANO"));

    BTanterior = new PictureButton(QStringLiteral("anterior"), QStringLiteral("Ano anterior"), this);
    BTanterior->setObjectName(QStringLiteral("BTanterior"));
    BTanterior->setGeometry(380, 42, 32, 32);
    Lano = new QLabel(this);
    Lano->setObjectName(QStringLiteral("Lano"));
    Lano->setGeometry(416, 40, 128, 36);
    Lano->setAlignment(Qt::AlignCenter);
    Lano->setFont(uiFont(QStringLiteral("Segoe UI"), 24, true));
    BTseguinte = new PictureButton(QStringLiteral("proxima"), QStringLiteral("Ano seguinte"), this);
    BTseguinte->setObjectName(QStringLiteral("BTseguinte"));
    BTseguinte->setGeometry(548, 42, 32, 32);

    Grafico = new QChartView(this);
    Grafico->setObjectName(QStringLiteral("Grafico"));
    Grafico->setGeometry(16, 80, 928, 292);
    Grafico->setRenderHint(QPainter::Antialiasing);
    Grafico->setFrameShape(QFrame::NoFrame);

    // Thirteen rows: one per month (rows 0 to 11) and the total in row 12.
    TBmeses = new QTableWidget(13, 4, this);
    TBmeses->setObjectName(QStringLiteral("TBmeses"));
    TBmeses->setGeometry(16, 380, 620, 300);
    TBmeses->setAccessibleName(QStringLiteral("Totais por mês"));
    TBmeses->setFont(uiFont(QStringLiteral("Segoe UI"), 14));
    // The table parents the delegate, so they are destroyed together.
    TBmeses->setItemDelegate(new ComMargem(TBmeses));
    TBmeses->setHorizontalHeaderLabels({QStringLiteral("Mês"), QStringLiteral("Recebido"), QStringLiteral("Pago"), QStringLiteral("Saldo")});
    TBmeses->verticalHeader()->hide();
    TBmeses->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    TBmeses->verticalHeader()->setMinimumSectionSize(18);
    TBmeses->verticalHeader()->setDefaultSectionSize(21);
    TBmeses->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    TBmeses->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // The balance column stretches over whatever width the first three fixed columns leave.
    TBmeses->horizontalHeader()->setStretchLastSection(true);
    TBmeses->setColumnWidth(kMes, 140);
    TBmeses->setColumnWidth(kRecebido, 155);
    TBmeses->setColumnWidth(kPago, 155);
    TBmeses->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TBmeses->setSelectionMode(QAbstractItemView::NoSelection);
    TBmeses->setFocusPolicy(Qt::NoFocus);
    TBmeses->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Scroll bars are switched off, so the fixed height below is the only thing that keeps all
    // thirteen rows visible.
    TBmeses->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Every row in sight, the total included: the height the rows and the
    // titles take in this font, whatever the style adds to them.
    TBmeses->setFixedHeight(TBmeses->horizontalHeader()->sizeHint().height() + 13 * TBmeses->verticalHeader()->defaultSectionSize() +
                            2 * TBmeses->frameWidth());

    const QFont fonte = uiFont(QStringLiteral("Segoe UI"), 15, true);
    BTimprimir = placePanelButton(this, "BTimprimir", QStringLiteral("Imprimir"), QRect(656, 380, 288, 40), kOrange, fonte);
    BTimagem = placePanelButton(this, "BTimagem", QStringLiteral("Exportar imagem"), QRect(656, 430, 288, 40), QColor(67, 78, 84), fonte);
    BTplanilha = placePanelButton(this, "BTplanilha", QStringLiteral("Planilha CSV"), QRect(656, 480, 288, 40), QColor(67, 78, 84), fonte);
    // Panel buttons take part in tab order and show a hand cursor, like ordinary buttons.
    for (PanelButton* b : {BTimprimir, BTimagem, BTplanilha}) {
        b->setTabStop(true);
        b->setCursor(Qt::PointingHandCursor);
    }
    auto* ajuda = new QLabel(QStringLiteral("Clique numa barra do gráfico para ver os recibos daquele mês. As linhas tracejadas "
                                            "são o ano anterior."),
                             this);
    ajuda->setObjectName(QStringLiteral("Lajuda"));
    ajuda->setGeometry(656, 540, 288, 80);
    ajuda->setWordWrap(true);
    ajuda->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ajuda->setFont(uiFont(QStringLiteral("Segoe UI"), 14));
    QPalette cinza = ajuda->palette();
    cinza.setColor(QPalette::WindowText, QColor(90, 90, 90));
    ajuda->setPalette(cinza);

    // The window owns the report; rptResumo is a non-owning alias to the same object.
    report_ = std::make_unique<reporting::Report>(QStringLiteral("resumo"));
    rptResumo = report_.get();

    onClick(BTanterior, this, [this] { BTanteriorClick(); });
    onClick(BTseguinte, this, [this] { BTseguinteClick(); });
    onClick(BTimprimir, this, [this] { BTimprimirClick(); });
    onClick(BTimagem, this, [this] { BTimagemClick(); });
    onClick(BTplanilha, this, [this] { BTplanilhaClick(); });
}

TFRresumo::~TFRresumo() = default;

// Each time the window is shown it goes back to the current year, whatever year was on screen
// before.
void TFRresumo::FormShow() { mostrarAno(QDate::currentDate().year()); }

void TFRresumo::keyPressEvent(QKeyEvent* event) {
    // Only unmodified arrows and Page keys, including those from the keypad, change the year; any
    // other key or combination goes to Form.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Left || event->key() == Qt::Key_PageUp) {
            // Goes through the same handler as the arrow button, so the year bounds and the button
            // states behave the same either way.
            runStep([this] { BTanteriorClick(); });
            return;
        }
        if (event->key() == Qt::Key_Right || event->key() == Qt::Key_PageDown) {
            runStep([this] { BTseguinteClick(); });
            return;
        }
    }
    Form::keyPressEvent(event);
}

void TFRresumo::mostrarAno(int ano) {
    // Years outside kPrimeiroAno..kUltimoAno are ignored, so the figures on screen stay as they
    // were. At a bound the matching arrow button is disabled below; the arrow keys call mostrarAno
    // anyway and end here.
    if (ano < resumo::kPrimeiroAno || ano > resumo::kUltimoAno) return;
    ano_ = resumo::calcular(Datamodule1->Base, Datamodule1->Tra, ano);
    Lano->setText(QString::number(ano));
    BTanterior->setEnabled(ano > resumo::kPrimeiroAno);
    BTseguinte->setEnabled(ano < resumo::kUltimoAno);

    // The new chart is set before the old one is deleted, so the view never holds a deleted chart.
    // Deleting the old chart also drops its series and the connections ligarGrafico made to them.
    QChart* antigo = Grafico->chart();
    Grafico->setChart(resumo::montarGrafico(ano_));
    delete antigo;
    // Has to follow setChart: ligarGrafico connects whatever series the view's chart holds at that
    // moment.
    ligarGrafico();

    const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    const auto linha = [&](int row, const QString& rotulo, const resumo::Totais& t, bool total) {
        TBmeses->setItem(row, kMes, celula(TBmeses, rotulo, Qt::AlignLeft, total));
        TBmeses->setItem(row, kRecebido, celula(TBmeses, t.recebido.format(brasil), Qt::AlignRight, total));
        TBmeses->setItem(row, kPago, celula(TBmeses, t.pago.format(brasil), Qt::AlignRight, total));
        QTableWidgetItem* saldo = celula(TBmeses, t.saldo().format(brasil), Qt::AlignRight, total);
        // A balance below a default-constructed Money is painted red; this applies to the total
        // row as well.
        if (t.saldo() < db::Money()) saldo->setForeground(QColor(190, 30, 30));
        TBmeses->setItem(row, kSaldo, saldo);
    };
    // Month m goes to row m−1 and reads ano_.meses[m−1]. For example, March (m = 3) is row 2,
    // element 2.
    for (int m = 1; m <= 12; ++m) linha(m - 1, resumo::nomeDoMes(m), ano_.meses[size_t(m - 1)], false);
    // The total row uses the same lambda with total = true, so it comes out bold on grey like
    // celula's total cells.
    linha(12, QStringLiteral("Total"), ano_.total(), true);
}

// The hints and the clicks of the chart just made. A click opens the report
// once the chart has finished with the mouse: the preview is modal, and the
// chart must not wait for the release of a press it began.
void TFRresumo::ligarGrafico() {
    QList<QBarSet*> conjuntos;
    // The bar sets of every bar series are collected first; the line series are handled in a
    // second pass below.
    for (QAbstractSeries* s : Grafico->chart()->series())
        if (auto* b = qobject_cast<QBarSeries*>(s)) conjuntos += b->barSets();
    for (QBarSet* conjunto : conjuntos) {
        // A set is treated as received only when its label equals kRecebido; any other bar set
        // counts as paid.
        const bool recebido = conjunto->label() == QLatin1String(resumo::kRecebido);
        connect(conjunto, &QBarSet::hovered, this, [this, recebido](bool sobre, int indice) {
            // The bar index starts at 0 and the month at 1. For example, hovering the fourth bar
            // (index 3) shows the hint for April.
            if (sobre) QToolTip::showText(QCursor::pos(), resumo::dica(ano_, recebido, indice + 1), Grafico);
            else QToolTip::hideText();
        });
        connect(conjunto, &QBarSet::clicked, this, [this, recebido](int indice) {
            // Queued, so abrirMes runs only after the chart's own click handling has returned.
            // `recebido` and `indice` are captured by value, because the click handler's frame is
            // gone by the time the call runs.
            QMetaObject::invokeMethod(this, [this, recebido, indice] { runStep([&] { abrirMes(recebido, indice + 1); }); },
                                      Qt::QueuedConnection);
        });
    }
    for (QAbstractSeries* s : Grafico->chart()->series()) {
        auto* linha = qobject_cast<QLineSeries*>(s);
        if (!linha) continue;
        // Lines are told apart by object name; any line not named "recebidoAntes" is taken as the
        // paid line.
        const bool recebido = linha->objectName() == QLatin1String("recebidoAntes");
        connect(linha, &QLineSeries::hovered, this, [this, recebido](const QPointF& ponto, bool sobre) {
            // A line point's x is rounded to the nearest whole month index, so a hover anywhere
            // near a point picks that month. For example, x = 2.0 gives month 3.
            if (sobre) QToolTip::showText(QCursor::pos(), resumo::dica(ano_, recebido, int(std::lround(ponto.x())) + 1, true), Grafico);
            else QToolTip::hideText();
        });
    }
}

// The report of the RELATÓRIOS panel's own window, run as its "Visualizar"
// runs it, with its days set to the month's first and last: the same pages,
// the same exports. The window itself stays hidden; it shows today's date
// again when it is next opened.
void TFRresumo::abrirMes(bool recebido, int mes) {
    // Received bars open FRabrerecibos1 and paid bars open FRabrerecibos2. If that window does not
    // exist yet, or the month is outside 1..12, nothing happens.
    TFRabrerecibosBase* janela = recebido ? static_cast<TFRabrerecibosBase*>(FRabrerecibos1) : FRabrerecibos2;
    if (mes < 1 || mes > 12 || !janela) return;
    const QDate primeiro(ano_.ano, mes, 1);
    janela->Medtini->setDate(primeiro);
    // The last day is the first day of the next month minus one. For February in a leap year, 1
    // March minus one day is the 29th.
    janela->Medtfim->setDate(primeiro.addMonths(1).addDays(-1));
    // Runs the report the same way that window's own panel click would.
    janela->Panel1Click();
}

void TFRresumo::BTimprimirClick() {
    QList<QVariantList> linhas;
    for (int m = 1; m <= 12; ++m) linhas << linhaImpressa(resumo::nomeDoMes(m), ano_.meses[size_t(m - 1)]);
    // Kept as a member rather than a local, because the report receives only the raw pointer and
    // reads the rows while the preview is open. Each print replaces the rows of the previous one.
    linhas_ = std::make_unique<reporting::ListRowSource>(
        QStringList{QStringLiteral("MES"), QStringLiteral("RECEBIDO"), QStringLiteral("PAGO"), QStringLiteral("SALDO")}, linhas);
    rptResumo->setDataset(QStringLiteral("qryResumo"), linhas_.get());
    // The layout's own title followed by the year, for example "<title> 2025". The preview's send
    // action reuses this text.
    const QString titulo = QStringLiteral("%1 %2").arg(rptResumo->layout().title).arg(ano_.ano);
    if (reporting::View* v = rptResumo->FindObject(QStringLiteral("Memo1"))) v->setText(titulo);
    // The summary's three amounts, in the order of the row's fields.
    const QVariantList total = linhaImpressa(QStringLiteral("Total"), ano_.total());
    const QStringList vistasDoTotal = {QStringLiteral("TotalRecebido"), QStringLiteral("TotalPago"), QStringLiteral("TotalSaldo")};
    // total.at(0) is the "Total" label, so view i takes field i+1: TotalRecebido gets the received
    // amount, TotalPago the paid amount and TotalSaldo the balance. Views missing from the layout
    // are skipped.
    for (qsizetype i = 0; i < vistasDoTotal.size(); ++i)
        if (reporting::View* v = rptResumo->FindObject(vistasDoTotal[i])) v->setText(total.at(i + 1).toString());
    // Drawn at the size of the picture's place on the page, three times the
    // screen's density so that the printer gets sharp lines.
    if (reporting::View* v = rptResumo->FindObject(QStringLiteral("Grafico"))) {
        const QSize tamanho(qRound(v->width), qRound(v->height));
        // Drawn without a title, because Memo1 already puts the title on the page.
        v->setPicture(resumo::desenharGrafico(ano_, tamanho, 3.0, false));
    }
    rptResumo->setPreviewExtras(
        {[titulo] { return reporting::Envio{titulo, titulo, QString()}; },
         {{QStringLiteral("Planilha CSV"), [this](QWidget* preview) { salvarPlanilha(preview); }}}});
    rptResumo->ShowReport(true);
}

void TFRresumo::BTimagemClick() {
    const QString arquivo = QFileDialog::getSaveFileName(
        this, QStringLiteral("Exportar imagem"),
        reporting::suggestedFileName(QStringLiteral("Resumo do Ano %1").arg(ano_.ano), QStringLiteral(".png")),
        QStringLiteral("Imagem PNG (*.png)"));
    // An empty name means the dialog was cancelled, and nothing is written.
    if (arquivo.isEmpty()) return;
    QString erro;
    // gravarImagem fills erro only on failure, so the error box appears only when writing failed.
    if (!resumo::gravarImagem(ano_, arquivo, &erro)) platform::showErrorBox(erro);
}

// Same export as the preview's "Planilha CSV" action, with this window as the dialog's parent.
void TFRresumo::BTplanilhaClick() { salvarPlanilha(this); }

void TFRresumo::salvarPlanilha(QWidget* parent) {
    const QString arquivo = QFileDialog::getSaveFileName(
        parent, QStringLiteral("Exportar planilha"),
        reporting::suggestedFileName(QStringLiteral("Resumo do Ano %1").arg(ano_.ano), QStringLiteral(".csv")),
        QStringLiteral("Planilha CSV (*.csv)"));
    if (arquivo.isEmpty()) return;
    QString erro;
    // Writes the year's table as shown on screen (twelve months and the total) rather than a
    // period report's rows.
    if (!resumo::gravarPlanilha(ano_, arquivo, &erro)) platform::showErrorBox(erro);
}
