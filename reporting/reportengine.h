#pragma once
#include "displaylist.h"
#include "reportdata.h"
#include "reporttemplate.h"
#include <QHash>
#include <QLocale>

namespace reporting {

// Prepares the pages of a template. Each prepare() discards the pages of the
// run before; they live until the next run.
class ReportEngine {
public:
    explicit ReportEngine(const Template* report);

    // The rows behind a dataset's user name (or binding name); not owned.
    void setDataset(const QString& name, RowSource* source);
    // The locale of dates and thousands separators; the system's by default.
    void setLocale(const QLocale& locale) { locale_ = locale; }

    const PreparedReport& prepare();
    const PreparedReport& prepared() const { return prepared_; }

private:
    // Amounts are summed in whole cents so that a total over many rows stays
    // exact; a value with more decimals than cents goes to `rest`.
    struct Sum {
        QString dataset, field, band;
        qint64 cents = 0;
        double rest = 0;
        void add(double value);
        double total() const { return double(cents) / 100.0 + rest; }
    };
    void printBand(const Band& band, double bandLeft, double top);
    void newPage();
    QString evaluate(const View& view, const QString& text) const;
    QString valueText(const View& view, const QVariant& value) const;
    QVariant expressionValue(const QString& expr, bool* ok) const;
    RowSource* source(const QString& name) const;

    const Template* report_;
    QHash<QString, RowSource*> sources_;
    QLocale locale_;
    PreparedReport prepared_;
    const Page* page_ = nullptr;
    QList<Sum> sums_;
};

// "%w.dn": d decimals, integer digits grouped by threes with `group`,
// `decimal` as the decimal separator. Other texts fall back to plain printing.
QString formatNumber(double value, const QString& format, QChar group, QChar decimal);

}  // namespace reporting
