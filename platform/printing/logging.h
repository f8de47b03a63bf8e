#pragma once
// The purso.printing log category: printing and painting pages.
// Warnings and errors are on; debug lines are off unless QT_LOGGING_RULES turns
// them on ("purso.printing.debug=true"). No line ever holds a password or an entry's remark.
#include <QLoggingCategory>

namespace purso {
Q_DECLARE_LOGGING_CATEGORY(lcPrinting)
} // namespace purso
