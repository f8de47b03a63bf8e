/*
 * Asks for a file to open, through the installed answer or, when none is set, through a Qt dialog
 * over the active window.
 */
#include "platform/widgets/file_dialogs.h"

#include <QApplication>
#include <QFileDialog>

namespace {

std::function<QString(const FileDialogRequest&)>& Answer() {
    // Built on first use, so an answer can be set even while other files' statics are still being
    // initialized.
    static std::function<QString(const FileDialogRequest&)> answer;
    return answer;
}

} // namespace

QString AskOpenFileName(const FileDialogRequest& request) {
    if (Answer()) return Answer()(request);
    // Qt's own dialog, so it speaks the interface's language on every desktop.
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), request.Caption,
                                        request.Directory, request.Filter, nullptr,
                                        QFileDialog::DontUseNativeDialog);
}

void SetOpenFileAnswer(std::function<QString(const FileDialogRequest&)> answer) {
    Answer() = std::move(answer);
}
