/*
 * Defines the log category that the header declares for its users.
 */
#include "platform/widgets/logging.h"

namespace purso {
Q_LOGGING_CATEGORY(lcWidgets, "purso.widgets", QtWarningMsg)
} // namespace purso
