#pragma once
// The report's typeface and the measuring of its texts in millimetres.
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QString>

// Arial 9 pt; Liberation Sans has Arial's metrics where Arial is missing, and
// the Chinese texts fall back to a CJK face (both as substitutes of Arial). Hinting is off so that
// a text measures the same on the screen, the printer and a PDF.
QFont DefaultReportFont();

// Measures with one set of metrics for the whole layout, at a fine resolution.
// A statement repeats most of its texts (types, items, dates) from row to
// row, so widths are remembered, up to a bounded number of texts.
class ReportTextMeter {
public:
    explicit ReportTextMeter(const QFont& font);
    double WidthMm(const QString& text);

    static constexpr qsizetype RememberedTexts = 4096;

private:
    QImage device_;
    QFontMetricsF metrics_;
    QHash<QString, double> widths_;
};

// Line breaks (CR LF, CR, LF and the Unicode line and paragraph separators)
// become blanks: a band never grows, so every text prints on one line.
QString SingleLine(const QString& text);
