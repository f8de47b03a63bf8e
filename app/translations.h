#pragma once
class QCoreApplication;

// The toolkit's own texts (context menus, the calendar, standard buttons) in
// Simplified Chinese, like the rest of the interface, whatever the user's locale.
void InstallChineseTranslations(QCoreApplication& app);
