#pragma once
// The purso.report log category: laying out the statement.
// Warnings and errors are on; debug lines are off unless QT_LOGGING_RULES turns
// them on ("purso.report.debug=true"). No line ever holds a password or an entry's remark.
#include <QLoggingCategory>

namespace purso {
Q_DECLARE_LOGGING_CATEGORY(lcReport)
} // namespace purso
