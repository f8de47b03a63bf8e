#pragma once
// The purso.db log category: opening the ledger, failed statements, rolled-back transactions.
// Warnings and errors are on; debug lines are off unless QT_LOGGING_RULES turns
// them on ("purso.db.debug=true"). No line ever holds a password or an entry's remark.
#include <QLoggingCategory>

namespace purso {
Q_DECLARE_LOGGING_CATEGORY(lcDb)
} // namespace purso
