#include "app/program_folder.h"

#include "app/connect.h"
#include "platform/db/private_files.h"
#include "store/connection_settings.h"
#include "store/delivery.h"
#include "store/ledger_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

// Letters and digits only, so that the settings file and the connection
// string carry them without any quoting; 20 of 62 signs hold ~119 bits.
QString FreshPassword() {
    static const QString signs =
        QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz0123456789");
    QString password;
    for (int i = 0; i < 20; ++i)
        password += signs.at(static_cast<qsizetype>(
            QRandomGenerator::system()->bounded(static_cast<quint32>(signs.size()))));
    return password;
}

QString InstalledProgramFolder() {
    // The generic location, so that the folder does not follow the name a
    // test or a tool gives its application object.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Purso/");
}

ProgramFolder ChooseProgramFolder(const QString& executableDir) {
    const bool portable = QFileInfo(executableDir + purso::DataFolderName()).isDir() ||
                          QFileInfo::exists(executableDir + ConnectionSettingsFileName());
    if (portable) return {executableDir, FolderMode::Portable};
    return {InstalledProgramFolder(), FolderMode::Installed};
}

bool DeliverIfAbsent(const ProgramFolder& folder) {
    if (folder.Mode != FolderMode::Installed || !LedgerAbsent(folder.Path)) return false;
    const QString path = QDir::cleanPath(folder.Path); // no trailing "/": its parent is meant
    CreatePrivateFolder(path);
    // A folder that was there before, empty, is narrowed as a new one would be.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    DeliverLedger(folder.Path,
                  ConnectionSettings{QStringLiteral("aa"), FreshPassword(), FreshPassword()});
    return true;
}

ProgramFolder PrepareProgramFolder() {
    ProgramFolder folder = ChooseProgramFolder(ProgramDirectory());
    DeliverIfAbsent(folder);
    return folder;
}
