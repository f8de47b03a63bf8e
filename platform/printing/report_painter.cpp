#include "platform/printing/report_painter.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
constexpr double mmPerInch = 25.4;
// A screen pixel at 96 dpi: the thin default pen of a report rule.
constexpr double ruleWidthMm = mmPerInch / 96.0;
// Text widths differ a little between devices; a text this close to its cut
// is clipped as well, so that nothing ever crosses the border.
constexpr float clipSlackMm = 0.5f;

struct DeviceScale {
    double X;
    double Y;
    QPointF At(double xMm, double yMm) const { return {xMm * X, yMm * Y}; }
};

void drawRules(QPainter& painter, const ReportPage& page, const DeviceScale& scale) {
    QPen pen(Qt::black, std::max(1.0, ruleWidthMm * scale.X), Qt::SolidLine, Qt::SquareCap);
    // Under a zoom (the preview) the width is kept in whole screen pixels:
    // scaled to 1.1 pixels, a rule would come out one or two pixels wide by
    // where it falls.
    const double zoom = painter.worldTransform().m11();
    if (!qFuzzyCompare(zoom, 1.0)) {
        pen.setCosmetic(true);
        pen.setWidthF(std::max(1.0, std::round(pen.widthF() * zoom)));
    }
    painter.setPen(pen);
    for (const ReportItem& item : page.Items)
        if (item.Kind == ReportItemKind::Rule)
            painter.drawLine(scale.At(item.X, item.Y), scale.At(item.Right(), item.Bottom()));
}

void drawTexts(QPainter& painter, const ReportPage& page, const ReportPageSetup& setup,
               const DeviceScale& scale, const ReportItemText& textOf) {
    painter.setPen(Qt::black);
    // Set from the baseline: a single line needs none of the box layout of a
    // formatted text, and the measured box already tells where it ends.
    const double ascent = QFontMetricsF(painter.font(), painter.device()).ascent();
    for (const ReportItem& item : page.Items) {
        if (item.Kind != ReportItemKind::Text) continue;
        const QString text = textOf(item);
        if (text.isEmpty()) continue;
        const bool cut = item.Right() > item.ClipRight - clipSlackMm;
        if (cut)
            painter.setClipRect(
                QRectF(scale.At(item.X, 0), scale.At(item.ClipRight, setup.PaperHeight)));
        const QPointF baseline = scale.At(item.X, item.Y) + QPointF(0, ascent);
        if (item.Squeeze < 1) {
            painter.save();
            painter.translate(baseline);
            painter.scale(item.Squeeze, 1);
            painter.drawText(QPointF(), text);
            painter.restore();
        } else {
            painter.drawText(baseline, text);
        }
        if (cut) painter.setClipping(false);
    }
}
} // namespace

void PaintReportPage(QPainter& painter, const ReportPage& page, const ReportPageSetup& setup,
                     const QFont& font, const ReportItemText& textOf) {
    const QPaintDevice* device = painter.device();
    const DeviceScale scale{device->logicalDpiX() / mmPerInch, device->logicalDpiY() / mmPerInch};
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRectF(scale.At(0, 0), scale.At(setup.PaperWidth, setup.PaperHeight)),
                     Qt::white);
    painter.setFont(font);
    drawRules(painter, page, scale);
    drawTexts(painter, page, setup, scale, textOf);
    painter.restore();
}
