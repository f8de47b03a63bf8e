#pragma once
// Long texts in boxes of a fixed height: the beginning and the end stay, the
// middle gives way to an ellipsis line.
#include <QString>

class QFontMetrics;

// The text as it is when, wrapped at width, it takes at most height pixels in
// the metrics' font; otherwise as much of its beginning and end as fits, with
// a line holding "…" between them.
QString ElideInMiddle(const QString& text, const QFontMetrics& metrics, int width, int height);
