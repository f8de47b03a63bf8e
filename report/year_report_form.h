#pragma once
// The year report on A4 turned sideways, in the statement's typeface: the
// title "yyyy 年度收支报表", a ruled table of the items by month with their
// total and share (the header on every page), the balance at the year's
// start and end, and a page number. The caller prints, previews or exports
// QuickRep1.
#include "platform/printing/quickrep.h"
#include "report/year_report_dataset.h"
#include "store/year_report.h"

#include <QObject>
#include <QString>

// "2024 年度收支报表".
QString YearReportTitle(int year);

class TYearReportForm : public QObject {
    Q_OBJECT
public:
    TYearReportForm(QObject* owner, const purso::YearFigures& figures);
    ~TYearReportForm() override;

    TQuickRep* QuickRep1;

private:
    YearReportDataSet dataSet_;
};
