#include "widgets/dbedit.h"

#include "db/datasource.h"
#include "db/query.h"
#include "platform/messages.h"
#include "widgets/step.h"

#include <QFocusEvent>
#include <QTimer>

namespace widgets {

DBEdit::DBEdit(QWidget* parent) : TextBox(parent) {
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (loading_) return;
        modified_ = true;
        // Typing into a row being browsed starts its edit, as a bound box does.
        db::Query* q = query();
        if (q && q->isOpen() && !q->isEditing()) runStep([q] { q->edit(); });
    });
}

db::Query* DBEdit::query() const { return source_ ? source_->dataSet() : nullptr; }

void DBEdit::bind(db::DataSource* source, const QString& field) {
    if (source_) disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    field_ = field;
    if (!source) return;
    connect(source, &db::DataSource::dataChanged, this, &DBEdit::refresh);
    connect(source, &db::DataSource::stateChanged, this, [this] {
        db::Query* q = query();
        if (!q || !q->isEditing()) refresh();
    });
    connect(source, &db::DataSource::fieldChanged, this, [this](int index) {
        db::Query* q = query();
        if (q && index == q->fieldIndex(field_)) refresh();
    });
    connect(source, &db::DataSource::updateRecord, this, &DBEdit::updateRecord);
    refresh();
}

void DBEdit::applyFieldLayout() {
    db::Query* q = query();
    const int index = q ? q->fieldIndex(field_) : -1;
    mask_ = EditMask::parse(q ? q->editMask(field_) : QString());
    if (inputMask() != mask_.qtMask) setInputMask(mask_.qtMask);
    if (mask_.isEmpty()) {
        const db::FieldInfo* info = index >= 0 ? &q->fieldInfo(index) : nullptr;
        const bool text = info && (info->type == db::FieldType::Text || info->type == db::FieldType::FixedText);
        setMaxLength(text && info->length > 0 ? info->length : 32767);
    }
}

void DBEdit::refresh() {
    loading_ = true;
    db::Query* q = query();
    QString text;
    if (q && q->isOpen() && q->hasField(field_)) {
        applyFieldLayout();
        text = mask_.textOf(q->fieldByName(field_).asString());
    }
    setText(text);
    modified_ = false;
    loading_ = false;
}

void DBEdit::setTypedText(const QString& text) {
    setText(text);
    modified_ = true;
    db::Query* q = query();
    if (q && q->isOpen() && !q->isEditing()) q->edit();
}

void DBEdit::updateRecord() {
    if (!modified_) return;
    db::Query* q = query();
    if (!q || !q->isOpen() || !q->hasField(field_)) return;
    if (!q->isEditing()) q->edit();
    const QString value = mask_.isEmpty() ? text() : mask_.valueOf(displayText());
    q->fieldByName(field_).setAsString(value);
    modified_ = false;
    // Show the value as the column holds it (cut, formatted).
    refresh();
}

void DBEdit::focusOutEvent(QFocusEvent* event) {
    if (!isExitReason(event->reason())) {
        QLineEdit::focusOutEvent(event);
        return;
    }
    try {
        updateRecord();
    } catch (const std::exception& e) {
        QLineEdit::focusOutEvent(event);
        platform::showErrorBox(QString::fromUtf8(e.what()));
        selectAll();
        window()->activateWindow();  // back from the error box
        setFocus(Qt::OtherFocusReason);
        return;
    }
    TextBox::focusOutEvent(event);  // runs the exit step
}

}  // namespace widgets
