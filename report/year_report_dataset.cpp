/*
 * Turns the year's figures into finished text rows and hands them to the report field by field.
 * The rows are made once, when the data set is constructed; after that only the row number moves,
 * and DisplayText picks a text by its exact field name.
 */
#include "report/year_report_dataset.h"

#include "store/listing.h"

using namespace Qt::Literals::StringLiterals;
using purso::kMonthsInYear;
using purso::MonthFigures;

namespace {

// An item's empty month stays blank, so that the months it has stand out;
// a total prints its 0.
QString CellText(double figure, bool blankWhenZero) {
    return blankWhenZero && figure == 0 ? QString() : CentText(figure);
}

YearReportRow FiguresRow(const QString& caption, const MonthFigures& months, bool blankWhenZero) {
    YearReportRow row;
    row.Caption = caption;
    for (int m = 0; m < kMonthsInYear; ++m)
        row.Months[m] = CellText(months[m], blankWhenZero);
    return row;
}

void AddType(std::vector<YearReportRow>& rows, const QString& type, const purso::YearItems& items) {
    rows.push_back({type, {}, {}, {}});
    for (const purso::YearItem& item : items.Items) {
        YearReportRow row = FiguresRow(item.Item, item.Months, true);
        row.Total = CentText(item.Total);
        row.Share = ShareText(items, item.Share);
        rows.push_back(std::move(row));
    }
    YearReportRow total = FiguresRow(type + u"合计"_s, items.Months, false);
    total.Total = CentText(items.Total);
    // A share of 1 is the whole: "100.0%", or nothing when the type's total is 0.
    total.Share = ShareText(items, 1);
    rows.push_back(std::move(total));
}

} // namespace

QString ShareText(const purso::YearItems& items, double share) {
    if (items.Total == 0) return {};
    return QString::number(share * 100, 'f', 1) + u'%';
}

std::vector<YearReportRow> YearReportRows(const purso::YearFigures& figures) {
    std::vector<YearReportRow> rows;
    // A heading and a total for each of two types, plus the two closing rows, make 6 besides the
    // items, so 8 is room enough.
    rows.reserve(figures.Income.Items.size() + figures.Expense.Items.size() + 8);
    AddType(rows, u"收入"_s, figures.Income);
    AddType(rows, u"支出"_s, figures.Expense);
    YearReportRow net = FiguresRow(u"收支结余"_s, figures.Net, false);
    net.Total = CentText(figures.YearNet);
    rows.push_back(std::move(net));
    // Month-end balances do not add up over a year, so Total and Share stay empty here.
    rows.push_back(FiguresRow(u"月末余额"_s, figures.MonthEnd, false));
    return rows;
}

QString YearReportDataSet::DisplayText(const QString& field) const {
    const YearReportRow& row = rows_[std::size_t(row_)];
    if (field == u"Caption") return row.Caption;
    if (field == u"Total") return row.Total;
    if (field == u"Share") return row.Share;
    if (field.startsWith(u'M')) {
        // "M12" reads Months[11]; a suffix that is no number becomes 0 and falls through to the
        // empty text.
        const int month = field.mid(1).toInt();
        if (month >= 1 && month <= kMonthsInYear) return row.Months[std::size_t(month - 1)];
    }
    return {};
}
