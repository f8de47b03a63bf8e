#pragma once
#include <QString>
#include <QStringView>

// Removes leading and trailing blanks and control characters (all <= U+0020).
QString Trim(const QString& text);

namespace purso {

// The control characters no stored text may hold: every C0 control but tab,
// line feed and carriage return. A NUL cuts a text short wherever it is read
// as C text, and the others steer a terminal.
bool IsStrayControl(QChar c);
bool HoldsStrayControls(QStringView text);
// Takes the stray controls out of text; returns how many there were.
qsizetype StripStrayControls(QString& text);

} // namespace purso
