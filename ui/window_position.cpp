/*
 * Tests the fit with the frame but centres without it, so the two sizes must not be swapped.
 */
#include "ui/window_position.h"

QPoint MainWindowPosition(const QSize& size, const QSize& frame, const QRect& available) {
    const bool fits = frame.width() <= available.width() && frame.height() <= available.height();
    if (!fits) return available.topLeft();
    return available.center() - QRect(QPoint(), size).center();
}
