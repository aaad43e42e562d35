#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace reporting {

// The rows a master data band walks through, first to last. A database query
// or a test's list of rows can stand behind it.
class RowSource {
public:
    virtual ~RowSource() = default;
    virtual void first() = 0;
    virtual bool eof() const = 0;
    virtual void next() = 0;
    // A field's position among the row's fields, -1 when there is none; the
    // engine looks a name up once per run and then reads by position.
    virtual int fieldIndex(const QString& name) const = 0;
    virtual QVariant fieldAt(int index) const = 0;
    // The named field of the current row; *found tells whether the field exists.
    QVariant field(const QString& name, bool* found) const
    {
        const int index = fieldIndex(name);
        if (found)
            *found = index >= 0;
        return index >= 0 ? fieldAt(index) : QVariant();
    }
};

// Rows held in memory; field names are matched exactly, then ignoring ASCII case.
class ListRowSource : public RowSource {
public:
    ListRowSource(QStringList fields, QList<QVariantList> rows);
    void first() override { current_ = 0; }
    bool eof() const override { return current_ >= rows_.size(); }
    void next() override { ++current_; }
    int fieldIndex(const QString& name) const override;
    QVariant fieldAt(int index) const override;

private:
    QStringList fields_;
    QList<QVariantList> rows_;
    qsizetype current_ = 0;
};

}  // namespace reporting
