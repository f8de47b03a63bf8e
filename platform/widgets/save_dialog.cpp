/*
 * Gets a path to save to from the installed answer, or else from a Qt dialog that starts at the
 * request's path.
 */
#include "platform/widgets/save_dialog.h"

#include <QFileDialog>

namespace {
SaveAnswer installedAnswer;
} // namespace

void SetSaveAnswer(SaveAnswer answer) {
    installedAnswer = std::move(answer);
}

QString AskSavePath(QWidget* parent, const SaveRequest& request) {
    if (installedAnswer) return installedAnswer(request);
    return QFileDialog::getSaveFileName(parent, request.Caption, request.Path, request.Filter,
                                        nullptr, QFileDialog::DontUseNativeDialog);
}
