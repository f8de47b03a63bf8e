/*
 * Defines the category with warnings as its lowest default level.
 */
#include "platform/db/logging.h"

namespace purso {
Q_LOGGING_CATEGORY(lcDb, "purso.db", QtWarningMsg)
} // namespace purso
