#include "app/connect.h"
#include "app/program_folder.h"
#include "app/single_instance.h"
#include "store/dm.h"
#include "tools/purso-cli.h"

#include <QDate>
#include <cstdio>

void PrintError(const QString& text) {
    WriteLine(stderr, QStringLiteral("purso-cli: ") + text);
}

TDateTime DayOption(const CommandParser& parser, const QString& name) {
    const QString text = parser.Value(name);
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        throw UsageError(QStringLiteral("--%1 的日期“%2”无效，应写成 yyyy-MM-dd，如 2024-03-01")
                             .arg(name, text));
    return DateToDateTime(day);
}

QString WindowOpenRefusal() {
    return QStringLiteral("Purso 已在运行，不能同时修改账本。请先关闭 Purso 窗口再试。");
}

LedgerSession::LedgerSession(const QString& programDir, LedgerAccess access)
    : module_(std::make_unique<TDM>()) {
    // A folder a co-user can steer is refused before its lock file is even opened.
    RefuseUnsafeProgramFolder(programDir);
    // A ledger on the server is meant for many users at once: its folder
    // holds no ledger that two of us could write at the same time.
    if (!LedgerOnServer(programDir)) TakeFolderLock(programDir, access);
    DM = module_.get();
    try {
        OpenConnection(programDir);
    } catch (...) {
        DM = nullptr;
        throw;
    }
    if (access == LedgerAccess::Write && DM->ADOConnection1.ReadOnly())
        throw EDatabaseError(ReadOnlyNotice());
}

void LedgerSession::TakeFolderLock(const QString& programDir, LedgerAccess access) {
    lock_ = std::make_unique<SingleInstanceLock>(programDir);
    switch (lock_->Outcome()) {
    case SingleInstanceLock::State::Acquired:
        break;
    case SingleInstanceLock::State::HeldByAnother:
        if (access == LedgerAccess::Write) throw EDatabaseError(WindowOpenRefusal());
        besideWindow_ = true;
        module_->ADOConnection1.OpenForReading = true;
        break;
    case SingleInstanceLock::State::Failed:
        throw EDatabaseError(QStringLiteral("无法锁定数据文件夹：") + lock_->Failure());
    }
}

LedgerSession::~LedgerSession() {
    DM = nullptr;
}
