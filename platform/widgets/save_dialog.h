#pragma once
// The save dialog behind a seam of its own, so that tests can answer it.
#include <QString>
#include <functional>

class QWidget;

struct SaveRequest {
    QString Caption;
    QString Path;   // the folder and the name it starts with
    QString Filter; // "描述 (*.ext)"
};

// Answers a request with the chosen path, or an empty text for Cancel.
using SaveAnswer = std::function<QString(const SaveRequest&)>;

// Installs an answer (tests); an empty one restores Qt's own dialog.
void SetSaveAnswer(SaveAnswer answer);

// Qt's own save dialog (not the desktop's, so that it speaks the program's
// language), asking before it replaces a file. Empty when cancelled.
QString AskSavePath(QWidget* parent, const SaveRequest& request);
