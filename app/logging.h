#pragma once
// The purso.app log category: start-up: the program folder, the lock and the connection.
// Warnings and errors are on; debug lines are off unless QT_LOGGING_RULES turns
// them on ("purso.app.debug=true"). No line ever holds a password or an entry's remark.
#include <QLoggingCategory>

namespace purso {
Q_DECLARE_LOGGING_CATEGORY(lcApp)
} // namespace purso
