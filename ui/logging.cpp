/*
 * Defines the purso.ui category with warnings as its lowest enabled level.
 */
#include "ui/logging.h"

namespace purso {
Q_LOGGING_CATEGORY(lcUi, "purso.ui", QtWarningMsg)
} // namespace purso
