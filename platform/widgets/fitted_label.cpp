#include "platform/widgets/fitted_label.h"

#include <QLabel>
#include <algorithm>

namespace {

// Small enough for the longest number text the program writes in any room
// the window gives a total.
constexpr int kSmallestPixelSize = 5;

} // namespace

void ShowWholeText(QLabel* label, const QString& text, int right) {
    const int room = std::max(0, right - label->x());
    QFont font = label->parentWidget() ? label->parentWidget()->font() : label->font();
    if (font.pixelSize() > 0)
        while (font.pixelSize() > kSmallestPixelSize &&
               QFontMetrics(font).horizontalAdvance(text) > room)
            font.setPixelSize(font.pixelSize() - 1);
    label->setFont(font);
    label->setText(text);
    label->resize(std::min(room, QFontMetrics(font).horizontalAdvance(text) + 1), label->height());
}
