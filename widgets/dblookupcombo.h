#pragma once
#include <QComboBox>
#include <QPointer>

#include <functional>

namespace db {
class DataSource;
class Query;
}  // namespace db

namespace widgets {

class FieldLink;

// A drop-down list bound to one column of a query's current row, its
// choices taken from the rows of another query (the list source). Choosing
// writes the key into the column and moves the list query onto the chosen
// row; a new value of the column moves the list query too, when it holds it.
// While the list is hidden its choices are not read: another window may run
// the list query over and over (the issuer lookup on a large table); the
// list reads them again when it shows.
class DBLookupCombo : public QComboBox {
    Q_OBJECT
public:
    explicit DBLookupCombo(QWidget* parent);
    void bind(db::DataSource* source, const QString& field);
    void setListSource(db::DataSource* list, const QString& keyField, const QString& listField);
    // The text shown: the column's value.
    QString text() const { return shown_; }
    // Sets the value: shown, and written into the column when it differs.
    void setKeyValue(const QString& value);

    std::function<void()> onChange;                 // the value changed by the user
    // The focus left the list, or a choice was made in its open list (the
    // click that chooses leaves the focus in the list, and the box the exit
    // step would open may be the one the user clicks next). The focus that
    // goes to the open list is no exit.
    std::function<void()> onExit;
    std::function<void(QKeyEvent*)> onKeyDown;      // before the key's own effect

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void showPopup() override;
    void hidePopup() override;

private:
    void reloadItems();
    void showValue();
    void choose(int index);
    void leave();
    db::Query* query() const;
    db::Query* listQuery() const;

    FieldLink* link_;
    QPointer<db::DataSource> list_;
    QString keyField_, listField_;
    QString shown_;
    QStringList keys_;
    bool loading_ = false;
    bool stale_ = false;  // the list query changed while the list was hidden
    bool popupOpen_ = false;
    bool popupJustClosed_ = false;  // a choice made now was made in the open list
    bool leaving_ = false;          // the exit step runs (it may move the focus)
};

}  // namespace widgets
