/*
 * Keeps window layouts in one INI file under two nested groups, a hash of the program folder and
 * then the window's name. Each save or restore builds a WindowGroup, which opens the file and
 * enters both groups, and QSettings writes the changes out when it is destroyed.
 */
#include "ui/window_settings.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QHeaderView>
#include <QSettings>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

namespace {

QString& ProgramFolder() {
    static QString folder;
    return folder;
}

QString CurrentFolder() {
    // The closing slash is part of the hashed text: "/opt/app" and "/opt/app/" name different
    // groups, so a folder that is set must end in one to share this group.
    return ProgramFolder().isEmpty() ? QCoreApplication::applicationDirPath() + u'/'
                                     : ProgramFolder();
}

// A group's name cannot hold the folder's slashes: the folder's hash names
// it, and the folder is written inside, for whoever reads the file.
QString FolderGroup(const QString& folder) {
    return QString::fromLatin1(
        QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

struct WindowGroup {
    explicit WindowGroup(const QString& name)
        : settings(WindowSettingsFile(), QSettings::IniFormat) {
        settings.beginGroup(FolderGroup(CurrentFolder()));
        settings.setValue(u"Folder"_s, CurrentFolder());
        settings.beginGroup(name);
    }
    QSettings settings;
};

} // namespace

void SetWindowSettingsFolder(const QString& programDir) {
    ProgramFolder() = programDir;
}

QString WindowSettingsFile() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + u"/windows.conf"_s;
}

void SaveWindowLayout(const QString& name, const QWidget& window, const QHeaderView& header) {
    WindowGroup group(name);
    group.settings.setValue(u"Geometry"_s, window.saveGeometry());
    group.settings.setValue(u"Columns"_s, header.saveState());
}

bool RestoreWindowLayout(const QString& name, QWidget& window, QHeaderView& header) {
    WindowGroup group(name);
    const QByteArray geometry = group.settings.value(u"Geometry"_s).toByteArray();
    // An empty geometry means nothing was saved under this name.
    if (geometry.isEmpty()) return false;
    window.restoreGeometry(geometry);
    header.restoreState(group.settings.value(u"Columns"_s).toByteArray());
    return true;
}
