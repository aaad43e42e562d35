/*
 * Two modal windows over the monthly receipts. TFRmensais lists every monthly receipt with its
 * status and lets the chosen one be changed, paused or resumed, or deleted. Each of these works on
 * a copy of the row as read and reads the list again afterwards, so a refusal because the row
 * changed elsewhere appears over the fresh list. TFRemitirmensais lists every month due up to the
 * month typed and totals the checked rows. It issues them in one call to mensais::emitir, then
 * loads the issued receipts again from the database and opens them in the print preview, with an
 * export that mails each receipt to its client.
 */
#include "receipts/janelamensais.h"

#include "data/datamodule.h"
#include "platform/messages.h"
#include "receipts/feitio.h"
#include "receipts/impressao.h"
#include "receipts/repetir.h"
#include "reporting/envio.h"
#include "reporting/preview.h"
#include "reporting/report.h"
#include "widgets/buttons.h"
#include "widgets/colors.h"
#include "widgets/fonts.h"
#include "widgets/placing.h"
#include "widgets/step.h"
#include "widgets/textbox.h"

#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QTableWidget>

TFRmensais* FRmensais = nullptr;
TFRemitirmensais* FRemitirmensais = nullptr;

using namespace widgets;
using feitio::botao;
using feitio::fonte;

namespace {

// Builds a read-only table with one column per title, single whole-row selection and no row
// numbers. The last column stretches over the width left, which is why the callers set widths for
// every column but the last. Tab leaves the table instead of moving between its cells.
QTableWidget* tabela(QWidget* parent, const char* name, const QRect& r, const QStringList& titulos) {
    auto* t = new QTableWidget(0, int(titulos.size()), parent);
    t->setObjectName(QLatin1String(name));
    t->setGeometry(r);
    t->setFont(uiFont(QStringLiteral("Segoe UI"), 14));
    t->setHorizontalHeaderLabels(titulos);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setStretchLastSection(true);
    t->setTabKeyNavigation(false);
    return t;
}

// Every cell is centred vertically; the caller chooses left or right alignment.
QTableWidgetItem* celula(const QString& texto, Qt::Alignment alinhamento = Qt::AlignLeft) {
    auto* c = new QTableWidgetItem(texto);
    c->setTextAlignment(alinhamento | Qt::AlignVCenter);
    return c;
}

// An unset month, such as no end month or nothing issued yet, shows as a blank cell.
QString mesOuNada(const mensal::Mes& m) { return m.valido() ? m.texto() : QString(); }

}  // namespace

// ---------------------------------------------------------------- the list

TFRmensais::TFRmensais() : Form(QStringLiteral("FRmensais"), QRect(12, 40, 1000, 560)) {
    setBackground(QColor(240, 240, 240));
    addHeaderBar(QStringLiteral("RECIBOS MENSAIS"));
    TBmensais = tabela(this, "TBmensais", QRect(16, 48, 968, 436),
                       {QStringLiteral("Recebi de / Paguei à"), QStringLiteral("Emitente"), QStringLiteral("Valor"), QStringLiteral("Tipo"),
                        QStringLiteral("Dia"), QStringLiteral("Referente à"), QStringLiteral("Até"), QStringLiteral("Último emitido"),
                        QStringLiteral("Situação")});
    TBmensais->setAccessibleName(QStringLiteral("Recibos mensais"));
    // Widths of the first eight of the nine columns; "Situação" takes the rest.
    const int larguras[] = {180, 140, 80, 105, 38, 175, 65, 105};
    for (int i = 0; i < 8; ++i) TBmensais->setColumnWidth(i, larguras[i]);
    BTalterar = botao(this, "BTalterar", QStringLiteral("Alterar"), QRect(16, 500, 120, 40), QColor(67, 78, 84));
    BTpausar = botao(this, "BTpausar", QStringLiteral("Pausar"), QRect(146, 500, 120, 40), QColor(67, 78, 84));
    BTexcluir = botao(this, "BTexcluir", QStringLiteral("Excluir"), QRect(276, 500, 120, 40), QColor(180, 50, 40));
    BTemitir = botao(this, "BTemitir", QStringLiteral("Emitir os recibos do mês"), QRect(734, 500, 250, 40), kOrange);
    setTabOrder(TBmensais, BTalterar);
    setTabOrder(BTalterar, BTpausar);
    setTabOrder(BTpausar, BTexcluir);
    setTabOrder(BTexcluir, BTemitir);

    onClick(BTalterar, this, [this] { BTalterarClick(); });
    onClick(BTpausar, this, [this] { BTpausarClick(); });
    onClick(BTexcluir, this, [this] { BTexcluirClick(); });
    onClick(BTemitir, this, [this] { BTemitirClick(); });
    connect(TBmensais, &QTableWidget::itemSelectionChanged, this, [this] { mostrarBotoes(); });
    // A double click on a row opens it for change, like "Alterar".
    connect(TBmensais, &QTableWidget::cellDoubleClicked, this, [this] { runStep([this] { BTalterarClick(); }); });
}

void TFRmensais::FormShow() {
    ler();
    TBmensais->setFocus(Qt::OtherFocusReason);
    // The flag is cleared before the call so that later showings do not open the issuing window
    // again. The call is queued so that it runs only after this showing has finished and the list
    // is on screen.
    if (emitirAoMostrar_) {
        emitirAoMostrar_ = false;
        QMetaObject::invokeMethod(this, [this] { runStep([this] { BTemitirClick(); }); }, Qt::QueuedConnection);
    }
}

void TFRmensais::mostrarEmitindo() {
    // Set before showModal, because FormShow reads the flag during the showing.
    emitirAoMostrar_ = true;
    showModal();
}

void TFRmensais::ler() {
    // The choice is kept by id rather than by row, since the new list may differ in order or size;
    // 0 when nothing is chosen.
    const qint64 antes = escolhido() ? escolhido()->id : 0;
    lista_ = mensais::listar(Datamodule1->Base);
    TBmensais->setRowCount(int(lista_.size()));
    // When the earlier choice is gone, the first row is selected; -1 only for an empty list, which
    // leaves nothing selected.
    int linhaAntes = lista_.isEmpty() ? -1 : 0;
    for (int i = 0; i < lista_.size(); ++i) {
        const mensais::Mensal& m = lista_[i];
        // The status is "Pausado" first of all. Otherwise it is "Concluído" once the last issued
        // month has reached the end month (end 12/2024 and last issued 12/2024), and "Ativo" when
        // there is no end month, nothing has been issued yet, or the last issued month is earlier.
        const QStringList textos = {m.outroParaLista(),
                                    m.emitenteParaLista(),
                                    m.valor.format(),
                                    m.tipo,
                                    QString::number(m.dia),
                                    m.referente,
                                    mesOuNada(m.ate),
                                    mesOuNada(m.ultimoEmitido),
                                    m.pausado ? QStringLiteral("Pausado")
                                    : (m.ate.valido() && m.ultimoEmitido.valido() && !(m.ultimoEmitido < m.ate))
                                        ? QStringLiteral("Concluído")
                                        : QStringLiteral("Ativo")};
        // Columns 2 (Valor) and 4 (Dia) hold numbers and are right-aligned.
        for (int c = 0; c < textos.size(); ++c)
            TBmensais->setItem(i, c, celula(textos[c], c == 2 || c == 4 ? Qt::AlignRight : Qt::AlignLeft));
        if (m.id == antes) linhaAntes = i;
    }
    if (linhaAntes >= 0) TBmensais->selectRow(linhaAntes);
    // Called even when nothing was selected, so an empty list leaves the three row buttons
    // disabled.
    mostrarBotoes();
}

// A row counts as chosen only when it is both current and selected. The pointer points into lista_
// and stays valid only until the next ler(), which replaces the list.
const mensais::Mensal* TFRmensais::escolhido() const {
    const int linha = TBmensais->currentRow();
    return linha >= 0 && linha < lista_.size() && TBmensais->selectionModel()->isRowSelected(linha) ? &lista_[linha] : nullptr;
}

void TFRmensais::mostrarBotoes() {
    const mensais::Mensal* m = escolhido();
    // One button both pauses and resumes, by the chosen row's state. "Emitir" needs no row and
    // stays enabled.
    BTpausar->setCaption(m && m->pausado ? QStringLiteral("Retomar") : QStringLiteral("Pausar"));
    for (PanelButton* b : {BTalterar, BTpausar, BTexcluir}) b->setEnabled(m != nullptr);
}

// A change refused because another computer changed the row shows its
// message after the list is read again.
template <typename Passo>
static void naLinhaLida(TFRmensais* janela, Passo passo) {
    // Only RowChanged is caught, and the list is read before the exception goes on, so its message
    // appears over the list as stored now. Any other failure leaves the list as it was.
    try {
        passo();
    } catch (const db::RowChanged&) {
        janela->ler();
        throw;
    }
    janela->ler();
}

void TFRmensais::BTalterarClick() {
    const mensais::Mensal* m = escolhido();
    if (!m) return;
    // A copy, because ler() replaces lista_ while the step still needs the row as read. The copy's
    // stored values are what mensais compares with the row in the database.
    const mensais::Mensal lido = *m;
    naLinhaLida(this, [&] { FRrepetir->alterar(lido); });
}

void TFRmensais::BTpausarClick() {
    const mensais::Mensal* m = escolhido();
    if (!m) return;
    const mensais::Mensal lido = *m;
    // Only resuming asks first, since it moves the first month forward and the paused months are
    // then never owed. Pausing happens at once.
    if (lido.pausado &&
        !platform::askYesNo(QStringLiteral("Retomar o recibo mensal de %1? Os meses em que ficou pausado não serão emitidos; "
                                           "ele volta a ser emitido a partir deste mês.")
                                .arg(lido.outroNome)))
        return;
    // Passes the opposite of the current state, plus today's date, from which the month that
    // resuming starts from is worked out.
    naLinhaLida(this, [&] { mensais::pausar(Datamodule1->Base, lido, !lido.pausado, QDate::currentDate()); });
}

void TFRmensais::BTexcluirClick() {
    const mensais::Mensal* m = escolhido();
    if (!m) return;
    const mensais::Mensal lido = *m;
    if (!platform::askYesNo(QStringLiteral("Excluir o recibo mensal de %1 (%2, todo dia %3)? Os recibos já emitidos ficam.")
                                .arg(lido.outroParaLista(), mensais::emReais(lido.valor))
                                .arg(lido.dia)))
        return;
    naLinhaLida(this, [&] { mensais::excluir(Datamodule1->Base, lido); });
}

void TFRmensais::BTemitirClick() {
    // The window is modal, so the list is read again only after the issuing window closes, showing
    // the new last issued months and statuses.
    FRemitirmensais->showModal();
    ler();
}

// ------------------------------------------------------- issuing a month

namespace {
// Column indices of TBdevidos; a row's check box lives in its kMes cell.
enum Coluna { kMes, kOutro, kValor, kReferente, kData };
}

TFRemitirmensais::TFRemitirmensais() : Form(QStringLiteral("FRemitirmensais"), QRect(100, 60, 880, 560)) {
    setBackground(QColor(240, 240, 240));
    addHeaderBar(QStringLiteral("EMITIR OS RECIBOS DO MÊS"));
    EDmes = placeBoxFor<TextBox>(placeLabel(this, QStringLiteral("Mês (MM/AAAA)"), QPoint(16, 46), fonte(true)), "EDmes",
                                 QRect(16, 68, 110, 28), fonte());
    // Seven characters: exactly MM/AAAA.
    EDmes->setMaxLength(7);
    placeLabel(this, QStringLiteral("Os meses anteriores ainda não emitidos também aparecem, cada um na sua linha."), QPoint(140, 72),
               fonte(), QColor(90, 90, 90));
    TBdevidos = tabela(this, "TBdevidos", QRect(16, 106, 848, 370),
                       {QStringLiteral("Mês"), QStringLiteral("Recebi de / Paguei à"), QStringLiteral("Valor"),
                        QStringLiteral("Referente à"), QStringLiteral("Data")});
    TBdevidos->setAccessibleName(QStringLiteral("Recibos mensais a emitir"));
    const int larguras[] = {100, 250, 110, 280};
    // Widths of the first four columns; "Data" takes the rest.
    for (int i = 0; i < 4; ++i) TBdevidos->setColumnWidth(i, larguras[i]);
    Ltotal = placeLabel(this, QString(), QPoint(16, 486), fonte(true));
    Ltotal->setObjectName(QStringLiteral("Ltotal"));
    Ltotal->setMinimumWidth(420);
    RBuma = placeBox<QRadioButton>(this, "RBuma", QRect(16, 514, 150, 28), fonte());
    RBuma->setText(QStringLiteral("1 recibo/folha"));
    RBuma->setChecked(true);
    RBduas = placeBox<QRadioButton>(this, "RBduas", QRect(170, 514, 160, 28), fonte());
    RBduas->setText(QStringLiteral("2 recibos/folha"));
    BTemitir = botao(this, "BTemitir", QStringLiteral("Emitir"), QRect(614, 506, 120, 40), kOrange);
    BTfechar = botao(this, "BTfechar", QStringLiteral("Fechar"), QRect(744, 506, 120, 40), QColor(67, 78, 84));
    setTabOrder(EDmes, TBdevidos);
    setTabOrder(TBdevidos, RBuma);
    setTabOrder(RBuma, RBduas);
    setTabOrder(RBduas, BTemitir);
    setTabOrder(BTemitir, BTfechar);

    connect(EDmes, &QLineEdit::textChanged, this, [this](const QString& texto) {
        // Lists again only once the text is a whole valid month different from the month already
        // listed. Typing a month key by key therefore neither lists nor complains on each partial
        // text.
        if (mensal::Mes::ler(texto).valido() && mensal::Mes::ler(texto) != mes_) runStep([this] { listar(); });
    });
    // Checking or unchecking a row changes an item, which recomputes the total. listar blocks this
    // signal while it fills the table.
    connect(TBdevidos, &QTableWidget::itemChanged, this, [this] { somar(); });
    onClick(BTemitir, this, [this] { BTemitirClick(); });
    onClick(BTfechar, this, [this] { close(); });
}

void TFRemitirmensais::FormShow() {
    // Resets the listed month so that setting the text to the current month lists through
    // textChanged. When the box already holds that text, no textChanged comes and mes_ stays
    // invalid, so the next line lists instead. Either way the list is not read twice.
    mes_ = {};
    EDmes->setText(mensal::Mes::de(QDate::currentDate()).texto());
    if (!mes_.valido()) listar();
    TBdevidos->setFocus(Qt::OtherFocusReason);
}

void TFRemitirmensais::listar() {
    const mensal::Mes mes = mensal::Mes::ler(EDmes->text());
    // Invalid text keeps the previous list and month on screen.
    if (!mes.valido()) {
        platform::showMessage(QStringLiteral("\"%1\" não é um mês: escreva-o como MM/AAAA (por exemplo 04/2024).").arg(EDmes->text()));
        return;
    }
    mes_ = mes;
    devidos_ = mensais::devidos(Datamodule1->Base, mes);
    // Blocks itemChanged while the rows are filled, so somar runs once at the end instead of on
    // each half-filled row.
    const QSignalBlocker calado(TBdevidos);
    TBdevidos->setRowCount(int(devidos_.size()));
    for (int i = 0; i < devidos_.size(); ++i) {
        const mensais::Devido& d = devidos_[i];
        auto* mesItem = celula(d.mes.texto());
        // A due month whose monthly receipt cannot be issued, because its client or issuer left
        // the register, gets no check box and is greyed out. marcados therefore never picks it.
        if (d.mensal.emitivel()) {
            mesItem->setFlags(mesItem->flags() | Qt::ItemIsUserCheckable);
            mesItem->setCheckState(Qt::Checked);
        } else {
            // Not issued until the monthly receipt is changed or removed.
            mesItem->setFlags(mesItem->flags() & ~Qt::ItemIsEnabled);
        }
        TBdevidos->setItem(i, kMes, mesItem);
        TBdevidos->setItem(i, kOutro, celula(d.mensal.outroParaLista()));
        TBdevidos->setItem(i, kValor, celula(d.mensal.valor.format(), Qt::AlignRight));
        TBdevidos->setItem(i, kReferente, celula(d.referente()));
        TBdevidos->setItem(i, kData, celula(d.data().toString(QStringLiteral("dd/MM/yyyy"))));
    }
    if (!devidos_.isEmpty()) TBdevidos->selectRow(0);
    somar();
}

// Row i of the table is devidos_[i]. Both bounds are checked so that neither the table nor the
// list is read past its end.
QList<mensais::Devido> TFRemitirmensais::marcados() const {
    QList<mensais::Devido> lista;
    for (int i = 0; i < devidos_.size() && i < TBdevidos->rowCount(); ++i)
        if (const QTableWidgetItem* c = TBdevidos->item(i, kMes); c && c->checkState() == Qt::Checked) lista << devidos_[i];
    return lista;
}

void TFRemitirmensais::somar() {
    const QList<mensais::Devido> lista = marcados();
    db::Money total;
    for (const mensais::Devido& d : lista) total = total + d.mensal.valor;
    // Example: with three due and two checked at 100,00 and 250,00, the label gives the 350,00
    // total in reais "em 2 de 3 recibos".
    Ltotal->setText(devidos_.isEmpty() ? QStringLiteral("Nenhum recibo mensal a emitir em %1.").arg(mes_.porExtenso())
                                       : QStringLiteral("Total: %1 em %2 de %3 recibos")
                                             .arg(mensais::emReais(total))
                                             .arg(lista.size())
                                             .arg(devidos_.size()));
    // Issuing needs at least one checked row.
    BTemitir->setEnabled(!lista.isEmpty());
}

void TFRemitirmensais::BTemitirClick() {
    const QList<mensais::Devido> lista = marcados();
    if (lista.isEmpty()) return;
    QList<mensais::Emitido> feitos;
    // mensais::emitir stores all the receipts or none. On failure the list is read again so the
    // rows match what is stored now, and the exception goes on to show its reason.
    try {
        feitos = mensais::emitir(Datamodule1->Base, lista);
    } catch (const std::exception&) {
        listar();  // nothing was issued: the list as stored now, then the reason
        throw;
    }
    // The list is read again on success too, since the months just issued are no longer due.
    listar();
    QList<qint64> numeros;
    for (const mensais::Emitido& e : feitos) numeros << e.idRecibo;
    // The receipts are read back by number, so the pages show what was stored together with each
    // issuer's register data.
    const QList<impressao::Recibo> recibos = impressao::doBanco(Datamodule1->Base, numeros);
    const impressao::Folha folha = RBduas->isChecked() ? impressao::Folha::Duas : impressao::Folha::Uma;
    reporting::Report layout(impressao::modelo(folha));
    // The receipts follow one another; with two per sheet, two different receipts share each
    // sheet.
    reporting::PreparedReport paginas = impressao::juntar(layout, folha, recibos);
    const QString titulo = QStringLiteral("Recibos mensais de %1").arg(mes_.porExtenso());
    reporting::PreviewExtras extras;
    // Mailing the whole batch uses a file named after the title, the title as subject and no
    // address.
    extras.envio = [titulo] { return reporting::Envio{reporting::nomeDeArquivo(titulo), titulo, {}}; };
    // Each receipt in a mail of its own, to its client's address.
    extras.exports << reporting::PreviewExtras::Export{
        QStringLiteral("Enviar cada recibo por e-mail ao seu cliente"), [recibos, folha](QWidget* janela) {
            // One layout is refilled for each receipt in turn and prepared before the next. Each
            // receipt is filled alone, so with two per sheet its lower half is its own copy.
            reporting::Report um(impressao::modelo(folha));
            for (const impressao::Recibo& r : recibos) {
                impressao::preencher(um, folha, r);
                // The address is looked up by the other party's name at the moment of sending.
                reporting::enviarComAviso(um.prepare(), impressao::envio(r, Datamodule1->emailDoCliente(r.outroNome)),
                                          um.layout().title, janela);
            }
        }};
    reporting::showPreview(&paginas, titulo, this, extras);
}
