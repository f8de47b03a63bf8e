#pragma once
// The purso.exchange log category: reading bills, importing them and exporting listings.
// Warnings and errors are on; debug lines are off unless QT_LOGGING_RULES turns
// them on ("purso.exchange.debug=true"). No line ever holds a password or an entry's remark.
#include <QLoggingCategory>

namespace purso {
Q_DECLARE_LOGGING_CATEGORY(lcExchange)
} // namespace purso
