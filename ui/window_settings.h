#pragma once
// Where the program's own windows remember their size, position and column
// widths: a settings file in the user's configuration folder, one group per
// program folder, so that two copies of the program (a portable one on a
// stick, an installed one) each keep their own. Never in the ledger, which
// the family shares between machines.
#include <QString>

class QHeaderView;
class QWidget;

// The program folder whose group the windows use; start-up sets it. Until
// then, the folder of the executable.
void SetWindowSettingsFolder(const QString& programDir);
// The settings file (for tests, which remove it).
QString WindowSettingsFile();

// Keeps the window's geometry and the header's columns under its name.
void SaveWindowLayout(const QString& name, const QWidget& window, const QHeaderView& header);
// Puts back what was kept; false (and nothing changed) when nothing was.
bool RestoreWindowLayout(const QString& name, QWidget& window, QHeaderView& header);
