#pragma once
// The purso.widgets log category: every error the default error box shows.
// Warnings and errors are on; debug lines are off unless QT_LOGGING_RULES turns
// them on ("purso.widgets.debug=true"). No line ever holds a password or an entry's remark.
#include <QLoggingCategory>

namespace purso {
Q_DECLARE_LOGGING_CATEGORY(lcWidgets)
} // namespace purso
