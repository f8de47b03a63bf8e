#include "platform/widgets/dialogs.h"

#include "platform/widgets/application.h"
#include "platform/widgets/middle_elision.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

namespace {

// A box taller than the screen would put its button out of reach: a long text
// shows its beginning and its end, and the whole of it in the box's details.
void FitToScreen(QMessageBox& box, const QString& text) {
    const QScreen* screen = box.screen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    // The box wraps a long text at about half the screen's width (500 pixels
    // at most), less its icon and margins; guessing narrower only shortens the
    // text a little more. Half the height leaves room for the title, the
    // buttons and the opened details.
    const int width = std::max(100, std::min(area.width() / 2, 500) - 120);
    const QString shown = ElideInMiddle(text, box.fontMetrics(), width, area.height() / 2);
    if (shown == text) return;
    box.setText(shown);
    box.setDetailedText(text);
}

class MessageBoxHost : public DialogHost {
public:
    void Notice(const QString& text, const QString& caption) override {
        Show(text, caption, QMessageBox::NoIcon, QMessageBox::Ok);
    }
    bool Confirm(const QString& text, const QString& caption) override {
        // Escape and the title bar's close button answer Cancel.
        return Show(text, caption, QMessageBox::NoIcon, QMessageBox::Ok | QMessageBox::Cancel) ==
               QMessageBox::Ok;
    }
    void Error(const QString& text, const QString& caption) override {
        Show(text, caption, QMessageBox::Critical, QMessageBox::Ok);
    }
    bool Question(const QString& text, const QString& caption) override {
        QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Yes | QMessageBox::No,
                        QApplication::activeWindow());
        FitToScreen(box, text);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
        box.button(QMessageBox::No)->setText(QStringLiteral("否"));
        // Enter, Escape and the title bar's close button keep what was typed.
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    }
    SaveFileAnswer SaveFile(const SaveFileRequest& request) override;
    QString OpenFile(const OpenFileRequest& request) override {
        return QFileDialog::getOpenFileName(QApplication::activeWindow(), request.Caption,
                                            request.Folder, request.Filter, nullptr,
                                            QFileDialog::DontUseNativeDialog);
    }

private:
    static int Show(const QString& text, const QString& caption, QMessageBox::Icon icon,
                    QMessageBox::StandardButtons buttons) {
        QMessageBox box(icon, caption, text, buttons, QApplication::activeWindow());
        FitToScreen(box, text);
        box.setDefaultButton(QMessageBox::Ok);
        // The buttons speak the interface's language whatever translations are installed.
        box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
        if (QAbstractButton* cancel = box.button(QMessageBox::Cancel))
            cancel->setText(QStringLiteral("取消"));
        box.setEscapeButton(buttons.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel
                                                                  : QMessageBox::Ok);
        return box.exec();
    }
};

// The toolkit's dialog looks and speaks the same on every desktop; its labels
// are set here so that it is Chinese whatever translations are installed.
SaveFileAnswer MessageBoxHost::SaveFile(const SaveFileRequest& request) {
    QFileDialog dialog(QApplication::activeWindow(), request.Caption, request.Folder);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(request.Filters);
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("保存在："));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("文件名："));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("保存类型："));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("保存"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("取消"));
    const auto suffixOf = [&](const QString& filter) {
        const qsizetype index = request.Filters.indexOf(filter);
        return index >= 0 && index < request.Suffixes.size() ? request.Suffixes[index] : QString();
    };
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&](const QString& filter) { dialog.setDefaultSuffix(suffixOf(filter)); });
    if (!request.Filters.isEmpty()) {
        dialog.selectNameFilter(request.Filters.front());
        dialog.setDefaultSuffix(suffixOf(request.Filters.front()));
    }
    dialog.selectFile(request.FileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return {dialog.selectedFiles().front(), dialog.selectedNameFilter()};
}

MessageBoxHost realHost;
DialogHost* currentHost = &realHost;

} // namespace

void SetDialogHost(DialogHost* host) {
    currentHost = host ? host : &realHost;
}

void ShowMessage(const QString& text) {
    currentHost->Notice(text, Application->Title);
}

bool ConfirmBox(const QString& text, const QString& caption) {
    return currentHost->Confirm(text, caption);
}

void ShowErrorBox(const QString& text) {
    currentHost->Error(ErrorBoxText(text), Application->Title);
}

bool AskYesNo(const QString& text, const QString& caption) {
    return currentHost->Question(text, caption);
}

SaveFileAnswer AskSaveFile(const SaveFileRequest& request) {
    return currentHost->SaveFile(request);
}

QString AskOpenFile(const OpenFileRequest& request) {
    return currentHost->OpenFile(request);
}

QString ErrorBoxText(const QString& text) {
    if (!text.isEmpty() && text.back() > u'.') return text + u'.';
    return text;
}
