#pragma once
#include <QString>

// Removes leading and trailing blanks and control characters (all <= U+0020).
QString Trim(const QString& text);
