/*
 * Builds the main window, wires its controls to their handlers and places it on the screen when it
 * is first shown. The constructor works in a fixed order: resources and font, the widgets, the two
 * entry pages over those widgets, the connections, the caller's hook, and last FormCreate.
 * ConnectHandlers sends a handler that may open a box through one shared QueuedHandlers object and
 * connects the others directly with a guard. The due checks wait for the first show, so a window
 * that is built but not shown doesn't start them.
 */
#include "ui/FMain.h"

#include "platform/widgets/guard.h"
#include "platform/widgets/keypress.h"
#include "platform/widgets/queued_handlers.h"
#include "ui/accessibility.h"
#include "ui/entry_page.h"
#include "ui/keyboard_navigation.h"
#include "ui/window_position.h"

#include <QKeyEvent>
#include <QScreen>
#include <QShortcut>

// Neither constructor sets this, so code reached during construction, from beforeSetUp or
// FormCreate, can't count on it pointing at the new window.
TMainForm* MainForm = nullptr;

// Q_INIT_RESOURCE declares an external function and so has to be used outside any namespace, hence
// this small global function. The call keeps the resources registered even when they are linked
// from a static library.
static void InitArtwork() {
    Q_INIT_RESOURCE(artwork);
}

TMainForm::TMainForm(QWidget* parent) : TMainForm(std::function<void()>(), parent) {}

// beforeSetUp may be empty. It runs once the widgets and connections exist but before FormCreate,
// and outside RunGuarded, so an exception from it leaves the constructor.
TMainForm::TMainForm(const std::function<void()>& beforeSetUp, QWidget* parent) : QWidget(parent) {
    InitArtwork();
    // Before the components exist, so that each lays its text out once, in
    // the font it is shown in.
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    // In pixels, not points, so that the text keeps its size beside the controls whatever the
    // screen's DPI.
    font.setPixelSize(12);
    setFont(font);
    setupUi(this);
    setWindowIcon(QIcon(QStringLiteral(":/artwork/purso.png")));
    // Replaces the whole set of flags, so each wanted title bar button is named and maximise is
    // left out. Qt hides a visible window when its flags change, so this belongs before the first
    // show.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // The balance caption takes the desktop's accent colour, as a title does.
    QPalette captionPalette = Label18->palette();
    captionPalette.setColor(QPalette::WindowText, palette().color(QPalette::Highlight));
    Label18->setPalette(captionPalette);
    // The members are filled by position, and the income and expense lists must stay parallel.
    // Built after setupUi, which creates the widgets, and before ConnectHandlers, so that no
    // handler can run without its page.
    incomePage_ = std::make_unique<EntryPage>(
        EntryPage{purso::IncomeEntryTexts(), SRGroupBox, SRDHEdit, SRDateTimePicker, SRItemComboBox,
                  SRJEEdit, SRRemarkMemo, SRNoItemLabel, SRNoItemButton});
    expensePage_ = std::make_unique<EntryPage>(
        EntryPage{purso::ExpenseEntryTexts(), ZCGroupBox, ZCDHEdit, ZCDateTimePicker,
                  ZCItemComboBox, ZCJEEdit, ZCRemarkMemo, ZCNoItemLabel, ZCNoItemButton});
    ConnectHandlers();
    InstallKeyboardNavigation(*this);
    DescribeForAssistiveTools(*this);
    if (beforeSetUp) beforeSetUp();
    // A failed set-up leaves the window in its stored state.
    RunGuarded([this] { FormCreate(); });
}

// Defined here, where entry_page.h is included, because destroying the two unique_ptr pages needs
// the complete EntryPage type.
TMainForm::~TMainForm() = default;

void TMainForm::ConnectHandlers() {
    // Owned by the window through Qt's parent link. It is also the context of the queued
    // connections, which therefore end with it.
    auto* boxHandlers = new QueuedHandlers(this);
    // A handler that asks or tells something in a message box runs queued.
    constexpr bool opensBox = true;
    // With queued set, the click only posts the handler, so the button's signal has returned
    // before a box starts an event loop of its own.
    const auto click = [this, boxHandlers](QAbstractButton* button, void (TMainForm::*handler)(),
                                           bool queued = false) {
        // Captured by value, since the connection outlives this function and its parameters.
        const auto run = [this, handler] { (this->*handler)(); };
        if (queued)
            connect(button, &QAbstractButton::clicked, boxHandlers,
                    [boxHandlers, run] { boxHandlers->Post(run); });
        else
            ConnectGuarded(button, &QAbstractButton::clicked, this, run);
    };
    click(SpeedButton1, &TMainForm::SpeedButton1Click);
    click(SpeedButton2, &TMainForm::SpeedButton2Click);
    click(SpeedButton3, &TMainForm::SpeedButton3Click);
    click(SpeedButton4, &TMainForm::SpeedButton4Click);
    click(SpeedButton5, &TMainForm::SpeedButton5Click);
    click(SpeedButton6, &TMainForm::SpeedButton6Click);
    click(SpeedButton7, &TMainForm::SpeedButton7Click, opensBox);
    ConnectGuarded(Image2, &TImage::clicked, this, [this] { Image2Click(); });

    // The way from an entry page without items to the item page is the navigation's own.
    click(SRNoItemButton, &TMainForm::SpeedButton4Click);
    click(ZCNoItemButton, &TMainForm::SpeedButton4Click);
    click(SRSaveButton, &TMainForm::SRSaveButtonClick, opensBox);
    click(ZCSaveButton, &TMainForm::ZCSaveButtonClick, opensBox);
    ConnectGuarded(SRDateTimePicker, &TDateTimePicker::Change, this,
                   [this] { SRDateTimePickerChange(); });
    ConnectGuarded(ZCDateTimePicker, &TDateTimePicker::Change, this,
                   [this] { ZCDateTimePickerChange(); });
    // The key goes by reference, so a change the handler makes to it reaches the code that
    // delivers the key press.
    SetOnKeyPress(SRJEEdit, [this](char& key) { SRJEEditKeyPress(key); });
    SetOnKeyPress(ZCJEEdit, [this](char& key) { ZCJEEditKeyPress(key); });

    click(CXButton, &TMainForm::CXButtonClick);
    click(DelButton, &TMainForm::DelButtonClick, opensBox);
    click(PrintButton, &TMainForm::PrintButtonClick, opensBox);
    click(BrowseButton, &TMainForm::BrowseButtonClick, opensBox);
    click(ExportButton, &TMainForm::ExportButtonClick, opensBox);
    click(ChartButton, &TMainForm::ChartButtonClick, opensBox);
    // Without this policy Qt doesn't emit customContextMenuRequested.
    SZCXStringGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(SZCXStringGrid, &QWidget::customContextMenuRequested, boxHandlers,
            [this, boxHandlers](const QPoint& position) {
                // The position is copied: the signal's reference may be gone by the time the
                // posted handler runs.
                boxHandlers->Post([this, position] { QueryGridContextMenu(position); });
            });

    click(SZItemAddButton, &TMainForm::SZItemAddButtonClick);
    click(SZItemEditButton, &TMainForm::SZItemEditButtonClick, opensBox);
    click(SZItemDelButton, &TMainForm::SZItemDelButtonClick, opensBox);
    click(SZItemEditOKButton, &TMainForm::SZItemEditOKButtonClick, opensBox);
    click(SZItemEditEscButton, &TMainForm::SZItemEditEscButtonClick);

    click(SYSInitYEButton, &TMainForm::SYSInitYEButtonClick);
    click(SYSInitYEOKButton, &TMainForm::SYSInitYEOKButtonClick, opensBox);
    click(SYSInitYEEscButton, &TMainForm::SYSInitYEEscButtonClick);
    click(SYSInitCButton, &TMainForm::SYSInitCButtonClick, opensBox);
    SetOnKeyPress(SYSInitYEEdit, [this](char& key) { SYSInitYEEditKeyPress(key); });

    click(ImportBillButton, &TMainForm::ImportBillButtonClick, opensBox);
    click(RulesButton, &TMainForm::RulesButtonClick, opensBox);
    click(BackupNowButton, &TMainForm::BackupNowButtonClick, opensBox);
    click(RestoreBackupButton, &TMainForm::RestoreBackupButtonClick, opensBox);
    click(DeletedEntriesButton, &TMainForm::DeletedEntriesButtonClick, opensBox);
    click(BudgetsButton, &TMainForm::BudgetsButtonClick);
    // The expense page's budget line follows the item and the date.
    ConnectGuarded(ZCItemComboBox, &QComboBox::currentTextChanged, this,
                   [this] { ShowZCBudget(); });
    // A second connection to the same signal; Qt calls slots in the order they were connected, so
    // ZCDateTimePickerChange has already run when the budget line is worked out.
    ConnectGuarded(ZCDateTimePicker, &TDateTimePicker::Change, this, [this] { ShowZCBudget(); });
    click(RecurringButton, &TMainForm::RecurringButtonClick, opensBox);
    click(EntriesWindowButton, &TMainForm::EntriesWindowButtonClick);
    ConnectGuarded(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this), &QShortcut::activated,
                   this, [this] { EntriesWindowButtonClick(); });
    click(YearReportButton, &TMainForm::YearReportButtonClick, opensBox);
}

// "统计" is the window's default button while the query page is shown: Enter
// that no control took presses it.
void TMainForm::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // A hidden page control still reports its current page, so both tests are needed.
    if (enter && PageControl1->isVisible() && PageControl1->currentWidget() == TabSheet3) {
        // Goes through the button's own clicked signal and its guard, and does nothing while the
        // button is disabled.
        CXButton->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TMainForm::showEvent(QShowEvent* event) {
    // A window is shown again after being hidden; the flag keeps the place the user has since
    // given it and stops the due checks from being started twice.
    if (!centred_) {
        centred_ = true;
        if (const QScreen* screen = this->screen())
            move(MainWindowPosition(size(), frameGeometry().size(), screen->availableGeometry()));
        StartDueChecks();
    }
    QWidget::showEvent(event);
}
