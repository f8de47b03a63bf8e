/*
 * Defines the category the store code logs to, with warning as its default threshold.
 */
#include "store/logging.h"

namespace purso {
Q_LOGGING_CATEGORY(lcStore, "purso.store", QtWarningMsg)
} // namespace purso
