#pragma once
// The system's file dialogs go through one seam, as the message boxes do, so
// tests can answer them with a path (or with nothing: cancelled).
#include <QString>
#include <functional>

struct FileDialogRequest {
    QString Caption;
    QString Directory;
    QString Filter; // "账单文件 (*.csv *.xlsx)"
};

// The chosen file, or "" when the user cancelled.
QString AskOpenFileName(const FileDialogRequest& request);

// Tests answer instead of the dialog; an empty function restores it.
void SetOpenFileAnswer(std::function<QString(const FileDialogRequest&)> answer);
