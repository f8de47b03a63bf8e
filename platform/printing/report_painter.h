#pragma once
// Draws a laid-out page onto any painter: printer, preview, PDF or image.
// Millimetres become device units by the painter's device resolution.
#include "platform/printing/report_page.h"

#include <QFont>
#include <QString>
#include <functional>

class QPainter;

using ReportItemText = std::function<QString(const ReportItem&)>;

void PaintReportPage(QPainter& painter, const ReportPage& page, const ReportPageSetup& setup,
                     const QFont& font, const ReportItemText& textOf);
