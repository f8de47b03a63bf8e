#pragma once
// "收支明细": any of the ledger's entries found by a filter, in any column's
// order, with the totals of what the filter keeps; its rows exported,
// previewed as the statement and charted; an entry changed, deleted and put
// back. A window of its own beside the main one, not modal; the main window
// keeps one at a time. Its size, position and column widths are remembered
// (ui/window_settings.h).
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class EntriesFilterBar;
class EntriesModel;
class Listing;
class QAction;
class QLabel;
class QPushButton;
class QTableView;
class QueuedHandlers;
class TChartForm;

class TEntriesWindow : public QWidget {
    Q_OBJECT
public:
    explicit TEntriesWindow(QWidget* parent = nullptr);
    ~TEntriesWindow() override;

    // The days from .. to, with the entry of that voucher number current
    // when the filter keeps it.
    void ShowEntryOfRange(const QDate& from, const QDate& to, const QString& dh);
    // The voucher number of the current row, "" when there is none.
    QString CurrentVoucher() const;
    // "收入 n 条 x 元，支出 m 条 y 元，结余 z 元" of the rows the filter keeps.
    QString TotalsText() const;

    void ExportButtonClick();
    void PreviewButtonClick();
    void ChartButtonClick();
    // The current row's entry (ui/entries_window_editing.cpp).
    void EditCurrent();
    void DeleteCurrent();
    // Puts back the last deletion of this window not yet put back.
    void UndoDelete();

    EntriesFilterBar* FilterBar;
    QTableView* EntriesTable;
    QLabel* TotalsLabel;
    QPushButton* ExportButton;
    QPushButton* PreviewButton;
    QPushButton* ChartButton;
    QAction* EditAction;       // "修改…": also double-click and Enter on a row
    QAction* DeleteAction;     // "删除", Del
    QAction* UndoDeleteAction; // "撤销删除", Ctrl+Z

signals:
    // Entries were written (changed, deleted, put back): the balance shown
    // elsewhere is to be read again.
    void EntriesChanged();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LayOut();
    void ConnectHandlers();
    void AddEntryActions();
    void RowMenu(const QPoint& position);
    // After entries were written: the balance told, the selection made again.
    void Changed(const QString& dh);
    void PlaceOnFirstOpening();
    // Selects the filter's entries again, keeping the entry of dh current
    // when it is still kept, else the row at the same place.
    void Refresh(const QString& dh);
    void ShowSelection();
    void SelectRow(int row);
    // The rows the filter keeps, in the table's order (the export's and the
    // statement's) or by date (the charts'); none (and told so) when it keeps none.
    std::shared_ptr<const Listing> FilteredListing(const QString& none, bool byDate = false);
    // Runs a handler that may show a box once the press has returned.
    void Queued(const std::function<void()>& handler);

    EntriesModel* model_;
    QueuedHandlers* boxHandlers_;
    QPointer<TChartForm> chartForm_;
    QList<QList<qint64>> deletions_; // the kept deletions of this window, oldest first
};
