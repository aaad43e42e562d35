#pragma once
#include "widgets/dbgrid.h"
#include "widgets/form.h"

#include <QColor>
#include <QStringList>

class QLabel;

namespace db {
class DataSource;
class Query;
}  // namespace db

namespace widgets {

class HeaderBar;
class TextBox;

// How one lookup window looks.
struct LookupLook {
    QString name;
    QRect area;
    QColor background;
    QString caption;
    QString captionFamily = QStringLiteral("Segoe UI");
    QString prompt;  // empty: no prompt label
    int footerHeight = 42;
    QString footerText;
    bool searchBorder = true;  // false: the box right under the header, without a border
    QString cellFamily = QStringLiteral("Segoe UI");
    int cellPixelSize = 13;
    QString titleFamily = QStringLiteral("Segoe UI");
    int titlePixelSize = 11;
    bool titleBold = false;
    QColor focus = QColor(192, 192, 192);
    QColor focusBorder;  // invalid: the border stays
};

// The lookup pattern: a modal window whose grid shows a shared query of the
// data module. Every change of the upper-casing search box re-runs the query
// for the names that begin with the typed text; a double click, Esc or the
// close picture closes the window, and the choice is the query's current row.
// Each lookup gives its SQL, its columns and what a double click does.
class LookupForm : public Form {
    Q_OBJECT
public:
    LookupForm(const LookupLook& look, db::Query* query, db::DataSource* source, const QList<GridColumn>& columns);

    TextBox* EDlocalizar;
    DBGrid* DBGrid1;
    HeaderBar* header;
    QLabel* prompt = nullptr;

    // The text of the last search.
    QString localizar() const { return localizar_; }

    void EDlocalizarChange();
    void DBGrid1DblClick();
    void BTfecharClick() { close(); }

protected:
    // The whole list, when the window shows.
    virtual QStringList showSql() const = 0;
    // The names beginning with the typed text: lines using prefixCondition's parameters.
    virtual QStringList searchSql() const = 0;
    // What a double click does before the window closes.
    virtual void choose() {}

    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // On every close, the client list (a query over CLIENTES) is put back in
    // name order, positioned on the client that was current (the first one
    // when there was none).
    void setClientList(db::Query* clients) { clients_ = clients; }
    void FormClose() override;
    static void reopen(db::Query* query, const QStringList& sql);

    db::Query* query_;

private:
    QString localizar_;
    db::Query* clients_ = nullptr;
};

}  // namespace widgets
