#include "store/restore.h"

#include "common/core/errors.h"
#include "platform/db/file_lock.h"
#include "platform/db/ledger_maintenance.h"
#include "store/backup.h"
#include "store/backup_catalog.h"
#include "store/dm.h"
#include "store/logging.h"
#include "store/migration.h"
#include "store/schema.h"
#include "store/server_backup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>

namespace {

// How many of the flawed voucher numbers a refusal names.
constexpr int kNumbersTold = 3;

[[noreturn]] void Refuse(const QString& backup, const QString& what) {
    throw EDatabaseError(QStringLiteral("备份文件“%1”%2").arg(backup, what));
}

QStringList Texts(const QVariantList& values) {
    QStringList texts;
    for (const QVariant& value : values)
        texts << value.toString();
    return texts;
}

// A backup holds the tables and indexes of the version it names, no fewer
// (a ledger without its entries would take every later save's failure) and
// none that only a later version brings (its migration would fail half-way).
// Objects of no version are refused by the checks at opening.
void CheckObjectsOfItsVersion(const QString& backup, const QString& staged, int version) {
    const QStringList present = LedgerObjectNames(staged);
    const QStringList ofVersion = SchemaObjectNames(LedgerSchemaSql(version));
    QStringList missing = ofVersion;
    missing.removeIf([&](const QString& name) { return present.contains(name); });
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
void CheckBalanceRow(const StagedLedger& staged, const QString& backup) {
    const QVariantList amounts = staged.Column(QStringLiteral("select JE from Base_ZT"));
    if (amounts.size() != 1)
        Refuse(backup, QStringLiteral("的余额表应恰有一行，实有 %1 行").arg(amounts.size()));
    const QVariant& amount = amounts.constFirst();
    const bool number =
        amount.typeId() == QMetaType::Double || amount.typeId() == QMetaType::LongLong;
    if (!number || !std::isfinite(amount.toDouble()))
        Refuse(backup, QStringLiteral("的余额不是有效的金额"));
}

// What the voucher allocator writes: the type, the day as yymmdd (a day
// that exists: date() alone lets 02-30 through) and a sequence from 001 to 999.
const QString kMalformedNumber =
    QStringLiteral("DH is not null and DH <> '' and not (typeof(DH) = 'text' and "
                   "DH glob '[SZ][RC][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]' and "
                   "substr(DH, 1, 2) in ('SR', 'ZC') and substr(DH, 9, 3) <> '000' and "
                   "date(julianday(printf('20%s-%s-%s', substr(DH, 3, 2), substr(DH, 5, 2), "
                   "substr(DH, 7, 2)))) is "
                   "printf('20%s-%s-%s', substr(DH, 3, 2), substr(DH, 5, 2), substr(DH, 7, 2)))");

QString Told(const QStringList& numbers, qlonglong count) {
    return numbers.join(QStringLiteral("、")) +
           (count > numbers.size() ? QStringLiteral(" 等 %1 个").arg(count) : QString());
}

// Every entry is found, listed, changed and deleted by its voucher number.
void CheckVoucherNumbers(const StagedLedger& staged, const QString& backup) {
    const qlonglong unnumbered =
        staged.Column(QStringLiteral("select count(*) from Base_SZ where DH is null or DH = ''"))
            .constFirst()
            .toLongLong();
    if (unnumbered > 0) Refuse(backup, QStringLiteral("有 %1 条收支记录没有单号").arg(unnumbered));
    const qlonglong malformed =
        staged.Column(QStringLiteral("select count(*) from Base_SZ where ") + kMalformedNumber)
            .constFirst()
            .toLongLong();
    if (malformed > 0)
        Refuse(backup,
               QStringLiteral("含有格式不正确的单号：%1")
                   .arg(Told(Texts(staged.Column(QStringLiteral("select DH from Base_SZ where %1 "
                                                                "order by DH limit %2")
                                                     .arg(kMalformedNumber)
                                                     .arg(kNumbersTold))),
                             malformed)));
    const QStringList repeated = Texts(staged.Column(
        QStringLiteral("select DH from Base_SZ group by DH having count(*) > 1 order by DH")));
    if (!repeated.isEmpty())
        Refuse(backup, QStringLiteral("含有重复的单号：%1")
                           .arg(Told(repeated.mid(0, kNumbersTold), repeated.size())));
}

// The staged copy brought up to this version and held to what the program
// can work with, all before the open ledger is touched.
void PrepareStagedCopy(const QString& backup, const QString& path) {
    StagedLedger staged(path);
    const int version = staged.Version();
    CheckObjectsOfItsVersion(backup, path, version);
    if (version < kLedgerUserVersion)
        staged.ExecuteInTransaction(MigrationStatements(version).join(QStringLiteral(";\n")));
    CheckBalanceRow(staged, backup);
    CheckVoucherNumbers(staged, backup);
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
        PrepareStagedCopy(file, staged);
        const auto backUp = [&] { before = BackupLedger(file); };
        // A server ledger takes the backup's rows; a file ledger its pages.
        try {
            if (connection.Server())
                RestoreServerLedgerFrom(connection, staged, backUp);
            else
                RestoreLedgerFrom(connection, staged, backUp);
        } catch (const EDatabaseError& error) {
            // The user knows the file they chose, not its private copy.
            throw EDatabaseError(QString(error.Message()).replace(staged, file));
        }
    } catch (const EDatabaseError& error) {
        qCWarning(purso::lcStore).noquote() << "restoring" << file << "failed:" << error.Message();
        throw EDatabaseError(QStringLiteral("恢复备份失败：%1").arg(error.Message()));
    }
    qCInfo(purso::lcStore).noquote()
        << "restored the ledger from" << file << "; the ledger before it:" << before;
    return before;
}
