#include "store/restore.h"

#include "common/core/errors.h"
#include "platform/db/file_lock.h"
#include "platform/db/ledger_maintenance.h"
#include "store/backup.h"
#include "store/backup_catalog.h"
#include "store/dm.h"
#include "store/ledger_file.h"
#include "store/logging.h"
#include "store/migration.h"
#include "store/schema.h"
#include "store/server_backup.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <cmath>

namespace {

// How many of the flawed voucher numbers a refusal names.
constexpr int kNumbersTold = 3;

[[noreturn]] void Refuse(const QString& backup, const QString& what) {
    throw EDatabaseError(QStringLiteral("备份文件“%1”%2").arg(backup, what));
}

// The first column of every row the statement gives, run on the staged copy.
template <typename Visit>
void EachRow(TADOConnection& connection, const QString& sql, Visit visit) {
    TADOQuery query;
    query.Connection = &connection;
    query.SQL.Add(sql);
    query.Open();
    for (; !query.Eof(); query.Next())
        visit(query.Fields(0));
    query.Close();
}

int StoredVersion(TADOConnection& connection) {
    int version = 0;
    EachRow(connection, QStringLiteral("PRAGMA user_version"),
            [&](const TField& field) { version = int(field.AsFloat()); });
    return version;
}

QStringList Without(QStringList names, const QStringList& present) {
    names.removeIf([&](const QString& name) { return present.contains(name); });
    return names;
}

// A backup holds the tables and indexes of the version it names, no fewer
// (a ledger without its entries would take every later save's failure) and
// none that only a later version brings (its migration would fail half-way).
// Objects of no version are refused by the checks at opening.
void CheckObjectsOfItsVersion(const QString& backup, const QString& staged, int version) {
    const QStringList present = LedgerObjectNames(staged);
    const QStringList ofVersion = SchemaObjectNames(LedgerSchemaSql(version));
    const QStringList missing = Without(ofVersion, present);
    if (!missing.isEmpty())
        Refuse(backup, QStringLiteral("缺少第 %1 版账本应有的表或索引：%2")
                           .arg(version)
                           .arg(missing.join(QStringLiteral("、"))));
    const QStringList known = SchemaObjectNames(LedgerSchemaSql());
    QStringList early;
    for (const QString& name : present)
        if (known.contains(name) && !ofVersion.contains(name)) early << name;
    if (!early.isEmpty())
        Refuse(backup, QStringLiteral("是第 %1 版的账本，却含有以后版本才有的表或索引：%2")
                           .arg(version)
                           .arg(early.join(QStringLiteral("、"))));
}

// The balance is one row of one finite amount: every save moves that row.
void CheckBalanceRow(TADOConnection& connection, const QString& backup) {
    QList<double> amounts;
    bool sound = true;
    EachRow(connection, QStringLiteral("select JE from Base_ZT"), [&](const TField& field) {
        sound = sound && !field.IsNull() && std::isfinite(field.AsFloat());
        amounts << field.AsFloat();
    });
    if (amounts.size() != 1)
        Refuse(backup, QStringLiteral("的余额表应恰有一行，实有 %1 行").arg(amounts.size()));
    if (!sound) Refuse(backup, QStringLiteral("的余额不是有效的金额"));
}

// What the voucher allocator writes: the type, the day as yymmdd and a
// sequence from 001 to 999.
bool WellFormedNumber(const QString& number) {
    if (number.size() != 11 ||
        !(number.startsWith(QStringLiteral("SR")) || number.startsWith(QStringLiteral("ZC"))))
        return false;
    for (qsizetype i = 2; i < number.size(); ++i)
        if (number[i] < u'0' || number[i] > u'9') return false;
    const QDate day(2000 + number.mid(2, 2).toInt(), number.mid(4, 2).toInt(),
                    number.mid(6, 2).toInt());
    return day.isValid() && number.mid(8) != QStringLiteral("000");
}

QString Told(const QStringList& numbers) {
    return numbers.mid(0, kNumbersTold).join(QStringLiteral("、")) +
           (numbers.size() > kNumbersTold ? QStringLiteral(" 等 %1 个").arg(numbers.size())
                                          : QString());
}

// Every entry is found, listed, changed and deleted by its voucher number.
void CheckVoucherNumbers(TADOConnection& connection, const QString& backup) {
    qsizetype unnumbered = 0;
    QStringList malformed;
    EachRow(connection, QStringLiteral("select DH from Base_SZ"), [&](const TField& field) {
        const QString number = field.IsNull() ? QString() : field.AsString();
        if (number.isEmpty())
            ++unnumbered;
        else if (!WellFormedNumber(number))
            malformed << number;
    });
    if (unnumbered > 0) Refuse(backup, QStringLiteral("有 %1 条收支记录没有单号").arg(unnumbered));
    if (!malformed.isEmpty())
        Refuse(backup, QStringLiteral("含有格式不正确的单号：%1").arg(Told(malformed)));
    QStringList repeated;
    EachRow(connection,
            QStringLiteral("select DH from Base_SZ group by DH having count(*) > 1 order by DH"),
            [&](const TField& field) { repeated << field.AsString(); });
    if (!repeated.isEmpty())
        Refuse(backup, QStringLiteral("含有重复的单号：%1").arg(Told(repeated)));
}

// The staged copy brought up to this version and held to what the program
// can work with, all before the open ledger is touched.
void PrepareStagedCopy(const QString& backup, const QString& staged,
                       const QString& databasePassword) {
    LedgerFile file(staged, databasePassword);
    TADOConnection& connection = file.Connection();
    const int version = StoredVersion(connection);
    CheckObjectsOfItsVersion(backup, staged, version);
    if (version < kLedgerUserVersion)
        RunInTransaction(connection, [&] { RunMigrationSteps(connection, version); });
    CheckBalanceRow(connection, backup);
    CheckVoucherNumbers(connection, backup);
}

// Beside the ledger, where there is room for a copy of it; private, and
// removed with its content when the restore ends, or by a later restore when
// a kill ended this one.
std::unique_ptr<QTemporaryDir> StagingFolder() {
    const QString dataFolder = QFileInfo(BackupFolderOfLedger()).path();
    QDir().mkpath(dataFolder);
    const QString prefix = QStringLiteral(".restore-");
    RemoveFoldersOfEndedWriters(dataFolder, prefix);
    auto folder = std::make_unique<QTemporaryDir>(
        dataFolder + u'/' + prefix +
        QStringLiteral("%1-XXXXXX").arg(QCoreApplication::applicationPid()));
    if (!folder->isValid())
        throw EDatabaseError(
            QStringLiteral("无法在“%1”中创建临时目录：%2").arg(dataFolder, folder->errorString()));
    return folder;
}

} // namespace

QString RestoreBackup(const QString& file) {
    QString before;
    try {
        TADOConnection& connection = DM->ADOConnection1;
        if (!connection.Connected()) connection.Open();
        const auto staging = StagingFolder();
        const QString staged = staging->filePath(QStringLiteral("ledger.data"));
        StageLedgerCopy(connection, file, staged);
        PrepareStagedCopy(file, staged, DatabasePasswordOf(connection));
        const auto backUp = [&] { before = BackupLedger(file); };
        // A server ledger takes the backup's rows; a file ledger its pages.
        if (connection.Server())
            RestoreServerLedgerFrom(connection, staged, backUp);
        else
            RestoreLedgerFrom(connection, staged, backUp);
    } catch (const EDatabaseError& error) {
        qCWarning(purso::lcStore).noquote() << "restoring" << file << "failed:" << error.Message();
        throw EDatabaseError(QStringLiteral("恢复备份失败：%1").arg(error.Message()));
    }
    qCInfo(purso::lcStore).noquote()
        << "restored the ledger from" << file << "; the ledger before it:" << before;
    return before;
}
