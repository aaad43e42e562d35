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
    // The named field of the current row; *found tells whether the field exists.
    virtual QVariant field(const QString& name, bool* found) const = 0;
};

// Rows held in memory; field names are matched exactly, then ignoring ASCII case.
class ListRowSource : public RowSource {
public:
    ListRowSource(QStringList fields, QList<QVariantList> rows);
    void first() override { current_ = 0; }
    bool eof() const override { return current_ >= rows_.size(); }
    void next() override { ++current_; }
    QVariant field(const QString& name, bool* found) const override;

private:
    QStringList fields_;
    QList<QVariantList> rows_;
    qsizetype current_ = 0;
};

}  // namespace reporting
