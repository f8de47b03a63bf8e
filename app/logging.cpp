/*
 * Defines the purso.app category; its QtWarningMsg threshold also silences info lines.
 */
#include "app/logging.h"

namespace purso {
Q_LOGGING_CATEGORY(lcApp, "purso.app", QtWarningMsg)
} // namespace purso
