#include "platform/printing/report_font.h"

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr double measureDpi = 1200.0;
constexpr double mmPerInch = 25.4;

QImage measuringDevice() {
    QImage image(1, 1, QImage::Format_Mono);
    const int dotsPerMeter = qRound(measureDpi / mmPerInch * 1000.0);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
}
} // namespace

QFont DefaultReportFont() {
    // The fallbacks go into the substitution table rather than the font's own
    // family list: the preview records the font with every text it draws.
    static const bool substituted = [] {
        QFont::insertSubstitutions(u"Arial"_s, {u"Liberation Sans"_s, u"WenQuanYi Micro Hei"_s});
        return true;
    }();
    Q_UNUSED(substituted);
    QFont font(u"Arial"_s);
    font.setPointSizeF(9.0);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

ReportTextMeter::ReportTextMeter(const QFont& font)
    : device_(measuringDevice()), metrics_(font, &device_) {}

double ReportTextMeter::WidthMm(const QString& text) {
    if (const auto known = widths_.constFind(text); known != widths_.constEnd()) return *known;
    // Forgetting all at once keeps the memory bounded over thousands of pages.
    if (widths_.size() >= RememberedTexts) widths_.clear();
    const double width = metrics_.horizontalAdvance(text) * mmPerInch / device_.logicalDpiX();
    widths_.insert(text, width);
    return width;
}

QString SingleLine(const QString& text) {
    QString line = text;
    line.replace(u"\r\n"_s, u" "_s);
    for (QChar& c : line) {
        const char16_t u = c.unicode();
        if (u == u'\r' || u == u'\n' || u == 0x2028 || u == 0x2029) c = u' ';
    }
    return line;
}
