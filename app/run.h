#pragma once
// The start-up sequence: the application's title, the one-instance lock, the
// data module, the connection, the main window, the message loop.
#include <QString>
#include <functional>

class QApplication;
class TMainForm;

// Runs Purso on the files in programDir (with its trailing "/"); beforeLoop,
// when given, sees the main window just before the message loop starts.
int RunPurso(QApplication& app, const QString& programDir,
             const std::function<void(TMainForm&)>& beforeLoop = {});
