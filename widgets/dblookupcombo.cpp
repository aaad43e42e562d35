/*
 * Shows a key column of one query as a choice among the rows of a list query. keys_ runs parallel
 * to the combo's items: item i shows the list field of row i and keys_[i] holds that row's key, so
 * showValue finds the item by looking up the column's text in keys_. A choice goes through choose
 * and setKeyValue, which write the key into the row before onChange runs, and leave runs onExit
 * once, guarded by leaving_. loading_ blocks reentry while items or the current index are being
 * set, and stale_ defers reading the list until the box is shown.
 */
#include "widgets/dblookupcombo.h"

#include "db/datasource.h"
#include "db/query.h"
#include "widgets/fieldlink.h"
#include "widgets/step.h"
#include "widgets/textbox.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

#include <utility>

namespace widgets {

DBLookupCombo::DBLookupCombo(QWidget* parent) : QComboBox(parent), link_(new FieldLink(this)) {
    connect(link_, &FieldLink::changed, this, &DBLookupCombo::showValue);
    setEditable(false);
    setMaxVisibleItems(8);
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        // std::exchange reads and clears the flag together, so a later activation from the
        // keyboard is not taken for a choice in the open list.
        const bool inTheOpenList = std::exchange(popupJustClosed_, false);
        runStep([this, index] { choose(index); });
        if (inTheOpenList) leave();
    });
}

db::Query* DBLookupCombo::query() const { return link_->query(); }
db::Query* DBLookupCombo::listQuery() const { return list_ ? list_->dataSet() : nullptr; }

void DBLookupCombo::bind(db::DataSource* source, const QString& field) { link_->bind(source, field); }

void DBLookupCombo::setListSource(db::DataSource* list, const QString& keyField, const QString& listField) {
    if (list_) disconnect(list_, nullptr, this, nullptr);
    list_ = list;
    keyField_ = keyField;
    listField_ = listField;
    if (!list) return;
    connect(list, &db::DataSource::stateChanged, this, &DBLookupCombo::reloadItems);
    connect(list, &db::DataSource::dataChanged, this, [this] {
        // Rows added, removed or changed in the list query; a mere move keeps the list.
        db::Query* l = listQuery();
        if (!isVisible()) reloadItems();  // counting the rows would read them all
        else if (l && l->isOpen() && l->recordCount() != keys_.size()) reloadItems();
    });
    reloadItems();
}

void DBLookupCombo::reloadItems() {
    if (loading_) return;
    // While hidden only the column's value is remembered; showEvent reads the items later.
    if (!isVisible()) {
        stale_ = true;
        shown_ = link_->text();
        return;
    }
    stale_ = false;
    loading_ = true;
    QComboBox::clear();
    keys_.clear();
    db::Query* l = listQuery();
    if (l && l->isOpen()) {
        const int key = l->fieldIndex(keyField_), shown = l->fieldIndex(listField_);
        const int rows = l->recordCount();
        // Nothing is listed when the list query lacks either field.
        for (int i = 0; i < rows && key >= 0 && shown >= 0; ++i) {
            keys_ << l->valueAt(i, key).toString();
            addItem(l->valueAt(i, shown).toString());
        }
    }
    loading_ = false;
    showValue();
}

void DBLookupCombo::showEvent(QShowEvent* event) {
    QComboBox::showEvent(event);
    if (stale_) reloadItems();
}

void DBLookupCombo::showValue() {
    if (loading_) return;
    if (stale_) {
        shown_ = link_->text();
        return;
    }
    loading_ = true;
    shown_ = link_->text();
    const int index = keys_.indexOf(shown_);
    setCurrentIndex(index);
    // A value with no matching item is still shown, as placeholder text over the empty selection.
    setPlaceholderText(index < 0 ? shown_ : QString());
    db::Query* l = listQuery();
    // The list query moves to the chosen key only when it is not already there and is not being
    // edited.
    if (index >= 0 && l && l->isOpen() && !l->isEditing() && l->fieldByName(keyField_).asString() != shown_)
        l->locate(keyField_, shown_);
    loading_ = false;
}

void DBLookupCombo::setKeyValue(const QString& value) {
    db::Query* q = query();
    // An inactive link or an unchanged value writes nothing, so the row is not put into editing
    // needlessly.
    if (link_->active() && link_->text() != value) {
        if (!q->isEditing()) q->edit();
        q->fieldByName(link_->field()).setAsString(value);
    }
    showValue();
}

void DBLookupCombo::choose(int index) {
    if (index < 0 || index >= keys_.size()) return;
    setKeyValue(keys_.at(index));
    if (onChange) onChange();
}

void DBLookupCombo::keyPressEvent(QKeyEvent* event) {
    if (onKeyDown) runStep([this, event] { onKeyDown(event); });
    QComboBox::keyPressEvent(event);
}

void DBLookupCombo::showPopup() {
    popupOpen_ = true;  // before the focus goes to the open list
    QComboBox::showPopup();
}

// A choice in the open list closes it first, then reports the choice at once.
void DBLookupCombo::hidePopup() {
    QComboBox::hidePopup();
    popupOpen_ = false;
    popupJustClosed_ = true;
    // Cleared on the next pass of the event loop, so only an activation delivered in this same
    // pass counts as a choice in the open list.
    QTimer::singleShot(0, this, [this] { popupJustClosed_ = false; });
}

void DBLookupCombo::leave() {
    if (!onExit || leaving_) return;
    leaving_ = true;
    runStep(onExit);
    leaving_ = false;
}

void DBLookupCombo::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    // The focus lost to the open list runs no exit step; popupOpen_ is set before that focus
    // moves.
    if (!popupOpen_ && isExit(this, event->reason())) leave();
}

}  // namespace widgets
