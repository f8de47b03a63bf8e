/*
 * Trims the ends of a text and finds or removes control characters inside it, one UTF-16 unit at a
 * time.
 */
#include "common/core/text.h"

#include <algorithm>

QString Trim(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    // In a text of blanks only, begin reaches end and the result is empty.
    while (begin < end && text[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 0x20)
        --end;
    if (begin == 0 && end == text.size()) return text;
    return text.mid(begin, end - begin);
}

namespace purso {

bool IsStrayControl(QChar c) {
    const char16_t code = c.unicode();
    return code < 0x20 && code != u'\t' && code != u'\n' && code != u'\r';
}

bool HoldsStrayControls(QStringView text) {
    return std::any_of(text.begin(), text.end(), IsStrayControl);
}

qsizetype StripStrayControls(QString& text) {
    const qsizetype before = text.size();
    if (HoldsStrayControls(text)) text.removeIf(IsStrayControl);
    // "a", NUL, "b" shrinks from 3 to 2 and gives 1.
    return before - text.size();
}

} // namespace purso
