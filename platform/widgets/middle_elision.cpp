#include "platform/widgets/middle_elision.h"

#include <QFontMetrics>
#include <algorithm>

namespace {

const QString kEllipsisLine = QStringLiteral("\n…\n");

// No box shows more than this many characters of a text: the search below
// then measures no more than that, however long the text is.
constexpr qsizetype kMostShown = 20000;

int WrappedHeight(const QString& text, const QFontMetrics& metrics, int width) {
    return metrics.boundingRect(QRect(0, 0, width, 1 << 24), Qt::TextWordWrap, text).height();
}

QString Kept(const QString& text, qsizetype count, bool wholeLines = false) {
    QString head = text.left((count + 1) / 2);
    QString tail = text.right(count / 2);
    if (wholeLines) {
        // Fewer characters never take more room, so whole lines still fit.
        if (const qsizetype end = head.lastIndexOf(u'\n'); end > 0) head.truncate(end);
        if (const qsizetype start = tail.indexOf(u'\n'); start >= 0 && start + 1 < tail.size())
            tail.remove(0, start + 1);
    }
    return head + kEllipsisLine + tail;
}

} // namespace

QString ElideInMiddle(const QString& text, const QFontMetrics& metrics, int width, int height) {
    if (WrappedHeight(text, metrics, width) <= height) return text;
    // The most characters whose shortened text still fits; fewer never take more lines.
    qsizetype fits = 0;
    qsizetype tooMany = std::min(text.size(), kMostShown);
    while (tooMany - fits > 1) {
        const qsizetype middle = fits + (tooMany - fits) / 2;
        if (WrappedHeight(Kept(text, middle), metrics, width) <= height)
            fits = middle;
        else
            tooMany = middle;
    }
    return Kept(text, fits, true);
}
