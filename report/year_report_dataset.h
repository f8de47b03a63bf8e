#pragma once
// The year report's rows as the report prints them: the income items under
// their heading and their total, the same for expense, then the months' net
// and the balance at each month's end. Each row's texts are made once, from
// the year's figures; the fields are "Caption", "M1" to "M12", "Total" and
// "Share".
#include "platform/printing/report_dataset.h"
#include "store/year_report.h"

#include <QString>
#include <array>
#include <vector>

struct YearReportRow {
    QString Caption;
    std::array<QString, purso::kMonthsInYear> Months;
    QString Total;
    QString Share;
};

// The rows in print order.
std::vector<YearReportRow> YearReportRows(const purso::YearFigures& figures);
// A share as printed: "12.5%", none when the type has no total.
QString ShareText(const purso::YearItems& items, double share);

class YearReportDataSet final : public ReportDataSet {
public:
    explicit YearReportDataSet(const purso::YearFigures& figures)
        : rows_(YearReportRows(figures)) {}

    void First() override { row_ = 0; }
    bool Eof() const override { return row_ >= RecordCount(); }
    void Next() override { ++row_; }
    QString DisplayText(const QString& field) const override;
    int RecordCount() const override { return int(rows_.size()); }
    void SetRecNo(int row) override { row_ = row; }

private:
    std::vector<YearReportRow> rows_;
    int row_ = 0;
};
