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
#include <initializer_list>
#include <map>
#include <unistd.h>

namespace {

// What a family records, each item as often as a family records it: the
// weight is the times in a year, so that a meal or the day's groceries come
// up daily and a bill once a month (the rent, water and electricity, gas) or
// a quarter (the property fee); income is a few entries a month (two salaries,
// a part-time job, the fund's dividend, a red packet, an expense claim, the
// parking space let). Each item has remarks of its own, "" (none) among them,
// so that a text such as 电费 is where a real ledger has it: in the monthly
// water and electricity bill, about one entry in 170.
struct ItemKind {
    const char* Item;
    bool Income;
    int TimesAYear;
    std::initializer_list<const char*> Remarks;
};

const ItemKind kItemKinds[] = {
    {"餐饮", false, 720, {"", "楼下早餐店", "和同事一起吃午饭"}},
    {"买菜", false, 300, {"", "菜市场买菜和水果"}},
    {"交通", false, 480, {"", "地铁月票充值", "打车去机场"}},
    {"日用品", false, 96, {"", "超市购物：洗衣液、纸巾、牙膏"}},
    {"服装", false, 36, {"", "网上买的冬季外套"}},
    {"医疗", false, 24, {"", "感冒去医院看病拿药"}},
    {"子女教育", false, 24, {"", "给孩子买课外书"}},
    {"娱乐", false, 48, {"", "周末全家看电影"}},
    {"人情往来", false, 24, {"", "朋友结婚随礼"}},
    {"旅游", false, 6, {"", "国庆假期去杭州的火车票\n和酒店住宿"}},
    {"宠物", false, 24, {"", "猫粮和猫砂"}},
    {"家电", false, 4, {""}},
    {"加油", false, 48, {""}},
    {"水电费", false, 12, {"", "第三季度水电费"}},
    {"燃气费", false, 12, {""}},
    {"话费", false, 24, {""}},
    {"房租", false, 12, {""}},
    {"物业费", false, 4, {""}},
    {"工资", true, 24, {"", "本月工资"}},
    {"奖金", true, 4, {"", "年终奖"}},
    {"兼职收入", true, 24, {"", "周末兼职家教"}},
    {"理财收益", true, 12, {"", "基金分红"}},
    {"红包", true, 12, {"", "过年收到的红包"}},
    {"报销款", true, 12, {"", "出差报销"}},
    {"租金收入", true, 12, {"", "车位出租"}},
};

const int kTotalTimesAYear = [] {
    int total = 0;
    for (const ItemKind& kind : kItemKinds)
        total += kind.TimesAYear;
    return total;
}();

// The kind of the draw r, each kind as often as its weight says.
const ItemKind& KindOf(quint64 r) {
    auto draw = int(r % quint64(kTotalTimesAYear));
    for (const ItemKind& kind : kItemKinds) {
        if (draw < kind.TimesAYear) return kind;
        draw -= kind.TimesAYear;
    }
    return kItemKinds[0];
}

// splitmix64: fixed output for a fixed seed on every platform and library.
quint64 Mix(quint64 x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

constexpr quint64 kSeed = 20240611;
// One more with each change of what the generator writes.
constexpr int kGeneratorVersion = 2;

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
    for (const ItemKind& kind : kItemKinds)
        add(kind.Item, kind.Income ? "收入" : "支出");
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

// The copy's pages written out before anything is measured on it, so that
// the first side measured does not wait for the write-back of the whole copy.
void WriteToDisk(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || ::fsync(file.handle()) != 0)
        throw EDatabaseError(QStringLiteral("cannot write %1 to the disk").arg(path));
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
    const ItemKind& kind = KindOf(r);
    GeneratedEntry entry;
    entry.Income = kind.Income;
    entry.Item = QString::fromUtf8(kind.Item);
    entry.Remark = QString::fromUtf8(kind.Remarks.begin()[(r >> 40) % kind.Remarks.size()]);
    entry.Amount = entry.Income ? double(100000 + (r >> 16) % 1900000) / 100.0
                                : double(100 + (r >> 16) % 50000) / 100.0;
    return entry;
}

BenchLedger EnsureBenchLedger(int entries) {
    // Named with the schema's version and the generator's, so that a ledger
    // kept from before a change of either is not measured.
    const QString dir = DataRoot() + QStringLiteral("ledger-%1-v%2-g%3/")
                                         .arg(entries)
                                         .arg(kLedgerUserVersion)
                                         .arg(kGeneratorVersion);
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
        WriteToDisk(dir + file);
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

const BenchLedger& WritableBenchLedger(int entries, const QString& purpose) {
    static std::map<std::pair<QString, int>, BenchLedger> copies;
    const std::pair<QString, int> key{purpose, entries};
    auto it = copies.find(key);
    if (it == copies.end())
        it = copies
                 .emplace(key, CopyBenchLedger(EnsureBenchLedger(entries),
                                               QStringLiteral("%1-%2").arg(purpose).arg(entries)))
                 .first;
    return it->second;
}
