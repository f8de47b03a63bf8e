#include "platform/printing/logging.h"

namespace purso {
Q_LOGGING_CATEGORY(lcPrinting, "purso.printing", QtInfoMsg)
} // namespace purso
