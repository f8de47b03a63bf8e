#include "app/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

void InstallChineseTranslations(QCoreApplication& app) {
    // Lives as long as the application; a missing catalogue leaves English texts.
    static QTranslator toolkit;
    if (toolkit.load(QStringLiteral("qtbase_zh_CN"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&toolkit);
}
