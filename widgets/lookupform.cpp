#include "widgets/lookupform.h"

#include "db/datasource.h"
#include "db/query.h"
#include "widgets/buttons.h"
#include "widgets/colors.h"
#include "widgets/focushighlighter.h"
#include "widgets/fonts.h"
#include "widgets/headerbar.h"
#include "widgets/placing.h"
#include "widgets/prefixsearch.h"
#include "widgets/step.h"
#include "widgets/textbox.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>

namespace widgets {

namespace {

QLabel* whiteLabel(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setFont(uiFont(QStringLiteral("Segoe UI"), 16));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(p);
    return l;
}

}  // namespace

LookupForm::LookupForm(const LookupLook& look, db::Query* query, db::DataSource* source, const QList<GridColumn>& columns)
    : Form(look.name, look.area), query_(query) {
    setBackground(look.background);
    header = addHeaderBar(look.caption, 34, 16, look.captionFamily);
    QWidget* footer = addBottomBar(look.footerHeight);
    QLabel* footerLabel = whiteLabel(look.footerText, footer);
    footerLabel->setObjectName(QStringLiteral("footerText"));
    footerLabel->adjustSize();
    footerLabel->move(10, (look.footerHeight - footerLabel->height()) / 2);

    int y = 34;
    if (!look.prompt.isEmpty()) {
        prompt = new QLabel(look.prompt, this);
        prompt->setObjectName(QStringLiteral("prompt"));
        prompt->setFont(uiFont(QStringLiteral("Segoe UI"), 16));
        QPalette p = prompt->palette();
        p.setColor(QPalette::WindowText, Qt::black);
        prompt->setPalette(p);
        prompt->adjustSize();
        prompt->move(8, y + 6);
        y += 6 + prompt->height() + 4;
    }

    EDlocalizar = new TextBox(this);
    EDlocalizar->setObjectName(QStringLiteral("EDlocalizar"));
    EDlocalizar->setCharCase(CharCase::Upper);
    EDlocalizar->setBorderless(!look.searchBorder);
    EDlocalizar->setFont(uiFont(QStringLiteral("Segoe UI"), 16));
    {
        QPalette p = EDlocalizar->palette();
        p.setColor(QPalette::Base, Qt::white);
        EDlocalizar->setPalette(p);
    }
    EDlocalizar->setGeometry(0, y, width(), 30);
    y += 30;

    DBGrid1 = new DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setFont(uiFont(look.cellFamily, look.cellPixelSize));
    DBGrid1->horizontalHeader()->setFont(uiFont(look.titleFamily, look.titlePixelSize, look.titleBold));
    DBGrid1->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: %1; color: white; border: 1px solid gray; }")
            .arg(kHeaderGrey.name()));
    DBGrid1->setShowGrid(true);
    {
        QPalette p = DBGrid1->palette();
        p.setColor(QPalette::Base, Qt::white);
        DBGrid1->setPalette(p);
    }
    DBGrid1->setGeometry(0, y, width(), height() - look.footerHeight - y);
    DBGrid1->bind(source, columns);
    // A screen reader's names: the prompt (or what the box does) and the list.
    if (prompt) nameByLabel(EDlocalizar, prompt);
    else EDlocalizar->setAccessibleName(QStringLiteral("Localizar"));
    DBGrid1->setAccessibleName(look.caption);
    DBGrid1->setAccessibleDescription(look.footerText + QStringLiteral(" ou com Enter"));

    highlightFocus(this, look.focus);
    // A style sheet paints the box itself and ignores the palette the focus
    // highlighter sets: with a border of its own it carries the colour too.
    if (look.focusBorder.isValid())
        EDlocalizar->setStyleSheet(QStringLiteral("QLineEdit:focus { border: 1px solid %1; background-color: %2; }")
                                       .arg(look.focusBorder.name(), look.focus.name()));

    connect(EDlocalizar, &QLineEdit::textChanged, this, [this] {
        // A typed letter shows first as typed and at once as a capital: the
        // search runs for the capitals only.
        if (EDlocalizar->charCase() == CharCase::Upper && EDlocalizar->text() != EDlocalizar->text().toUpper()) return;
        runStep([this] { EDlocalizarChange(); });
    });
    connect(DBGrid1, &DBGrid::rowDoubleClicked, this, [this] { runStep([this] { DBGrid1DblClick(); }); });
    EDlocalizar->installEventFilter(this);
    DBGrid1->installEventFilter(this);
    header->closeButton()->installEventFilter(this);
}

void LookupForm::reopen(db::Query* query, const QStringList& sql) {
    if (query->isOpen()) query->close();
    query->setSql(sql);
    query->open();
}

void LookupForm::FormShow() {
    reopen(query_, showSql());
    // Emptying the box counts as a change even when it is empty already.
    const QSignalBlocker quiet(EDlocalizar);
    EDlocalizar->clear();
    EDlocalizarChange();
    EDlocalizar->setFocus(Qt::OtherFocusReason);
}

void LookupForm::EDlocalizarChange() {
    localizar_ = EDlocalizar->text();
    if (query_->isOpen()) query_->close();
    query_->setSql(searchSql());
    setPrefixParams(query_, localizar_);
    query_->open();
}

void LookupForm::DBGrid1DblClick() {
    choose();
    close();
}

bool LookupForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            runStep([this] { close(); });
            return true;
        }
        // Enter on the list chooses its row as the double click does: the
        // keyboard's way, and a screen reader user's only one.
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && watched == DBGrid1) {
            if (query_->isOpen() && !query_->isEmpty()) runStep([this] { DBGrid1DblClick(); });
            return true;
        }
        // The grid takes the focus; the key goes on to the control that had it.
        if (key->key() == Qt::Key_Down && watched != DBGrid1) DBGrid1->setFocus(Qt::OtherFocusReason);
    }
    return Form::eventFilter(watched, event);
}

void LookupForm::FormClose() {
    if (!clients_) return;
    db::Query* clientes = clients_;
    qint64 id = 0;
    if (clientes->isOpen() && !clientes->isEmpty()) id = clientes->fieldByName(QStringLiteral("ID_CLIENTE")).asInteger();
    reopen(clientes, {QStringLiteral("SELECT * FROM CLIENTES"), QStringLiteral("ORDER BY CLIENTE")});
    clientes->locate(QStringLiteral("ID_CLIENTE"), id);
}

}  // namespace widgets
