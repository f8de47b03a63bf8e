#pragma once
// The purso.ui log category: what the main window's pages are asked to do.
// Warnings and errors are on; debug lines are off unless QT_LOGGING_RULES turns
// them on ("purso.ui.debug=true"). No line ever holds a password or an entry's remark.
#include <QLoggingCategory>

namespace purso {
Q_DECLARE_LOGGING_CATEGORY(lcUi)
} // namespace purso
