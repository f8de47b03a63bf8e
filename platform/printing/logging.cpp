/*
 * Defines the category object that the printing code logs through.
 */
#include "platform/printing/logging.h"

namespace purso {
Q_LOGGING_CATEGORY(lcPrinting, "purso.printing", QtWarningMsg)
} // namespace purso
