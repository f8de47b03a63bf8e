/*
 * Builds the preview window around a page view and keeps its tool bar in step with it. The paging
 * buttons go through showPage() to the view, and the zoom buttons call the view directly. The view
 * holds the current page: its CurrentPageChanged signal brings the label and the paging buttons up
 * to date, so no button handler does that itself. Printing and PDF export are left to the two
 * callbacks.
 */
#include "platform/printing/report_preview.h"

#include "platform/widgets/guard.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

TQRPreview::TQRPreview(ReportPageSource source, std::function<void()> print,
                       std::function<void()> exportPdf, QWidget* parent)
    : QDialog(parent), view_(new ReportPageView(std::move(source), this)), print_(std::move(print)),
      exportPdf_(std::move(exportPdf)) {
    setObjectName(u"QRPreview"_s);
    setWindowTitle(u"打印预览"_s);
    setModal(true);
    auto* bar = new QToolBar(this);
    bar->setObjectName(u"ToolBar"_s);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(view_, 1);

    // addButton() only makes the button; its place on the bar comes from the order of the
    // addWidget() calls.
    first_ = addButton("FirstPageButton", u"首页"_s, u"第一页 (Home)"_s, [this] { showPage(0); });
    prior_ = addButton("PriorPageButton", u"上一页"_s, u"上一页"_s,
                       [this] { showPage(view_->CurrentPage() - 1); });
    next_ = addButton("NextPageButton", u"下一页"_s, u"下一页"_s,
                      [this] { showPage(view_->CurrentPage() + 1); });
    last_ = addButton("LastPageButton", u"末页"_s, u"最后一页 (End)"_s,
                      [this] { showPage(view_->PageCount() - 1); });
    for (QToolButton* button : {first_, prior_, next_, last_})
        bar->addWidget(button);
    pageLabel_ = new QLabel(this);
    pageLabel_->setObjectName(u"PageLabel"_s);
    pageLabel_->setToolTip(u"当前页 / 总页数"_s);
    pageLabel_->setMargin(6);
    bar->addWidget(pageLabel_);
    bar->addSeparator();
    for (QToolButton* button :
         {addButton("ZoomInButton", u"放大"_s, u"放大 (Ctrl+滚轮)"_s, [this] { view_->ZoomIn(); }),
          addButton("ZoomOutButton", u"缩小"_s, u"缩小 (Ctrl+滚轮)"_s,
                    [this] { view_->ZoomOut(); }),
          addButton("FitWidthButton", u"适合宽度"_s, u"页宽与窗口同宽"_s,
                    [this] { view_->FitWidth(); }),
          addButton("WholePageButton", u"整页"_s, u"显示整页"_s, [this] { view_->WholePage(); })})
        bar->addWidget(button);
    bar->addSeparator();
    // This button is there even without a callback, so the click tests for one: calling an empty
    // std::function throws.
    bar->addWidget(addButton("PrintButton", u"打印"_s, u"打印到默认打印机"_s, [this] {
        if (print_) print_();
    }));
    if (exportPdf_)
        bar->addWidget(addButton("ExportPdfButton", u"导出PDF"_s, u"保存为 PDF 文件"_s,
                                 [this] { exportPdf_(); }));
    bar->addWidget(addButton("CloseButton", u"关闭"_s, u"关闭预览"_s, [this] { reject(); }));

    // The signal tells only of later changes, so the first state is set by a direct call.
    connect(view_, &ReportPageView::CurrentPageChanged, this, [this] { updatePageControls(); });
    updatePageControls();

    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // Without a screen a 1024 x 768 area is assumed, which gives a window of 900 x 691.
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    resize(std::min(900, room.width()), room.height() * 9 / 10);
    // The view takes the keyboard from the start, and the buttons refuse focus, so keys still
    // reach it after a click.
    view_->setFocus();
}

QString TQRPreview::PageText() const {
    const int count = view_->PageCount();
    // The view counts from 0 and the label from 1; an empty report shows "0 / 0".
    return u"%1 / %2"_s.arg(count ? view_->CurrentPage() + 1 : 0).arg(count);
}

QToolButton* TQRPreview::addButton(const char* name, const QString& text, const QString& tip,
                                   const std::function<void()>& action) {
    auto* button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setToolTip(tip);
    button->setFocusPolicy(Qt::NoFocus);
    ConnectGuarded(button, &QToolButton::clicked, this, action);
    return button;
}

// With no pages, CurrentPage() 0 counts as both first and last (0 + 1 >= 0), so all four buttons
// are disabled. The disabled ends also keep the previous and next buttons from asking for a page
// outside the report.
void TQRPreview::updatePageControls() {
    pageLabel_->setText(PageText());
    const bool atFirst = view_->CurrentPage() <= 0;
    const bool atLast = view_->CurrentPage() + 1 >= view_->PageCount();
    first_->setEnabled(!atFirst);
    prior_->setEnabled(!atFirst);
    next_->setEnabled(!atLast);
    last_->setEnabled(!atLast);
}

void TQRPreview::showPage(int index) {
    view_->GoToPage(index);
    view_->viewport()->update();
}
