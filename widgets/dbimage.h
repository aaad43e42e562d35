#pragma once
#include <QLabel>

namespace db {
class DataSource;
}

namespace widgets {

class FieldLink;

// A picture bound to a blob column of a query's current row: the bytes of
// a picture file, stretched to the box. Nothing is drawn for an empty column
// or bytes that are no picture.
class DBImage : public QLabel {
    Q_OBJECT
public:
    explicit DBImage(QWidget* parent);
    void bind(db::DataSource* source, const QString& field);
    QPixmap picture() const { return picture_; }
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FieldLink* link_;
    QPixmap picture_;
};

}  // namespace widgets
