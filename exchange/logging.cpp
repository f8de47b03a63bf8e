/*
 * Defines the exchange log category, with warnings and above on.
 */
#include "exchange/logging.h"

namespace purso {
Q_LOGGING_CATEGORY(lcExchange, "purso.exchange", QtWarningMsg)
} // namespace purso
