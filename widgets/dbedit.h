#pragma once
#include "widgets/editmask.h"
#include "widgets/fieldlink.h"
#include "widgets/textbox.h"


namespace db {
class DataSource;
class Query;
}  // namespace db

namespace widgets {

// A box bound to one column of a shared query's current row. It shows the
// column (money as "#,##0.00", dates in the short format, through the
// column's edit mask), takes at most the column's length, converts letter
// case, and writes what was typed back into the row when it is left and
// before the row is posted. A text the column cannot take is refused with
// the error box and the focus stays in the box; the box's exit step then
// does not run.
class DBEdit : public TextBox {
    Q_OBJECT
public:
    explicit DBEdit(QWidget* parent);
    void bind(db::DataSource* source, const QString& field);
    QString dataField() const { return link_->field(); }
    db::Query* query() const { return link_->query(); }
    // Writes the typed text into the column when it was changed; throws when
    // the column refuses it.
    void updateRecord();
    // Shows the column's value again, dropping what was typed.
    void refresh();
    bool isModified() const { return modified_; }
    // Replaces the text as if the user had typed it: it reaches the column
    // when the box is left or the row posted.
    void setTypedText(const QString& text);

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void applyFieldLayout();

    FieldLink* link_;
    EditMask mask_;
    bool modified_ = false;
    bool loading_ = false;
};

}  // namespace widgets
