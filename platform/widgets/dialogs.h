#pragma once
// Every message box and file dialog goes through one seam, so tests can answer them.
#include <QString>
#include <QStringList>

class QWidget;

// What a save dialog asks: its caption, the folder it opens in, the name it
// proposes (without a suffix) and the file types, the first one chosen; each
// type's suffix is added to a name typed without one.
struct SaveFileRequest {
    QString Caption;
    QString Folder;
    QString FileName;
    QStringList Filters;
    QStringList Suffixes;
};
struct SaveFileAnswer {
    QString Path;   // empty when cancelled
    QString Filter; // the file type chosen
};

// What an open dialog asks: its caption, the folder it opens in and the file
// types it shows ("账单文件 (*.csv *.xlsx)").
struct OpenFileRequest {
    QString Caption;
    QString Folder;
    QString Filter;
};

class DialogHost {
public:
    virtual ~DialogHost() = default;
    // A notice: the text, caption = application title, OK, no icon.
    virtual void Notice(const QString& text, const QString& caption) = 0;
    // A confirmation: the question, OK (default) and Cancel, no icon. True on OK.
    virtual bool Confirm(const QString& text, const QString& caption) = 0;
    // A question to be answered "是" or "否", "否" the default: for a step that
    // would drop something the user typed. True on "是".
    virtual bool Question(const QString& text, const QString& caption) = 0;
    // The default error box: caption = application title, OK, error icon.
    virtual void Error(const QString& text, const QString& caption) = 0;
    // The toolkit's own save dialog (not the desktop's), in Chinese.
    virtual SaveFileAnswer SaveFile(const SaveFileRequest& request) = 0;
    // The toolkit's own open dialog: the chosen file, empty when cancelled.
    virtual QString OpenFile(const OpenFileRequest& request) = 0;
};

// Installs a host (tests); nullptr restores the real message boxes.
void SetDialogHost(DialogHost* host);

void ShowMessage(const QString& text);                                                 // notice
bool ConfirmBox(const QString& text, const QString& caption = QStringLiteral("提示")); // OK?
bool AskYesNo(const QString& text, const QString& caption = QStringLiteral("提示"));   // 是?
// The default error box; a full stop is appended when the text's last
// character sorts after ".".
void ShowErrorBox(const QString& text);
QString ErrorBoxText(const QString& text);
SaveFileAnswer AskSaveFile(const SaveFileRequest& request);
QString AskOpenFile(const OpenFileRequest& request);
