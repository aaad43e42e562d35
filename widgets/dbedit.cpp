#include "widgets/dbedit.h"

#include "db/error.h"
#include "db/query.h"
#include "widgets/step.h"

#include <QFocusEvent>
#include <QTimer>

namespace widgets {

DBEdit::DBEdit(QWidget* parent) : TextBox(parent), link_(new FieldLink(this)) {
    connect(link_, &FieldLink::changed, this, &DBEdit::refresh);
    connect(link_, &FieldLink::updateRecord, this, &DBEdit::updateRecord);
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (loading_) return;
        // Typing into a row being browsed starts its edit, as a bound box does.
        db::Query* q = query();
        if (q && q->isOpen() && !q->isEditing()) runStep([q] { q->edit(); });
    });
    // A text put in by other means than keys (a screen reader's editable
    // text, the program's own steps) is the user's too: it is written on
    // saving, in the box's case, as typed text is, and without the control
    // characters no key types (an assistive program has sent a NUL at the
    // end of what it put in).
    connect(this, &QLineEdit::textChanged, this, [this](const QString& texto) {
        if (loading_) return;
        modified_ = true;
        QString limpo = texto;
        limpo.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
        if (limpo != texto) {
            setText(limpo);  // comes back here with the clean text
            return;
        }
        applyCharCase();
    });
}

void DBEdit::bind(db::DataSource* source, const QString& field) { link_->bind(source, field); }

void DBEdit::applyFieldLayout() {
    db::Query* q = query();
    const int index = q ? q->fieldIndex(link_->field()) : -1;
    mask_ = EditMask::parse(q ? q->editMask(link_->field()) : QString());
    if (inputMask() != mask_.qtMask) setInputMask(mask_.qtMask);
    if (mask_.isEmpty()) {
        const db::FieldInfo* info = index >= 0 ? &q->fieldInfo(index) : nullptr;
        const bool text = info && (info->type == db::FieldType::Text || info->type == db::FieldType::FixedText);
        setMaxLength(text && info->length > 0 ? info->length : 32767);
    }
}

void DBEdit::refresh() {
    loading_ = true;
    QString text;
    if (link_->active()) {
        applyFieldLayout();
        text = mask_.textOf(link_->text());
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
    if (!link_->active()) return;
    if (!q->isEditing()) q->edit();
    if (!mask_.isComplete(displayText()))
        throw db::Error(QStringLiteral("O campo %1 está incompleto (%2). Preencha todos os dígitos ou deixe-o em branco.")
                            .arg(q->caption(q->fieldIndex(link_->field())), displayText()));
    const QString value = mask_.isEmpty() ? text() : mask_.valueOf(displayText());
    q->fieldByName(link_->field()).setAsString(value);
    modified_ = false;
    // Show the value as the column holds it (cut, formatted).
    refresh();
}

void DBEdit::focusOutEvent(QFocusEvent* event) {
    if (!isExit(this, event->reason())) {
        QLineEdit::focusOutEvent(event);
        return;
    }
    try {
        updateRecord();
    } catch (const std::exception& e) {
        QLineEdit::focusOutEvent(event);
        showError(e);
        selectAll();
        window()->activateWindow();  // back from the error box
        setFocus(Qt::OtherFocusReason);
        return;
    }
    TextBox::focusOutEvent(event);  // runs the exit step
}

}  // namespace widgets
