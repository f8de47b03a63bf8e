#pragma once
// Every message box goes through one seam, so tests can answer them.
#include <QString>

class QWidget;

class DialogHost {
public:
    virtual ~DialogHost() = default;
    // A notice: the text, caption = application title, OK, no icon.
    virtual void Notice(const QString& text, const QString& caption) = 0;
    // A confirmation: the question, OK (default) and Cancel, no icon. True on OK.
    virtual bool Confirm(const QString& text, const QString& caption) = 0;
    // The default error box: caption = application title, OK, error icon.
    virtual void Error(const QString& text, const QString& caption) = 0;
};

// Installs a host (tests); nullptr restores the real message boxes.
void SetDialogHost(DialogHost* host);

void ShowMessage(const QString& text);                                                 // notice
bool ConfirmBox(const QString& text, const QString& caption = QStringLiteral("提示")); // OK?
// The default error box; a full stop is appended when the text's last
// character sorts after ".".
void ShowErrorBox(const QString& text);
QString ErrorBoxText(const QString& text);
