#pragma once
// A listing leaving the window: the statement printed or previewed (with the
// preview's "导出PDF"), "导出" to a workbook, CSV or PDF, and "图表". The query
// page and the "收支明细" window each hand their own listing; the window adds
// the filter that listing kept, as the statement's second title line.
#include <QPointer>
#include <QString>
#include <memory>

class Listing;
class QWidget;
class TBB_CXSZForm;
class TChartForm;

// The statement's title names the range the rows were listed for, whatever
// the pickers show since; a filter line, when not empty, goes under it. The
// totals are the listing's, as the query page shows them.
void FillListingStatement(TBB_CXSZForm& form, const std::shared_ptr<const Listing>& listing,
                          const QString& filterLine);

enum class StatementOutput : std::uint8_t { Print, Preview };
void ShowListingStatement(QWidget* window, const std::shared_ptr<const Listing>& listing,
                          const QString& filterLine, StatementOutput output);

// "导出": asks where and in which type, then writes with a progress window
// over a long listing and tells where it went.
void ExportListingAsked(QWidget* window, const std::shared_ptr<const Listing>& listing,
                        const QString& filterLine);

// The listing's figures into the chart window, made on first use as a child
// of window and kept in chartForm; a long listing shows its progress, and
// "取消" leaves the charts as they were.
void ShowListingCharts(QWidget* window, const Listing& listing, QPointer<TChartForm>& chartForm);
