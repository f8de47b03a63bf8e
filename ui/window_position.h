#pragma once
// Where the main window opens on its screen.
#include <QPoint>
#include <QRect>
#include <QSize>

// Centred on the available area (size: the window without its frame, centred
// as it always was), unless the window with its frame (frame) does not fit
// there: then at the area's top left, so that its title bar and its left edge
// stay on the screen (a scaled desktop can make the window larger than it).
QPoint MainWindowPosition(const QSize& size, const QSize& frame, const QRect& available);
