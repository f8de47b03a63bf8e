/*
 * Holds the one definition of the category that logging.h declares.
 */
#include "report/logging.h"

namespace purso {
Q_LOGGING_CATEGORY(lcReport, "purso.report", QtWarningMsg)
} // namespace purso
