#include "ui/logging.h"

namespace purso {
Q_LOGGING_CATEGORY(lcUi, "purso.ui", QtInfoMsg)
} // namespace purso
