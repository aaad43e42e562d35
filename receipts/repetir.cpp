/*
 * A small modal window that either makes a stored receipt repeat every month (repetir) or changes
 * an existing monthly receipt (alterar). Each entry point resets numero_, lido_, feito_ and
 * desde_, fills the boxes and calls mostrar, which shows the window modally. BTsalvarClick reads
 * the boxes through repeticao, stops on the first problem, and writes through mensais::repetir or
 * mensais::alterar, leaving the result in feito_. The entry point returns feito_ once the window
 * has closed, so it stays 0 when the user cancels. As the reference text is typed, Lexemplo
 * previews it for the month after desde_.
 */
#include "receipts/repetir.h"

#include "data/datamodule.h"
#include "platform/messages.h"
#include "receipts/feitio.h"
#include "widgets/buttons.h"
#include "widgets/colors.h"
#include "widgets/entermovesfocus.h"
#include "widgets/fonts.h"
#include "widgets/placing.h"
#include "widgets/step.h"
#include "widgets/textbox.h"

#include <QComboBox>
#include <QLabel>
#include <QSpinBox>

TFRrepetir* FRrepetir = nullptr;

using namespace widgets;
using feitio::botao;
using feitio::fonte;

namespace {

// The names of a register's column, in order, for a choice list.
QStringList nomes(const QString& sql) {
    // Listing runs in its own read-only transaction on the shared connection, so filling a choice
    // list never works through the transaction that saves rows.
    db::Transaction leitura;
    leitura.setConnection(Datamodule1->Base);
    leitura.setParams(db::Transaction::readOnlyParams());
    db::Query q;
    q.setDatabase(Datamodule1->Base);
    q.setTransaction(&leitura);
    q.setSql({sql});
    // Rows are read once, in order; an empty result gives an empty list.
    q.setForwardOnly(true);
    q.open();
    QStringList lista;
    // Only the first column of each row is taken, so the SQL must select the name first.
    for (; !q.eof(); q.next()) lista << q.field(0).asString();
    return lista;
}

}  // namespace

TFRrepetir::TFRrepetir() : Form(QStringLiteral("FRrepetir"), QRect(0, 0, 560, 430)) {
    setBackground(QColor(240, 240, 240));
    addHeaderBar(QStringLiteral("REPETIR TODO MÊS"));

    EDdia = placeBoxFor<QSpinBox>(placeLabel(this, QStringLiteral("Dia do mês"), QPoint(20, 50), fonte(true)),
                                  "EDdia", QRect(20, 72, 80, 28), fonte());
    // The label beside the box tells the user how 29, 30 and 31 behave in shorter months; the box
    // itself only bounds the day to 1..31.
    EDdia->setRange(1, 31);
    placeLabel(this, QStringLiteral("29, 30 e 31: o último dia nos meses mais curtos"), QPoint(112, 76), fonte());

    EDreferente = placeBoxFor<TextBox>(placeLabel(this, QStringLiteral("Referente à (use {MÊS} e {ANO})"), QPoint(20, 108), fonte(true)),
                                       "EDreferente", QRect(20, 130, 520, 28), fonte());
    EDreferente->setMaxLength(78);
    Lexemplo = placeLabel(this, QString(), QPoint(20, 162), fonte(), QColor(90, 90, 90));
    Lexemplo->setObjectName(QStringLiteral("Lexemplo"));
    Lexemplo->setMinimumWidth(520);

    EDate = placeBoxFor<TextBox>(placeLabel(this, QStringLiteral("Até (MM/AAAA, em branco: sem fim)"), QPoint(20, 190), fonte(true)),
                                 "EDate", QRect(20, 212, 120, 28), fonte());
    EDate->setPlaceholderText(QStringLiteral("MM/AAAA"));
    // Seven characters fit exactly one "MM/AAAA" month, such as "12/2025".
    EDate->setMaxLength(7);

    Lvalor = placeLabel(this, QStringLiteral("Valor"), QPoint(20, 248), fonte(true));
    EDvalor = placeBoxFor<TextBox>(Lvalor, "EDvalor", QRect(20, 270, 160, 28), fonte());
    EDvalor->setAlignment(Qt::AlignRight);
    Lcliente = placeLabel(this, QStringLiteral("Recebi de / Paguei à (cadastro)"), QPoint(200, 248), fonte(true));
    CBcliente = placeBoxFor<QComboBox>(Lcliente, "CBcliente", QRect(200, 270, 340, 28), fonte());
    Lemitente = placeLabel(this, QStringLiteral("Emitente (cadastro)"), QPoint(20, 306), fonte(true));
    CBemitente = placeBoxFor<QComboBox>(Lemitente, "CBemitente", QRect(20, 328, 520, 28), fonte());

    BTsalvar = botao(this, "BTsalvar", QStringLiteral("Salvar"), QRect(300, 380, 115, 34), palette().color(QPalette::Highlight));
    BTcancelar = botao(this, "BTcancelar", QStringLiteral("Cancelar"), QRect(425, 380, 115, 34), QColor(67, 78, 84));

    setTabOrder(EDdia, EDreferente);
    setTabOrder(EDreferente, EDate);
    setTabOrder(EDate, EDvalor);
    setTabOrder(EDvalor, CBcliente);
    setTabOrder(CBcliente, CBemitente);
    setTabOrder(CBemitente, BTsalvar);
    setTabOrder(BTsalvar, BTcancelar);
    enableEnterMovesFocus(this);

    // Each keystroke in the reference rebuilds the preview.
    connect(EDreferente, &QLineEdit::textChanged, this, [this] { mostrarExemplo(); });
    onClick(BTsalvar, this, [this] { BTsalvarClick(); });
    onClick(BTcancelar, this, [this] { BTcancelarClick(); });
}

// The preview is for the month after desde_: with desde_ at March 2013 it shows April 2013 and the
// text as mensal::referente fills it for that month. An empty text, or a following month that is
// not valid, clears the label.
void TFRrepetir::mostrarExemplo() {
    const QString texto = EDreferente->text().trimmed();
    const mensal::Mes proximo = desde_.seguinte();
    Lexemplo->setText(texto.isEmpty() || !proximo.valido()
                          ? QString()
                          : QStringLiteral("Em %1: %2").arg(proximo.porExtenso(), mensal::referente(texto, proximo)));
}

void TFRrepetir::mostrar(bool alterando) {
    // The value, the client and the issuer boxes and their labels are shown only when a monthly
    // receipt is changed; repetir passes false and hides all six.
    for (QWidget* w : {static_cast<QWidget*>(Lvalor), static_cast<QWidget*>(EDvalor), static_cast<QWidget*>(Lcliente),
                       static_cast<QWidget*>(CBcliente), static_cast<QWidget*>(Lemitente), static_cast<QWidget*>(CBemitente)})
        w->setVisible(alterando);
    mostrarExemplo();
    EDdia->setFocus(Qt::OtherFocusReason);
    showModal();
}

// The caller must pass a non-null problema, because every path writes to it. An empty result means
// the repetition can be kept.
mensais::Repeticao TFRrepetir::repeticao(QString* problema) const {
    // The last month starts empty; an empty "Até" box leaves it so, which the box's label calls no
    // end.
    mensais::Repeticao r{EDdia->value(), EDreferente->text().trimmed(), {}};
    const QString ate = EDate->text().trimmed();
    if (!ate.isEmpty()) {
        r.ate = mensal::Mes::ler(ate);
        if (!r.ate.valido()) {
            *problema = QStringLiteral("\"%1\" não é um mês: escreva o último mês como MM/AAAA (por exemplo 12/2025) ou deixe-o em "
                                       "branco.")
                            .arg(ate);
            // A typed month that cannot be read stops here, before mensais::recusa checks anything
            // else.
            return r;
        }
    }
    *problema = mensais::recusa(r, desde_);
    return r;
}

// With lido_ null, BTsalvarClick takes the repeat path. A receipt dated 15/03/2013 starts the day
// box at 15 and desde_ at March 2013.
qint64 TFRrepetir::repetir(qint64 numero, const QDate& data, const QString& referente) {
    numero_ = numero;
    lido_ = nullptr;
    feito_ = 0;
    desde_ = mensal::Mes::de(data);
    setWindowTitle(QStringLiteral("REPETIR TODO MÊS"));
    EDdia->setValue(data.day());
    // The reference box starts from the receipt's own text, turned into a template for desde_ by
    // mensal::modeloDe.
    EDreferente->setText(mensal::modeloDe(referente, desde_));
    EDate->clear();
    mostrar(false);
    return feito_;
}

bool TFRrepetir::alterar(const mensais::Mensal& lido) {
    numero_ = 0;
    // lido_ points at the caller's object only while the window is up; it is reset below so the
    // pointer never outlives this call.
    lido_ = &lido;
    feito_ = 0;
    desde_ = lido.desde;
    EDdia->setValue(lido.dia);
    EDreferente->setText(lido.referente);
    EDate->setText(lido.ate.valido() ? lido.ate.texto() : QString());
    EDvalor->setText(lido.valor.format());
    CBcliente->clear();
    // The receipt's current party goes first, then every registered name. Index 0 therefore means
    // the choice was left as it was.
    CBcliente->addItem(lido.outroParaLista());
    CBcliente->addItems(nomes(QStringLiteral("SELECT DISTINCT CLIENTE FROM CLIENTES WHERE CLIENTE IS NOT NULL ORDER BY CLIENTE")));
    CBemitente->clear();
    CBemitente->addItem(lido.emitenteParaLista());
    CBemitente->addItems(nomes(QStringLiteral("SELECT DISTINCT EMITENTE FROM EMITENTE WHERE EMITENTE IS NOT NULL ORDER BY EMITENTE")));
    mostrar(true);
    lido_ = nullptr;
    // Changing reports success by feito_ having taken the row's id.
    return feito_ != 0;
}

void TFRrepetir::BTsalvarClick() {
    QString problema;
    const mensais::Repeticao r = repeticao(&problema);
    if (!problema.isEmpty()) {
        // On any problem the window stays open with the boxes as typed.
        platform::showMessage(problema);
        return;
    }
    if (lido_) {
        // A value that db::Money::parse rejects also keeps the window open.
        const std::optional<db::Money> valor = db::Money::parse(EDvalor->text());
        if (!valor) {
            platform::showMessage(QStringLiteral("\"%1\" não é um valor: escreva-o como 1.250,00.").arg(EDvalor->text()));
            return;
        }
        // The first entry of each list is the one the monthly receipt has.
        mensais::Alteracao a{r, *valor, CBcliente->currentIndex() > 0 ? CBcliente->currentText() : QString(),
                             CBemitente->currentIndex() > 0 ? CBemitente->currentText() : QString()};
        try {
            mensais::alterar(Datamodule1->Base, *lido_, a);
        } catch (const db::RowChanged&) {
            close();  // the list is read again; the change was for a row no longer as shown
            // feito_ is never set on this path; the exception goes on to the caller once the
            // window is closed.
            throw;
        }
        feito_ = lido_->id;
    } else {
        // Repeating takes as its result the number that mensais::repetir answers.
        feito_ = mensais::repetir(Datamodule1->Base, numero_, r);
    }
    close();
}
