#include "bench/generator.h"

#include "app/connect.h"
#include "common/core/errors.h"
#include "platform/db/sqlite_handle.h"
#include "store/delivery.h"
#include "store/dm.h"
#include "store/ledger_files.h"
#include "store/migration.h"
#include "store/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace {

const char* const kIncomeItems[] = {"工资", "奖金",   "兼职收入", "理财收益",
                                    "红包", "报销款", "租金收入"};
const char* const kExpenseItems[] = {"餐饮", "买菜",     "交通",   "水电费", "燃气费", "话费",
                                     "房租", "物业费",   "日用品", "服装",   "医疗",   "子女教育",
                                     "娱乐", "人情往来", "旅游",   "宠物",   "家电",   "加油"};
const char* const kIncomeRemarks[] = {"",         "本月工资",       "年终奖",   "周末兼职家教",
                                      "基金分红", "过年收到的红包", "出差报销", "车位出租"};
const char* const kExpenseRemarks[] = {"",
                                       "",
                                       "楼下早餐店",
                                       "和同事一起吃午饭",
                                       "菜市场买菜和水果",
                                       "地铁月票充值",
                                       "打车去机场",
                                       "第三季度水电费",
                                       "超市购物：洗衣液、纸巾、牙膏",
                                       "给孩子买课外书",
                                       "周末全家看电影",
                                       "朋友结婚随礼",
                                       "感冒去医院看病拿药",
                                       "网上买的冬季外套",
                                       "国庆假期去杭州的火车票\n和酒店住宿",
                                       "猫粮和猫砂"};

template <typename T, size_t N> constexpr size_t Count(T (&)[N]) {
    return N;
}

// splitmix64: fixed output for a fixed seed on every platform and library.
quint64 Mix(quint64 x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

constexpr quint64 kSeed = 20240611;

QString DataRoot() {
    return QStringLiteral(PURSO_BENCH_DATA_DIR) + u'/';
}

ConnectionSettings BenchSettings() {
    return {QStringLiteral("bench"), QStringLiteral("bench-user-password"),
            QStringLiteral("bench-db-password")};
}

BenchLedger Describe(int entries, const QString& dir) {
    BenchLedger ledger;
    ledger.Entries = entries;
    ledger.ProgramDir = dir;
    ledger.DatabasePath = dir + purso::LedgerDatabaseName();
    const int days = (entries + kEntriesPerDay - 1) / kEntriesPerDay;
    ledger.LastDay = DateToDateTime(LedgerLastDay());
    ledger.FirstDay = ledger.LastDay - (days - 1);
    return ledger;
}

void Exec(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(db)));
}

void BindUtf8(sqlite3_stmt* stmt, int index, const QByteArray& text) {
    sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

void FillCatalogue(sqlite3* db) {
    SqliteStatement insert =
        PrepareStatement(db, QStringLiteral("insert into Base_SZItem(Item,Type) values(?1,?2)"));
    auto add = [&](const char* item, const char* type) {
        sqlite3_bind_text(insert.get(), 1, item, -1, SQLITE_STATIC);
        sqlite3_bind_text(insert.get(), 2, type, -1, SQLITE_STATIC);
        sqlite3_step(insert.get());
        sqlite3_reset(insert.get());
    };
    for (const char* item : kIncomeItems)
        add(item, "收入");
    for (const char* item : kExpenseItems)
        add(item, "支出");
}

// Bulk filling: one transaction and one prepared insert; the rows are the
// same as SaveSZ would write, day by day in voucher order.
void FillEntries(const BenchLedger& ledger) {
    SqliteDatabase db = OpenSqliteFile(ledger.DatabasePath, SQLITE_OPEN_READWRITE);
    Exec(db.get(), "PRAGMA synchronous=OFF; BEGIN;");
    FillCatalogue(db.get());
    SqliteStatement insert = PrepareStatement(
        db.get(), QStringLiteral("insert into Base_SZ(DH,ZTName,InDate,SZType,SZItem,JE,Remark) "
                                 "values(?1,'A',?2,?3,?4,?5,?6)"));
    const QByteArray income = QStringLiteral("收入").toUtf8();
    const QByteArray expense = QStringLiteral("支出").toUtf8();
    double balance = 0;
    int written = 0;
    for (TDateTime day = ledger.FirstDay; written < ledger.Entries; day += 1) {
        const QByteArray ymd = FormatYMD(day).toUtf8();
        const QString yymmdd = FormatYYMMDD(day);
        int incomeSeq = 0;
        int expenseSeq = 0;
        const quint64 daySeed = Mix(kSeed ^ quint64(day));
        for (int i = 0; i < kEntriesPerDay && written < ledger.Entries; ++i, ++written) {
            const GeneratedEntry entry = GenerateEntry(daySeed, i);
            const int seq = entry.Income ? ++incomeSeq : ++expenseSeq;
            const QString dh = (entry.Income ? QStringLiteral("SR") : QStringLiteral("ZC")) +
                               yymmdd + QString::number(seq).rightJustified(3, u'0');
            BindUtf8(insert.get(), 1, dh.toUtf8());
            BindUtf8(insert.get(), 2, ymd);
            BindUtf8(insert.get(), 3, entry.Income ? income : expense);
            BindUtf8(insert.get(), 4, entry.Item.toUtf8());
            sqlite3_bind_double(insert.get(), 5, entry.Amount);
            BindUtf8(insert.get(), 6, entry.Remark.toUtf8());
            if (sqlite3_step(insert.get()) != SQLITE_DONE)
                throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(db.get())));
            sqlite3_reset(insert.get());
            balance += entry.Income ? entry.Amount : -entry.Amount;
        }
    }
    const QByteArray setBalance =
        QStringLiteral("update Base_ZT set JE=%1;").arg(balance, 0, 'f', 2).toUtf8();
    Exec(db.get(), setBalance.constData());
    // The tables derived from the entries, as the migration fills them.
    for (const purso::VirtualTableDeclaration& table : purso::LedgerVirtualTables())
        Exec(db.get(), table.Fill.toUtf8().constData());
    Exec(db.get(), "COMMIT; ANALYZE;");
}

QString CompleteMarker(const QString& dir) {
    return dir + QStringLiteral("complete");
}

} // namespace

QDate LedgerLastDay() {
    return QDate(2024, 12, 31);
}

GeneratedEntry GenerateEntry(quint64 seed, int indexInDay) {
    const quint64 r = Mix(seed + quint64(indexInDay));
    GeneratedEntry entry;
    entry.Income = (r >> 40) % 5 == 0; // about one in five
    if (entry.Income) {
        entry.Item = QString::fromUtf8(kIncomeItems[r % Count(kIncomeItems)]);
        entry.Remark = QString::fromUtf8(kIncomeRemarks[(r >> 8) % Count(kIncomeRemarks)]);
        entry.Amount = double(100000 + (r >> 16) % 1900000) / 100.0;
    } else {
        entry.Item = QString::fromUtf8(kExpenseItems[r % Count(kExpenseItems)]);
        entry.Remark = QString::fromUtf8(kExpenseRemarks[(r >> 8) % Count(kExpenseRemarks)]);
        entry.Amount = double(100 + (r >> 16) % 50000) / 100.0;
    }
    return entry;
}

BenchLedger EnsureBenchLedger(int entries) {
    // Named with the schema's version, so that a ledger kept from before a
    // change of the schema is not measured.
    const QString dir =
        DataRoot() + QStringLiteral("ledger-%1-v%2/").arg(entries).arg(kLedgerUserVersion);
    const BenchLedger ledger = Describe(entries, dir);
    if (QFileInfo::exists(CompleteMarker(dir))) return ledger;
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    DeliverLedger(dir, BenchSettings(), DeliveredCatalogue::Empty); // its own catalogue follows
    FillEntries(ledger);
    QFile marker(CompleteMarker(dir));
    if (!marker.open(QIODevice::WriteOnly))
        throw EDatabaseError(QStringLiteral("cannot write %1").arg(marker.fileName()));
    return ledger;
}

BenchLedger CopyBenchLedger(const BenchLedger& ledger, const QString& name) {
    const QString dir = DataRoot() + name + u'/';
    QDir(dir).removeRecursively();
    QDir().mkpath(QFileInfo(dir + purso::LedgerDatabaseName()).path());
    for (const QString& file :
         {purso::LedgerDatabaseName(), purso::AccountFileName(), purso::SettingsFileName()}) {
        if (!QFile::copy(ledger.ProgramDir + file, dir + file))
            throw EDatabaseError(QStringLiteral("cannot copy %1").arg(file));
    }
    QFile::setPermissions(dir + purso::SettingsFileName(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return Describe(ledger.Entries, dir);
}

void ConnectBenchLedger(const BenchLedger& ledger) {
    if (!DM) throw EDatabaseError(QStringLiteral("no data module"));
    DM->ADOQuery1.Close();
    DM->ADOConnection1.Close();
    const ConnectionSettings settings =
        LoadConnectionSettings(ledger.ProgramDir + ConnectionSettingsFileName());
    DM->ADOConnection1.ConnectionString = BuildConnectionString(ledger.ProgramDir, settings);
    DM->ADOConnection1.Open();
    MigrateLedger(); // ledgers kept from a run of an older schema
}
