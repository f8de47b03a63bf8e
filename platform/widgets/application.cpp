#include "platform/widgets/application.h"

#include "common/core/errors.h"
#include "platform/widgets/dialogs.h"

namespace {
TApplication theApplication;
}

TApplication* Application = &theApplication;

void TApplication::ShowException(const std::exception& error) {
    const auto* own = dynamic_cast<const Exception*>(&error);
    ShowErrorBox(own ? own->Message() : QString::fromUtf8(error.what()));
}
