// The frame of the main window: set-up, balance line, navigation, page area.
#include "common/core/numbers.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/fitted_label.h"
#include "store/ledger.h"
#include "ui/FMain.h"
#include "ui/balance_colours.h"
#include "ui/logging.h"
#include "ui/version.h"

void TMainForm::FormCreate() {
    InitForm();
}

void TMainForm::InitForm() {
    ShowYE();
    InitGrids();
    PageControl1->hide();
    setWindowTitle(QStringLiteral("Purso V" PURSO_VERSION));
}

// Reads the balance from the ledger each time, so handlers call it after their change is stored. A
// balance of exactly 0 gets the expense colour.
void TMainForm::ShowYE() {
    const double balance = GetYE();
    // Up to the window's edge, whatever the balance's size.
    ShowWholeText(ZTJELabel, FloatToStr(balance) + QStringLiteral(" 元"), width() - 4);
    QPalette palette = ZTJELabel->palette();
    palette.setColor(QPalette::WindowText, balance > 0 ? IncomeColour() : ExpenseColour());
    ZTJELabel->setPalette(palette);
}

void TMainForm::ShowCloseImage(QStackedWidget* pageControl) {
    // The position follows the page area's current width, so this must run after the resize: a
    // width of 508 puts the image at x 628.
    Image2->move(pageControl->width() + 120, pageControl->y());
    Image2->show();
    Image2->raise();
}

void TMainForm::Image2Click() {
    PageControl1->hide();
    Image2->hide();
}

void TMainForm::SizePageArea(const QWidget* mainGroupBox, const QWidget* editorGroupBox) {
    // A main box 300 wide gives 308, and an editor box of 200 beside it makes 508. The height
    // ignores the editor, so a taller one would be cut off.
    int width = mainGroupBox->width() + 8;
    if (editorGroupBox) width += editorGroupBox->width();
    PageControl1->resize(width, mainGroupBox->height() + 10);
    ShowCloseImage(PageControl1);
}

// The navigation handlers fill and size their page before calling this, so it appears with its new
// content.
void TMainForm::OpenPage(QWidget* tabSheet) {
    qCDebug(purso::lcUi) << "page opened:" << tabSheet->objectName();
    PageControl1->setCurrentWidget(tabSheet);
    PageControl1->show();
}

void TMainForm::SpeedButton1Click() {
    InitSRPage();
    OpenPage(TabSheet1);
}

void TMainForm::SpeedButton2Click() {
    InitZCPage();
    OpenPage(TabSheet2);
}

void TMainForm::SpeedButton3Click() {
    InitCXPage();
    OpenPage(TabSheet3);
}

void TMainForm::SpeedButton4Click() {
    // Browse mode is set on each opening, which drops an edit left unfinished earlier.
    SetSZItemMode(kSZItemBrowseMode);
    OpenPage(TabSheet4);
}

void TMainForm::SpeedButton5Click() {
    SetSYSInitMode(kSYSInitMenu);
    OpenPage(TabSheet5);
}

void TMainForm::SpeedButton7Click() {
    if (ConfirmBox(QStringLiteral("确定要退出系统吗?"))) close();
}
