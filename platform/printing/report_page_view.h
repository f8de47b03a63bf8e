#pragma once
// The pages of a report one below the other on a grey desk, scrolled and
// zoomed. Only the pages on view are painted, each straight from its source
// at the current zoom, and nothing of a page is kept once it is painted, so
// a report of thousands of pages opens as fast as one of a single page.
#include <QAbstractScrollArea>
#include <QSizeF>
#include <exception>
#include <functional>

class QPainter;

struct ReportPageSource {
    int PageCount = 0;
    QSizeF PaperMm{210.0, 297.0};
    // Paints page `index` onto a painter whose device is the paper at the
    // device's resolution, from its top-left corner.
    std::function<void(QPainter&, int index)> PaintPage;
};

class ReportPageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class ZoomMode { Fixed, FitWidth, WholePage };

    explicit ReportPageView(ReportPageSource source, QWidget* parent = nullptr);

    int PageCount() const { return source_.PageCount; }
    // The page that fills most of the view, 0-based.
    int CurrentPage() const { return current_; }
    void GoToPage(int index);

    // 1.0 shows the paper at its real size on this screen.
    double Zoom() const { return zoom_; }
    ZoomMode Mode() const { return mode_; }
    void SetZoom(double zoom);
    void ZoomIn();
    void ZoomOut();
    void FitWidth();
    void WholePage();

    // Where page `index` stands in the viewport, in pixels.
    QRect PageRect(int index) const;
    // The pages painted by the last paint, first and last (-1 before any).
    std::pair<int, int> PaintedPages() const { return painted_; }

    static constexpr int Gap = 12; // desk around and between the pages, in pixels
    static constexpr double MinZoom = 0.1;
    static constexpr double MaxZoom = 5.0;

signals:
    void CurrentPageChanged(int index);
    void ZoomChanged(double zoom);
    // At the end of every paint of the view.
    void Painted();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    double pixelsPerMm() const;
    QSize pageSize() const;
    int pageStride() const;
    QSize contentSize() const;
    void applyZoom(double zoom, ZoomMode mode);
    double fittingZoom(ZoomMode mode) const;
    void updateScrollBars();
    void updateCurrentPage();
    void paintPagesOnView(QPainter& painter);
    void paintPage(QPainter& painter, int index, const QRect& rect);
    void reportFailure(std::exception_ptr failure);

    ReportPageSource source_;
    double zoom_ = 1.0;
    ZoomMode mode_ = ZoomMode::FitWidth;
    int current_ = 0;
    std::pair<int, int> painted_{-1, -1};
    bool failureShown_ = false;
};
