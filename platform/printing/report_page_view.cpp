/*
 * Shows report pages in a scrollable column and paints those in view through the source's
 * PaintPage. Scroll positions and page rectangles follow from the zoom and the page stride, so
 * nothing is stored per page. Scrolling arrives in scrollContentsBy, which picks the current page
 * and repaints; zooming and refitting go through applyZoom, which must renew the bar ranges before
 * it moves the bar. Failures while painting are held back until the paint is over.
 */
#include "platform/printing/report_page_view.h"

#include "platform/printing/logging.h"
#include "platform/widgets/guard.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {
constexpr int gap = ReportPageView::Gap;
constexpr double zoomStep = 1.25;
constexpr double mmPerInch = 25.4;
const QColor deskColour(0x80, 0x80, 0x80);
const QColor shadowColour(0x40, 0x40, 0x40);
} // namespace

ReportPageView::ReportPageView(ReportPageSource source, QWidget* parent)
    : QAbstractScrollArea(parent), source_(std::move(source)) {
    setObjectName(QStringLiteral("PageView"));
    // A fitted page would otherwise make room for a bar that then changes the fit.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills the whole viewport itself, so a background fill before it would be wasted.
    viewport()->setAutoFillBackground(false);
    updateScrollBars();
}

double ReportPageView::pixelsPerMm() const {
    return logicalDpiX() / mmPerInch * zoom_;
}

// Whole pixels, rounded down so that a fitted page does not outgrow the view, and at least 1. At
// 96 dpi and zoom 1, A4 is 793 by 1122.
QSize ReportPageView::pageSize() const {
    const double ppm = pixelsPerMm();
    return {std::max(1, static_cast<int>(std::floor(source_.PaperMm.width() * ppm))),
            std::max(1, static_cast<int>(std::floor(source_.PaperMm.height() * ppm)))};
}

int ReportPageView::pageStride() const {
    return pageSize().height() + gap;
}

QSize ReportPageView::contentSize() const {
    // Computed in 64 bits, since many pages at a high zoom can exceed an int, then capped because
    // scroll bars take int values. The extra gap follows the last page.
    const qint64 height = qint64(source_.PageCount) * pageStride() + gap;
    return {pageSize().width() + 2 * gap,
            static_cast<int>(std::min<qint64>(height, std::numeric_limits<int>::max()))};
}

QRect ReportPageView::PageRect(int index) const {
    const QSize page = pageSize();
    const int free = viewport()->width() - page.width();
    // The page is centred when it fits with a gap on both sides, which is just when the horizontal
    // range is 0. Otherwise it starts one gap in and moves with the bar.
    const int x = free >= 2 * gap ? free / 2 : gap - horizontalScrollBar()->value();
    const qint64 y = gap + qint64(index) * pageStride() - verticalScrollBar()->value();
    return {x, static_cast<int>(y), page.width(), page.height()};
}

void ReportPageView::updateScrollBars() {
    const QSize content = contentSize();
    const QSize view = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, content.width() - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setRange(0, std::max(0, content.height() - view.height()));
    // A whole page on view steps from page to page; a larger one by a screenful.
    const int stride = pageStride();
    verticalScrollBar()->setPageStep(stride <= view.height() ? stride
                                                             : std::max(1, view.height() - gap));
    verticalScrollBar()->setSingleStep(std::max(1, stride / 20));
}

void ReportPageView::updateCurrentPage() {
    if (source_.PageCount == 0) return;
    const int stride = pageStride();
    const int top = verticalScrollBar()->value();
    const int height = viewport()->height();
    // The gap above a page counts as part of its stride. With stride 1000, top 2500 and height
    // 800, pages 2 and 3 are compared.
    const int first = std::clamp(top / stride, 0, source_.PageCount - 1);
    const int last = std::clamp((top + height) / stride, 0, source_.PageCount - 1);
    int best = first, bestShown = -1;
    for (int i = first; i <= last; ++i) {
        const QRect page = PageRect(i);
        const int shown = std::min(page.bottom(), height) - std::max(page.top(), 0);
        // The page showing the most height wins; on a tie the strict comparison keeps the earlier
        // one.
        if (shown > bestShown) best = i, bestShown = shown;
    }
    if (best == current_) return;
    current_ = best;
    emit CurrentPageChanged(current_);
}

void ReportPageView::GoToPage(int index) {
    if (source_.PageCount == 0) return;
    index = std::clamp(index, 0, source_.PageCount - 1);
    // Moving the bar runs scrollContentsBy, and so updateCurrentPage, which may settle on another
    // page before the lines below set the one asked for.
    verticalScrollBar()->setValue(index * pageStride());
    // The page asked for is the current one even where the last pages cannot
    // be scrolled to the top of the view.
    if (index != current_) {
        current_ = index;
        emit CurrentPageChanged(current_);
    }
}

double ReportPageView::fittingZoom(ZoomMode mode) const {
    const double pixelsPerMmAtOne = logicalDpiX() / mmPerInch;
    // One gap is kept free on each side, and at least 1 pixel remains so that a tiny view cannot
    // give a zero or negative zoom. At 96 dpi, 397 free pixels fit the width of A4 at a zoom of
    // about 0.5.
    const double width = std::max(1, viewport()->width() - 2 * gap);
    const double height = std::max(1, viewport()->height() - 2 * gap);
    const double toWidth = width / (source_.PaperMm.width() * pixelsPerMmAtOne);
    const double toHeight = height / (source_.PaperMm.height() * pixelsPerMmAtOne);
    return mode == ZoomMode::WholePage ? std::min(toWidth, toHeight) : toWidth;
}

void ReportPageView::applyZoom(double zoom, ZoomMode mode) {
    // The current page keeps its place on the screen.
    const int page = current_;
    // The offset from the page's start, in strides, read before zoom_ changes the stride. With
    // stride 1000, value 2250 and page 2 it is 0.25, and the bar goes to 2.25 new strides.
    const double into = double(verticalScrollBar()->value() - page * pageStride()) / pageStride();
    zoom_ = std::clamp(zoom, MinZoom, MaxZoom);
    mode_ = mode;
    // The ranges come first: a bar cuts its value to its range, so zooming in with the old range
    // would lose the place.
    updateScrollBars();
    verticalScrollBar()->setValue(static_cast<int>(std::lround((page + into) * pageStride())));
    // Changing the ranges and the value can make updateCurrentPage choose another page, so the
    // page held before the zoom is put back.
    if (current_ != page) {
        current_ = page;
        emit CurrentPageChanged(current_);
    }
    viewport()->update();
    emit ZoomChanged(zoom_);
}

void ReportPageView::SetZoom(double zoom) {
    // Fixed mode ends any fitting, so a later resize keeps this zoom. ZoomIn and ZoomOut come
    // through here too and step from the zoom in use, even a fitted one.
    applyZoom(zoom, ZoomMode::Fixed);
}
void ReportPageView::ZoomIn() {
    SetZoom(zoom_ * zoomStep);
}
void ReportPageView::ZoomOut() {
    SetZoom(zoom_ / zoomStep);
}
void ReportPageView::FitWidth() {
    applyZoom(fittingZoom(ZoomMode::FitWidth), ZoomMode::FitWidth);
}
void ReportPageView::WholePage() {
    applyZoom(fittingZoom(ZoomMode::WholePage), ZoomMode::WholePage);
}

void ReportPageView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    if (mode_ == ZoomMode::Fixed)
        updateScrollBars();
    else
        applyZoom(fittingZoom(mode_), mode_);
}

void ReportPageView::scrollContentsBy(int, int) {
    // The distances are not needed, as PageRect works from the bars' values. The whole viewport is
    // repainted rather than shifted.
    updateCurrentPage();
    viewport()->update();
}

void ReportPageView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Home:
        GoToPage(0);
        break;
    case Qt::Key_End:
        // Without pages this asks for page -1, but GoToPage returns before using it.
        GoToPage(source_.PageCount - 1);
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void ReportPageView::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) return QAbstractScrollArea::wheelEvent(event);
    // Only the sign counts: an event zooms by one step however far the wheel turned, and a zero
    // delta leaves the zoom alone.
    const int steps = event->angleDelta().y();
    if (steps > 0) ZoomIn();
    if (steps < 0) ZoomOut();
    event->accept();
}

void ReportPageView::paintEvent(QPaintEvent*) {
    {
        // The inner block ends the painter before Painted is emitted, so listeners do not run
        // while the viewport is still being painted on.
        QPainter painter(viewport());
        painter.fillRect(viewport()->rect(), deskColour);
        painted_ = {-1, -1};
        if (source_.PageCount > 0) paintPagesOnView(painter);
    }
    emit Painted();
}

void ReportPageView::paintPagesOnView(QPainter& painter) {
    const QRect view = viewport()->rect();
    const int stride = pageStride();
    const int top = verticalScrollBar()->value();
    const int first = std::clamp(top / stride, 0, source_.PageCount - 1);
    const int last = std::clamp((top + view.height()) / stride, 0, source_.PageCount - 1);
    for (int i = first; i <= last; ++i) {
        const QRect page = PageRect(i);
        // The range can include a page of which just the gap above it is in view; it is neither
        // painted nor counted in painted_.
        if (!page.intersects(view)) continue;
        painter.fillRect(page.translated(3, 3), shadowColour);
        paintPage(painter, i, page);
        if (painted_.first < 0) painted_.first = i;
        painted_.second = i;
    }
}

void ReportPageView::paintPage(QPainter& painter, int index, const QRect& rect) {
    painter.save();
    painter.fillRect(rect, Qt::white);
    painter.setClipRect(rect);
    painter.translate(rect.topLeft());
    // The source paints at the screen's resolution; the zoom is a scale on top.
    const double devicePerMm = logicalDpiX() / mmPerInch;
    // Scaling to the rounded rectangle, not by zoom_, makes the drawing fill the page exactly.
    // Each axis has its own factor, as the two resolutions may differ.
    painter.scale(rect.width() / (source_.PaperMm.width() * devicePerMm),
                  rect.height() / (source_.PaperMm.height() * logicalDpiY() / mmPerInch));
    // An exception must not leave a Qt event handler. Caught here, it also lets restore run and
    // the remaining pages be painted.
    try {
        source_.PaintPage(painter, index);
    } catch (...) {
        qCWarning(purso::lcPrinting) << "painting page" << index + 1 << "of the preview failed";
        reportFailure(std::current_exception());
    }
    painter.restore();
}

// A failure while painting is shown once, after the paint, by the guard.
void ReportPageView::reportFailure(std::exception_ptr failure) {
    if (failureShown_) return;
    failureShown_ = true;
    // Queued, so that it runs from the event loop and not inside paintEvent. The lambda's copy of
    // the exception pointer keeps the exception alive until then, and the call is dropped if the
    // view is destroyed first.
    QMetaObject::invokeMethod(
        this, [failure] { RunGuarded([&] { std::rethrow_exception(failure); }); },
        Qt::QueuedConnection);
}
