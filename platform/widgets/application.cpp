/*
 * Holds the one application object and shows an exception's text in an error box after logging it.
 */
#include "platform/widgets/application.h"

#include "common/core/errors.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/logging.h"

namespace {
TApplication theApplication;
}

TApplication* Application = &theApplication;

void TApplication::ShowException(const std::exception& error) {
    // The program's own exceptions give their Message(); the what() of others is read as UTF-8.
    const auto* own = dynamic_cast<const Exception*>(&error);
    const QString text = own ? own->Message() : QString::fromUtf8(error.what());
    qCWarning(purso::lcWidgets).noquote() << "error box:" << text;
    ShowErrorBox(text);
}
