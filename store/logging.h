#pragma once
// The purso.store log category: delivering a ledger and taking backups.
// Warnings and errors are on; debug lines are off unless QT_LOGGING_RULES turns
// them on ("purso.store.debug=true"). No line ever holds a password or an entry's remark.
#include <QLoggingCategory>

namespace purso {
Q_DECLARE_LOGGING_CATEGORY(lcStore)
} // namespace purso
