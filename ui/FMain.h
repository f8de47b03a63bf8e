#pragma once
// The main window: navigation bar, balance line, the page area with its six
// pages and the close image. The components come from the stored layout
// (FMain.ui); the handlers are named after component and event.
#include "common/core/dates.h"
#include "store/szitem.h"
#include "ui_FMain.h"

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

struct EntryPage;
class Listing;
class QMenu;
class TBB_CXSZForm;
class TBudgetForm;
class TChartForm;
class TEntriesWindow;

class TMainForm : public QWidget, public Ui::TMainForm {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    // beforeSetUp runs once the components are built and before the window's
    // set-up first reads the ledger: start-up waits there for the connection.
    explicit TMainForm(const std::function<void()>& beforeSetUp, QWidget* parent = nullptr);
    ~TMainForm() override;

    // Shell.
    void FormCreate();
    void InitForm();
    void ShowYE();
    void ShowCloseImage(QStackedWidget* pageControl);
    void Image2Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void SpeedButton7Click();
    void InitGrids();

    // Income and expense entry.
    void InitSRPage();
    void InitZCPage();
    void SRSaveButtonClick();
    void ZCSaveButtonClick();
    void SRDateTimePickerChange();
    void ZCDateTimePickerChange();
    void SRJEEditKeyPress(char& key);
    void ZCJEEditKeyPress(char& key);

    // Query.
    void InitCXPage();
    void SumCX();
    // The query page's last listing (none before the page was opened).
    const std::shared_ptr<const Listing>& CXListing() const { return listing_; }
    void CXButtonClick();
    void DelButtonClick();
    void PrintButtonClick();
    void BrowseButtonClick();
    // What PrintCX does with the statement.
    enum : std::uint8_t { kPrintStatement = 1, kPreviewStatement = 2 };
    void ChartButtonClick();
    void PrintCX(std::uint8_t mode);
    void ExportButtonClick();
    // The grid's menu on an entry's row (ui/FMain_query_menu.cpp), at the
    // position in the grid's viewport.
    void QueryGridContextMenu(const QPoint& position);

    // Item settings.
    enum : std::uint8_t { kSZItemAddMode = 1, kSZItemEditMode = 2, kSZItemBrowseMode = 3 };
    std::uint8_t SZItemEditMode = 0;
    void SetSZItemMode(std::uint8_t mode);
    void SZItemAddButtonClick();
    void SZItemEditButtonClick();
    void SZItemDelButtonClick();
    void SZItemEditOKButtonClick();
    void SZItemEditEscButtonClick();

    // System initialisation: its menu, or the balance's editor beside it.
    enum : std::uint8_t { kSYSInitMenu = 1, kSYSInitBalanceEditor = 2 };
    void SetSYSInitMode(std::uint8_t state);
    void SYSInitYEButtonClick();
    void SYSInitYEOKButtonClick();
    void SYSInitYEEscButtonClick();
    void SYSInitCButtonClick();
    void SYSInitYEEditKeyPress(char& key);

    // Data page: bill import, backups.
    void SpeedButton6Click();
    void InitDataPage();
    void ShowLastBackup();
    void ImportBillButtonClick();
    void BackupNowButtonClick();
    void RestoreBackupButtonClick();

    // Budgets: the window "预算" from the data page, and the expense page's
    // line of the chosen item's month and its notice of a budget overrun.
    void BudgetsButtonClick();
    void ShowZCBudget();

    // Classification rules: the dialog that lists, edits and tries them.
    void RulesButtonClick();

    // Deleted entries kept and restored (ui/FMain_deleted_entries.cpp).
    void DeletedEntriesButtonClick();

    // Recurring entries: the templates' window, and the due ones asked about
    // once the window shows and whenever the date changes while it runs.
    void RecurringButtonClick();
    void CheckDueRecurring();

    // 收支明细: the window that finds, sorts and acts on any entries, opened by
    // Ctrl+F, the data page's "收支明细…" and the query grid's menu. One at a
    // time: a second opening raises it.
    void EntriesWindowButtonClick();
    TEntriesWindow* OpenEntriesWindow();
    // The window on the query page's listed range, with the entry of dh current.
    void ShowInEntriesWindow(const QString& dh);
    // The query grid menu's "在明细窗口中查看…" on the row's entry.
    void AddEntriesWindowAction(QMenu& menu, const QString& dh);

    // Year report: the year at a glance, previewed, printed or exported.
    void YearReportButtonClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void ConnectHandlers();
    // The page-sizing rule: the main group box (and the editor beside it when
    // shown) plus the page control's frame, then the close image.
    void SizePageArea(const QWidget* mainGroupBox, const QWidget* editorGroupBox = nullptr);
    void OpenPage(QWidget* tabSheet);
    // Lists the pickers' range and keeps the listing, which the grid shows
    // and the totals, the statement, the exports and the charts read.
    void ListCX();
    // The two entry pages are twins: one description each, one code path.
    void InitEntryPage(const EntryPage& page);
    // The entry stored, none when the page refused it.
    std::optional<TSZItem> SaveEntryPage(const EntryPage& page);
    void EntryDateChange(const EntryPage& page);
    void EntryAmountKeyPress(const EntryPage& page, char& key);
    // The query grid's menu: the actions on the row's entry, and "修改…" itself.
    void AddQueryEntryActions(QMenu& menu, const QString& dh);
    void EditListedEntry(const QString& dh);

    std::unique_ptr<EntryPage> incomePage_;
    std::unique_ptr<EntryPage> expensePage_;
    bool centred_ = false;
    // The query page's last listing; none after a listing failed.
    std::shared_ptr<const Listing> listing_;
    QPointer<TChartForm> chartForm_; // a child window, made on first use
    // Budgets: the window, made on first use; the notice after a save.
    QPointer<TBudgetForm> budgetForm_;
    void TellBudgetOverrun(const TSZItem& saved);
    // Recurring entries: the day last checked for due ones, the timer that
    // notices a new day, and whether the due dialog is on screen.
    void StartDueChecks();
    QDate dueCheckedOn_;
    bool dueDialogShown_ = false;
    QPointer<TEntriesWindow> entriesWindow_; // while it is open
};

extern TMainForm* MainForm;
