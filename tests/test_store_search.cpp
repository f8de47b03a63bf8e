// Finding and sorting entries (store/entry_search.h): every filter against
// the same rows and sums read by plain SQL, orders stable on their ties, the
// pages of a long selection, and the text index kept by every write of an
// entry, a copy between engines, a restore and the migration that adds it.
// Runs on the file and on the server.
#include "app/connect.h"
#include "app/ledger_migration.h"
#include "common/roundfloat.h"
#include "store/backup.h"
#include "store/backup_catalog.h"
#include "store/entry_edit.h"
#include "store/entry_search.h"
#include "store/entry_text_index.h"
#include "store/ledger.h"
#include "store/posting_steps.h"
#include "store/restore.h"
#include "store/schema.h"
#include "store/shared_query.h"
#include "tests/fixtures/ledger_fixture.h"
#include "tests/fixtures/ledger_tables.h"
#include "tests/fixtures/store_entries.h"

#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

using purso::EntryFilter;
using purso::EntryRow;
using purso::EntrySort;
using purso::EntrySortKey;

// Lets addColumn and QFETCH carry the type through Qt's meta-type system; the macro belongs
// outside any namespace.
Q_DECLARE_METATYPE(EntryFilter)
Q_DECLARE_METATYPE(EntrySortKey)

namespace {

// The texts are UTF-8 literals, turned into QString when the entries are posted. There is no field
// for the year, which is 2024 throughout, or for the type, which follows from the number's first
// letters.
struct Sample {
    const char* DH;
    int Month, Day;
    const char* Item;
    double Amount;
    const char* Remark;
};

// Remarks and items that hold one text in several ways: "电" alone, "电费"
// inside an item (水电费), letters in both cases, punctuation, an empty remark,
// amounts on and beside the bounds the table asks for, equal amounts and
// dates for the orders' ties.
const Sample kSamples[] = {
    {"SR240105001", 1, 5, "工资", 5000, "一月工资"},
    {"ZC240105001", 1, 5, "水电费", 10, "交电费"},
    {"ZC240105002", 1, 5, "水电费", 200, "电费和水费"},
    {"ZC240110001", 1, 10, "餐饮", 35.5, "午饭 Lunch with Bob"},
    {"ZC240110002", 1, 10, "交通", 10.01, "地铁"},
    {"ZC240201001", 2, 1, "餐饮", 9.99, "LUNCH 便当"},
    {"ZC240201002", 2, 1, "水电费", 200.01, "二月电费"},
    {"SR240215001", 2, 15, "其他收入", 200, "退电费押金"},
    {"ZC240215001", 2, 15, "交通", 35.5, "打车-机场"},
    {"ZC240301001", 3, 1, "购物", 35.5, "电池"},
    {"ZC240301002", 3, 1, "餐饮", 0.1, ""},
    {"ZC240302001", 3, 2, "水电费", 35.5, "费"},
    {"SR240302001", 3, 2, "工资", 35.5, "奖金"},
};

// Numbers beginning with SR are posted as income, the others as expense. The entries go in one by
// one through SaveSZ, so the text index is kept by the program's own write and not filled by the
// test.
void PostSamples() {
    for (const Sample& s : kSamples) {
        const QString dh = QString::fromLatin1(s.DH);
        SaveSZ(Entry(dh, Day(2024, s.Month, s.Day), dh.startsWith(u"SR") ? kIncome : kExpense,
                     s.Amount, QString::fromUtf8(s.Item), QString::fromUtf8(s.Remark)));
    }
}

// Plain SQL on the open ledger, past the search's own code.
QStringList RawNumbers(const QString& where) {
    // Date and then number is also the search's order when no sort is given, so the lists can be
    // compared without sorting. A condition with "or" may stand bare here, being the whole of the
    // where clause.
    return SelectedTexts(
        QStringLiteral("select DH from Base_SZ where %1 order by InDate, DH").arg(where));
}

double RawSum(const QString& where, const QString& type) {
    // The condition is put in parentheses because it may contain "or": without them "and SZType"
    // would bind to its last part alone and entries of the other type would be added up.
    TADOQuery& query =
        PrepareShared({QStringLiteral("select sum(JE) as S from Base_SZ where (%1) and SZType='%2'")
                           .arg(where, type)});
    query.Open();
    const double sum = query.Fields(0).AsFloat();
    query.Close();
    // Rounded to the cent, since the database may add the amounts in another order than the
    // program and differ in the last binary digits.
    return RoundFloat(2, sum);
}

// Reads the first field of the result, so it serves for any single number, such as the highest
// rowid, and not for counts alone. A double holds whole numbers of this size exactly.
int RawCount(const QString& sql) {
    TADOQuery& query = PrepareShared({sql});
    query.Open();
    const int count = int(query.Fields(0).AsFloat());
    query.Close();
    return count;
}

QStringList NumbersOf(const std::vector<EntryRow>& rows) {
    QStringList numbers;
    for (const EntryRow& row : rows)
        numbers << row.DH;
    return numbers;
}

// Asks for the whole selection as one page, from position 0 for as many rows as it counts.
QStringList AllNumbers(const purso::EntrySelection& selection) {
    return NumbersOf(selection.Fetch(0, selection.Count()));
}

QStringList ListedNumbers(const Listing& listing) {
    QStringList numbers;
    // The listing holds the number as bytes with a length, so the length is passed on and no
    // ending zero is relied on.
    for (int i = 0; i < listing.Count(); ++i)
        numbers << QString::fromUtf8(listing.At(i).DH.data(), qsizetype(listing.At(i).DH.size()));
    return numbers;
}

EntryFilter TextFilter(const QString& text) {
    EntryFilter filter;
    filter.Text = text;
    return filter;
}

// Goes through the search itself, index and all. The tests set it against RawCount or RawNumbers,
// which read Base_SZ directly.
int Found(const QString& text) {
    return purso::SelectEntries(TextFilter(text), {})->Count();
}

// On a ledger file: the text index holds each entry up to its highest rowid
// once, under its rowid and its number, and fewer than kIndexedTogether
// entries are past it; on the server the index is the server's own.
void CheckFileIndex() {
    // A failed QCOMPARE here returns from this helper and not from the test that called it; the
    // test goes on but is reported as failed.
    if (LedgerFixture::OnServer()) return;
    // An empty index has no highest rowid; ifnull makes it 0, so no entry counts as reached and
    // the comparisons below expect an index without rows.
    const int upTo = RawCount(QStringLiteral("select ifnull(max(rowid), 0) from Base_SZText"));
    const int reached =
        RawCount(QStringLiteral("select count(*) from Base_SZ where rowid <= %1").arg(upTo));
    QCOMPARE(RawCount(QStringLiteral("select count(*) from Base_SZText")), reached);
    // Equal counts alone could hide an entry missing and another held twice. Joining on rowid and
    // number proves that each index row belongs to its own entry.
    QCOMPARE(RawCount(QStringLiteral("select count(*) from Base_SZ s join Base_SZText t on "
                                     "t.rowid = s.rowid and t.DH = s.DH")),
             reached);
    // The entries not yet indexed are allowed, but they must stay fewer than the number at which
    // they are indexed together.
    QVERIFY(RawCount(QStringLiteral("select count(*) from Base_SZ")) - reached <
            purso::kIndexedTogether);
}

// An expense's number on a day of May 2024.
QString MayNumber(int day, int sequence) {
    // Day and sequence are padded with zeros: day 1 and sequence 1 give ZC240501001. The fixed
    // width keeps the order of the texts the same as that of day and sequence.
    return QStringLiteral("ZC2405%1%2")
        .arg(day, 2, 10, QChar(u'0'))
        .arg(sequence, 3, 10, QChar(u'0'));
}

// For ledger files: callers ask LedgerFixture::OnServer() first, because the server has an index
// of its own and not this table.
int IndexedEntries() {
    return RawCount(QStringLiteral("select count(*) from Base_SZText"));
}

// Many entries in one transaction, as the import posts them.
void PostMany(int count) {
    RunInTransaction(DM->ADOConnection1, [count] {
        // The balance is held once for the whole transaction and handed to every posting, so it
        // need not be fetched for each entry.
        HeldBalance balance = HoldBalance();
        for (int i = 0; i < count; ++i) {
            // A hundred entries to a day, numbered 001 to 100, so April's thirty days have room
            // for 3000. Entry 1249, the last of 1250, falls on 2024-04-13 with number 050.
            const int day = i / 100;
            PostEntry(Entry(QStringLiteral("ZC2404%1%2")
                                .arg(day + 1, 2, 10, QChar(u'0'))
                                .arg(i % 100 + 1, 3, 10, QChar(u'0')),
                            Day(2024, 4, day + 1), kExpense, (i * 7) % 50 + 0.5,
                            QStringLiteral("餐饮"),
                            i % 3 == 0 ? QStringLiteral("第%1次电费").arg(i) : QString()),
                      balance);
        }
    });
}

// The temporary tables of the program's connection.
QStringList TemporaryTables() {
    // Must run on the program's own connection, because temporary tables belong to the connection
    // that made them. The server's catalogue lists those of other sessions as well, hence the
    // limit to this session's temporary schema; the 'r' leaves out indexes.
    return SelectedTexts(
        LedgerFixture::OnServer()
            ? QStringLiteral("select relname as N from pg_catalog.pg_class where "
                             "relnamespace = pg_catalog.pg_my_temp_schema() and relkind = 'r'")
            : QStringLiteral("select name as N from sqlite_temp_master where type = 'table'"));
}

// The rows of every temporary table of the program's connection.
int TemporaryRows() {
    // Adds up over all temporary tables, so the sum shows both how many keys the living selections
    // hold and whether ended ones were emptied.
    int rows = 0;
    for (const QString& table : TemporaryTables())
        rows += RawCount(QStringLiteral("select count(*) from %1").arg(table));
    return rows;
}

} // namespace

class TestStoreSearch : public QObject {
    Q_OBJECT

private slots:
    // The slots run in this order, and one ending in _data supplies the rows for its namesake.
    // Each test posts into a ledger of its own.
    void filterAgreesWithPlainSql_data();
    void filterAgreesWithPlainSql();
    void describesTheFilter_data();
    void describesTheFilter();
    void orderIsStableOnTies_data();
    void orderIsStableOnTies();
    void pagesOfALongSelection();
    void keysStayOnTheConnectionWhileTheSelectionLasts();
    void totalsOfAmountsBeyondTheCent();
    void indexFollowsSaveDeleteAndClear();
    void entriesPastTheIndexAreFound();
    void indexComesWithACopyBetweenEngines();
    void indexComesBackWithARestore();
    void versionThreeLedgerGetsItsIndex();
};

void TestStoreSearch::filterAgreesWithPlainSql_data() {
    QTest::addColumn<EntryFilter>("filter");
    QTest::addColumn<QString>("where");
    const auto text = [](const char* t) { return TextFilter(QString::fromUtf8(t)); };
    const auto contains = [](const char* t) {
        // The first and last % are SQL wildcards and %1 between them is the placeholder, filled in
        // both places: 电 gives Remark like '%电%' or SZItem like '%电%'.
        return QStringLiteral("(Remark like '%%1%' or SZItem like '%%1%')")
            .arg(QString::fromUtf8(t));
    };
    QTest::newRow("everything") << EntryFilter{} << QStringLiteral("1=1");
    EntryFilter dates;
    // AllDates has to be switched off for the two days to count. The samples of 1 and 15 February
    // lie exactly on them and belong to the result.
    dates.AllDates = false;
    dates.From = Day(2024, 2, 1);
    dates.To = Day(2024, 2, 15, 12);
    QTest::newRow("days, both included")
        << dates << QStringLiteral("InDate>=#2024-02-01# and InDate<=#2024-02-15#");
    EntryFilter expense;
    expense.Type = kExpense;
    QTest::newRow("expense") << expense << QStringLiteral("SZType='支出'");
    EntryFilter items;
    items.Items = QStringList{QStringLiteral("餐饮"), QStringLiteral("交通")};
    QTest::newRow("two items") << items << QStringLiteral("SZItem in ('餐饮','交通')");
    // One, two and three characters are tried apart, since a text index may serve short texts in
    // another way than long ones. 电 also finds 电池, which 电费 does not.
    QTest::newRow("one character") << text("电") << contains("电");
    QTest::newRow("two characters") << text("电费") << contains("电费");
    QTest::newRow("three characters") << text("交电费") << contains("交电费");
    QTest::newRow("in the item") << text("餐") << contains("餐");
    QTest::newRow("blanks around") << text("  电费 ") << contains("电费");
    // Finds "Lunch" and "LUNCH". The condition lowers the remark itself, so it does not rest on
    // how either engine's like treats case; the samples' items hold no Latin letters.
    QTest::newRow("letters in any case")
        << text("lunch") << QStringLiteral("(lower(Remark) like '%lunch%')");
    // Typed in small letters, it must still match the beginning of a number: the three expenses of
    // February, but not SR240215001 of the same month.
    QTest::newRow("voucher number's beginning")
        << text("zc2402") << QStringLiteral("DH like 'ZC2402%'");
    QTest::newRow("punctuation alone") << text("-") << contains("-");
    // Both characters are in 电费和水费, but not side by side, so an index that merely looked for each
    // of them would find too much.
    QTest::newRow("characters apart are no match") << text("电水") << QStringLiteral("1=0");
    QTest::newRow("no such text") << text("不存在的文字") << QStringLiteral("1=0");
    EntryFilter bounds;
    // The samples have 10 and 200 on the bounds, with 9.99 and 200.01 a cent outside them.
    bounds.MinAmount = 10;
    bounds.MaxAmount = 200;
    QTest::newRow("amounts on the bounds") << bounds << QStringLiteral("JE>=10 and JE<=200");
    EntryFilter inside;
    // The bounds move a cent inwards: 10 and 200 drop out while 10.01, now on the bound itself,
    // stays.
    inside.MinAmount = 10.01;
    inside.MaxAmount = 199.99;
    QTest::newRow("a cent inside the bounds")
        << inside << QStringLiteral("JE>=10.01 and JE<=199.99");
    EntryFilter cents;
    // 9.996 is rounded to 10.00 and 200.004 to 200.00. Cut off at 9.99 instead, the lower bound
    // would let in ZC240201001.
    cents.MinAmount = 9.996;
    cents.MaxAmount = 200.004;
    QTest::newRow("bounds taken to the cent") << cents << QStringLiteral("JE>=10 and JE<=200");
    EntryFilter lower;
    lower.MinAmount = 200;
    QTest::newRow("lower bound alone") << lower << QStringLiteral("JE>=200");
    // Two samples satisfy all parts: ZC240105002 with 200 and ZC240201002 with 200.01. ZC240105001
    // fails on its amount alone and ZC240302001 on date and amount.
    EntryFilter combined;
    combined.AllDates = false;
    combined.From = Day(2024, 1, 1);
    combined.To = Day(2024, 2, 29);
    combined.Type = kExpense;
    combined.Items = QStringList{QStringLiteral("水电费")};
    combined.Text = QStringLiteral("电费");
    combined.MinAmount = 100;
    QTest::newRow("all parts at once")
        << combined
        << QStringLiteral("InDate>=#2024-01-01# and InDate<=#2024-02-29# and SZType='支出' and "
                          "SZItem='水电费' and (Remark like '%电费%' or SZItem like '%电费%') and "
                          "JE>=100");
    // Copied once the combined filter is complete, and changed in its type alone. 水电费 occurs among
    // expenses only, so nothing remains.
    EntryFilter none = combined;
    none.Type = kIncome;
    QTest::newRow("nothing left") << none << QStringLiteral("1=0");
}

// The rows, their order, counts and totals of the selection and of the
// filtered listing are those plain SQL reads for the same condition.
void TestStoreSearch::filterAgreesWithPlainSql() {
    QFETCH(EntryFilter, filter);
    QFETCH(QString, where);
    LedgerFixture fixture;
    PostSamples();
    const QStringList expected = RawNumbers(where);
    // The empty sort stands for date and then number, the order in which RawNumbers reads.
    const auto selection = purso::SelectEntries(filter, {});
    QCOMPARE(selection->Count(), expected.size());
    QCOMPARE(AllNumbers(*selection), expected);
    const purso::SelectionTotals totals = selection->Totals();
    QCOMPARE(totals.IncomeCount + totals.ExpenseCount, int(expected.size()));
    // The parentheses keep a condition with "or" together before the type is added, as in RawSum.
    QCOMPARE(totals.IncomeCount,
             int(RawNumbers(QStringLiteral("(%1) and SZType='收入'").arg(where)).size()));
    QCOMPARE(RoundFloat(2, totals.Income), RawSum(where, kIncome));
    QCOMPARE(RoundFloat(2, totals.Expense), RawSum(where, kExpense));

    // The listing is a second way to the same entries, so it is held to the same rows, order and
    // totals as the selection.
    const auto listing = purso::ListFiltered(filter, {});
    QCOMPARE(ListedNumbers(*listing), expected);
    QCOMPARE(listing->Totals().Income, totals.Income);
    QCOMPARE(listing->Totals().Expense, totals.Expense);
    // IndexOf must undo the order: the number at position i of the list is found at i again.
    for (int i = 0; i < int(expected.size()); ++i)
        QCOMPARE(selection->IndexOf(expected[i]), i);
}

void TestStoreSearch::describesTheFilter_data() {
    QTest::addColumn<EntryFilter>("filter");
    QTest::addColumn<QString>("line");
    QTest::newRow("everything") << EntryFilter{} << QStringLiteral("全部记录");
    EntryFilter all;
    all.Type = kExpense;
    all.Items = QStringList{QStringLiteral("餐饮"), QStringLiteral("交通")};
    // The blanks around the text do not appear in the description, just as the search ignores
    // them.
    all.Text = QStringLiteral(" 电费 ");
    all.MinAmount = 10;
    all.MaxAmount = 200;
    QTest::newRow("every part")
        << all << QStringLiteral("类型：支出；项目：餐饮、交通；包含“电费”；金额 10 至 200 元");
    EntryFilter lower;
    // Rounded to the cent before it is written, 9.999 becomes 10, so the line names the bound as
    // it is shown in money.
    lower.MinAmount = 9.999;
    QTest::newRow("lower bound") << lower << QStringLiteral("金额不少于 10 元");
    EntryFilter upper;
    upper.MaxAmount = 35.5;
    QTest::newRow("upper bound") << upper << QStringLiteral("金额不超过 35.5 元");
}

void TestStoreSearch::describesTheFilter() {
    QFETCH(EntryFilter, filter);
    QFETCH(QString, line);
    QCOMPARE(filter.Describe(), line);
}

void TestStoreSearch::orderIsStableOnTies_data() {
    QTest::addColumn<EntrySortKey>("key");
    QTest::addColumn<bool>("descending");
    // Six keys in both directions make twelve rows.
    for (const auto& [name, key] :
         {std::pair{"date", EntrySortKey::Date}, std::pair{"voucher", EntrySortKey::Voucher},
          std::pair{"type", EntrySortKey::Type}, std::pair{"item", EntrySortKey::Item},
          std::pair{"amount", EntrySortKey::Amount}, std::pair{"remark", EntrySortKey::Remark}}) {
        QTest::newRow(name) << key << false;
        QTest::newRow(qPrintable(QStringLiteral("%1 descending").arg(QLatin1StringView(name))))
            << key << true;
    }
}

// Each key orders as its values compare (texts by their bytes), entries of
// equal key by date and then number, ascending either way.
void TestStoreSearch::orderIsStableOnTies() {
    QFETCH(EntrySortKey, key);
    QFETCH(bool, descending);
    LedgerFixture fixture;
    PostSamples();
    // A hundred is more than the samples hold, so one page brings them all; the next line makes
    // sure of it before they are sorted here.
    std::vector<EntryRow> rows = purso::SelectEntries({}, {})->Fetch(0, 100);
    QCOMPARE(int(rows.size()), int(std::size(kSamples)));
    const auto compare = [key](const EntryRow& a, const EntryRow& b) -> int {
        const auto bytes = [](const QString& s, const QString& t) {
            // Compares the UTF-8 bytes, since QString's own comparison goes by UTF-16 units and
            // may order some characters differently.
            const QByteArray x = s.toUtf8(), y = t.toUtf8();
            return x < y ? -1 : (y < x ? 1 : 0);
        };
        switch (key) {
        case EntrySortKey::Date:
            return a.Date < b.Date ? -1 : (b.Date < a.Date ? 1 : 0);
        case EntrySortKey::Voucher:
            return bytes(a.DH, b.DH);
        case EntrySortKey::Type:
            return bytes(a.Type, b.Type);
        case EntrySortKey::Item:
            return bytes(a.Item, b.Item);
        case EntrySortKey::Amount:
            return a.Amount < b.Amount ? -1 : (b.Amount < a.Amount ? 1 : 0);
        case EntrySortKey::Remark:
            // Leaves the switch so that the remark is compared by the last return, which also
            // gives the lambda a value on every path.
            break;
        }
        return bytes(a.Remark, b.Remark);
    };
    std::stable_sort(rows.begin(), rows.end(), [&](const EntryRow& a, const EntryRow& b) {
        const int c = compare(a, b);
        // The direction turns only the comparison by key. The five entries of 35.5 therefore keep
        // one order both ways: ZC240110001, ZC240215001, ZC240301001, SR240302001, ZC240302001,
        // the last two parted by number on the same day.
        if (c != 0) return descending ? c > 0 : c < 0;
        return a.Date != b.Date ? a.Date < b.Date : a.DH.toUtf8() < b.DH.toUtf8();
    });
    const auto selection = purso::SelectEntries({}, {key, descending});
    QCOMPARE(AllNumbers(*selection), NumbersOf(rows));
    QCOMPARE(ListedNumbers(*purso::ListFiltered({}, {key, descending})), NumbersOf(rows));
}

// A selection longer than its first pages: the pages read by key continue
// the first ones exactly, and a position is found wherever it lies.
void TestStoreSearch::pagesOfALongSelection() {
    LedgerFixture fixture;
    constexpr int kEntries = 1250;
    PostMany(kEntries);
    CheckFileIndex();
    // Descending by amount, with dates and numbers ascending among the 25 entries of each amount:
    // a page that continued by amount alone would repeat or lose entries.
    const EntrySort byAmount{EntrySortKey::Amount, true};
    const QStringList expected = NumbersInOrder(QStringLiteral("JE desc, InDate, DH"));

    const auto selection = purso::SelectEntries({}, byAmount);
    QStringList paged = NumbersOf(selection->Fetch(0, 40));
    // Asked between two pages, for a position already fetched; it must not disturb the pages that
    // follow.
    QCOMPARE(selection->IndexOf(expected[30]), 30);
    // Pages of 97 do not line up with the first 40. The thirteenth starts at 1204 and has just 46
    // entries left. Comparing the joined pages shows that no entry is missing or read twice at a
    // seam.
    for (int first = 40; first < kEntries; first += 97)
        paged += NumbersOf(selection->Fetch(first, 97));
    QCOMPARE(paged, expected);
    QCOMPARE(selection->Count(), kEntries);
    QCOMPARE(selection->IndexOf(expected[1200]), 1200);
    // A number that is in no entry gives -1, and a page that starts at the end is empty, not an
    // error.
    QCOMPARE(selection->IndexOf(QStringLiteral("ZC990101001")), -1);
    QVERIFY(selection->Fetch(kEntries, 10).empty());

    const auto texts = purso::SelectEntries(TextFilter(QStringLiteral("电费")), byAmount);
    // Every third entry, from i = 0, has 电费 in its remark: (1250 + 2) / 3 = 417, the division
    // rounded up.
    QCOMPARE(texts->Count(), (kEntries + 2) / 3);
    QCOMPARE(selection->Totals().ExpenseCount, kEntries);
}

// A long selection's keys are on the connection, not in the program: there
// while the selection lasts, emptied when it ends and taken again by the next
// one; gone with the connection, and a selection of the next one makes its
// own. An entry deleted meanwhile is left out of its page.
void TestStoreSearch::keysStayOnTheConnectionWhileTheSelectionLasts() {
    LedgerFixture fixture;
    constexpr int kEntries = 1250;
    PostMany(kEntries);
    QStringList expected = NumbersInOrder(QStringLiteral("InDate, DH"));
    const QString deleted = expected[1210];
    {
        const auto selection = purso::SelectEntries({}, {});
        QCOMPARE(NumbersOf(selection->Fetch(0, 40)), expected.mid(0, 40));
        QCOMPARE(selection->Count(), kEntries);
        // The first page and the count are answered without any keys stored on the connection; the
        // far page below is what makes them be written, all 1250 at once.
        QCOMPARE(TemporaryRows(), 0);
        QCOMPARE(NumbersOf(selection->Fetch(1200, 50)), expected.mid(1200));
        QCOMPARE(TemporaryRows(), kEntries);
        // Deleted by plain SQL behind the selection's back, so its stored keys still name the
        // entry.
        TADOQuery& removal = PrepareShared({QStringLiteral("delete from Base_SZ where DH=:dh")});
        BindText(removal, QStringLiteral("dh"), deleted);
        removal.ExecSQL();
        expected.removeAt(1210);
        // The page covers the same fifty positions as before but now brings 49 rows: the missing
        // entry leaves a gap and no later one moves up.
        QCOMPARE(NumbersOf(selection->Fetch(1200, 50)), expected.mid(1200));
        // Positions are those of the stored keys, still counted with the deleted entry. What is
        // now expected[1220] stood at 1221 when the keys were taken.
        QCOMPARE(selection->IndexOf(expected[1220]), 1221);

        const auto byAmount = purso::SelectEntries({}, {EntrySortKey::Amount, true});
        QCOMPARE(byAmount->IndexOf(expected[5]),
                 int(NumbersInOrder(QStringLiteral("JE desc, InDate, DH")).indexOf(expected[5])));
        // Two selections alive together need a table each. The first keeps its 1250 keys and the
        // second, taken after the deletion, has 1249.
        QCOMPARE(TemporaryTables().size(), 2);
        QCOMPARE(TemporaryRows(), 2 * kEntries - 1);
    }
    QCOMPARE(TemporaryRows(), 0);
    // The tables outlive their selections, empty. The next selection takes one of them over and
    // adds none, as the equal lists below show.
    const QStringList tables = TemporaryTables();
    auto again = purso::SelectEntries({}, {});
    QCOMPARE(NumbersOf(again->Fetch(1100, 10)), expected.mid(1100, 10));
    QCOMPARE(TemporaryTables(), tables);
    QCOMPARE(TemporaryRows(), kEntries - 1);

    // Closing ends the session and the temporary tables with it, although the selection named
    // again is still alive and remembers one.
    DM->ADOConnection1.Close();
    DM->ADOConnection1.Open();
    QCOMPARE(TemporaryTables(), QStringList());
    const auto fresh = purso::SelectEntries({}, {});
    QCOMPARE(NumbersOf(fresh->Fetch(1100, 10)), expected.mid(1100, 10));
    // Ending the old selection now must leave the new connection alone: the one table there
    // belongs to fresh and has to keep its 1249 keys.
    again.reset(); // its table went with the connection it was on
    QCOMPARE(TemporaryTables().size(), 1);
    QCOMPARE(TemporaryRows(), kEntries - 1);
    // 1249 entries are left, so the last one stands at position 1248.
    QCOMPARE(fresh->IndexOf(expected.last()), kEntries - 2);
}

// Amounts of three decimals are added up as the listing adds them, to the
// same unrounded total.
void TestStoreSearch::totalsOfAmountsBeyondTheCent() {
    LedgerFixture fixture;
    for (const double amount : {0.105, 0.105, 0.105, 2.675, 10.0})
        SaveSZ(Entry(NewDH(QStringLiteral("ZC"), Day(2024, 5, 1)), Day(2024, 5, 1), kExpense,
                     amount, QStringLiteral("餐饮")));
    const purso::SelectionTotals totals = purso::SelectEntries({}, {})->Totals();
    QCOMPARE(totals.ExpenseCount, 5);
    QCOMPARE(totals.Expense, purso::ListFiltered({}, {})->Totals().Expense);
    // 3 * 0.105 + 2.675 + 10 = 12.99. Rounded to the cent one by one, with halves going up, they
    // would come to 3 * 0.11 + 2.68 + 10 = 13.01.
    QCOMPARE(totals.Expense, 12.99);
}

void TestStoreSearch::indexFollowsSaveDeleteAndClear() {
    LedgerFixture fixture;
    PostSamples();
    const QString dh = SaveSZ(Entry(QStringLiteral("ZC240601001"), Day(2024, 6, 1), kExpense, 88,
                                    QStringLiteral("其他"), QStringLiteral("物业费")));
    QCOMPARE(Found(QStringLiteral("物业")), 1);
    // One character of the same remark is looked up apart from the two above, so both short
    // lengths are followed through saving and deleting.
    QCOMPARE(Found(QStringLiteral("业")), 1);
    CheckFileIndex();
    DeleteSZ(dh);
    // The entry is gone from the search as soon as it is deleted, while the samples' own texts are
    // still found below.
    QCOMPARE(Found(QStringLiteral("物业")), 0);
    QCOMPARE(
        Found(QStringLiteral("电费")),
        int(RawNumbers(QStringLiteral("Remark like '%电费%' or SZItem like '%电费%'")).size()));
    CheckFileIndex();
    ClearSZ();
    QCOMPARE(Found(QStringLiteral("电")), 0);
    QCOMPARE(purso::SelectEntries({}, {})->Count(), 0);
    CheckFileIndex();
}

// Entries saved one at a time are found before the index holds them, by the
// text they hold now (changed, deleted), and go on being found once there are
// enough of them to be indexed together; a number's beginning finds them too.
void TestStoreSearch::entriesPastTheIndexAreFound() {
    LedgerFixture fixture;
    PostSamples();
    // Puts all samples into the index first, so that whatever is saved from here on lies past it.
    // The rebuild runs inside a transaction.
    RunInTransaction(DM->ADOConnection1, [] { purso::RebuildEntryTextIndex(DM->ADOConnection1); });
    const bool file = !LedgerFixture::OnServer();
    const int indexed = file ? IndexedEntries() : 0;
    // One short of the number that sets off indexing, so these entries all stay outside the index.
    const int many = purso::kIndexedTogether - 1;
    QStringList numbers;
    // Days 1 to 28 are used in turn and the sequence rises after each round, so i = 28 is day 1,
    // sequence 2. The 29th and 30th stay free for the last two entries.
    for (int i = 0; i < many; ++i)
        numbers << SaveSZ(Entry(MayNumber(i % 28 + 1, i / 28 + 1), Day(2024, 5, i % 28 + 1),
                                kExpense, 10 + i, QStringLiteral("餐饮"),
                                i == 0 ? QStringLiteral("物业费") : QStringLiteral("午饭")));
    if (file) QCOMPARE(IndexedEntries(), indexed);
    QCOMPARE(Found(QStringLiteral("物业")), 1);
    QCOMPARE(Found(QStringLiteral("业")), 1);
    // The first entry says 物业费 instead, but the sample ZC240110001 has 午饭 too, so the count is
    // many again.
    QCOMPARE(Found(QStringLiteral("午饭")), many);
    // Nine characters of ZC240501001 give ZC2405010: the day and the first digit of the sequence.
    // These numbers lie past the index and must be found all the same.
    const QString prefix = numbers.front().left(9);
    QCOMPARE(
        Found(prefix),
        RawCount(QStringLiteral("select count(*) from Base_SZ where DH like '%1%'").arg(prefix)));
    // One past the index changed, one in it changed, one past it deleted.
    const auto change = [](const QString& dh, const QString& remark) {
        // Reads the entry as stored and hands back its other fields unchanged, so the edit touches
        // the remark alone.
        const TSZItem entry = purso::StoredEntry(dh);
        purso::EditSZ(dh, {entry.SZType, entry.InDate, entry.SZItem, entry.JE, remark});
    };
    change(numbers.front(), QStringLiteral("停车费"));
    change(QStringLiteral("ZC240110001"), QStringLiteral("停车场"));
    DeleteSZ(numbers.back());
    QCOMPARE(Found(QStringLiteral("物业")), 0);
    QCOMPARE(Found(QStringLiteral("停车")), 2);
    // ZC240110001 lost its "Lunch" with the new remark, which leaves "LUNCH 便当". Were the indexed
    // text still used, two would be found.
    QCOMPARE(Found(QStringLiteral("lunch")), 1);
    // Two fewer than before: the changed sample and the deleted entry.
    QCOMPARE(Found(QStringLiteral("午饭")), many - 2);
    CheckFileIndex();
    // Enough past the index: they are indexed together, and found as before.
    for (int day : {29, 30})
        SaveSZ(Entry(MayNumber(day, 1), Day(2024, 5, day), kExpense, 1, QStringLiteral("餐饮"),
                     QStringLiteral("午饭")));
    // After the deletion many - 1 entries were past the index. The two just saved bring them to
    // kIndexedTogether, so all are taken in and the index is as long as the ledger.
    if (file) QCOMPARE(IndexedEntries(), RawCount(QStringLiteral("select count(*) from Base_SZ")));
    QCOMPARE(Found(QStringLiteral("停车")), 2);
    // many - 2 were left and two were added, so the count is many again, this time answered from
    // the index.
    QCOMPARE(Found(QStringLiteral("午饭")), many);
    QCOMPARE(Found(QStringLiteral("饭")), many);
    CheckFileIndex();
}

// The ledger copied into a file (from the server, or from a file) is found by
// its text there as here.
void TestStoreSearch::indexComesWithACopyBetweenEngines() {
    LedgerFixture fixture;
    PostSamples();
    const int here = Found(QStringLiteral("电费"));
    QVERIFY(here > 0);
    QTemporaryDir out;
    const QString outDir = out.path() + u'/';
    CopyLedgerToNewFolder(DM->ADOConnection1, outDir, LedgerFixture::DefaultSettings());
    // From here on the program's connection is the copy, so the searches and counts below read the
    // new file and no longer the fixture's ledger.
    OpenConnection(outDir);
    QVERIFY(!DM->ADOConnection1.Server());
    QCOMPARE(Found(QStringLiteral("电费")), here);
    QCOMPARE(Found(QStringLiteral("lunch")), 2);
    // The copy comes with all its entries indexed, however few they are: none waits for others to
    // be indexed together.
    QCOMPARE(RawCount(QStringLiteral("select count(*) from Base_SZText")),
             int(std::size(kSamples)));
    CheckFileIndex();
}

void TestStoreSearch::indexComesBackWithARestore() {
    LedgerFixture fixture;
    PostSamples();
    SetServerBackupFolder(fixture.BackupFolder());
    const QString backup = BackupLedger();
    // Emptying the ledger after the backup and finding nothing shows that the matches counted
    // afterwards were brought back by the restore.
    ClearSZ();
    QCOMPARE(Found(QStringLiteral("电费")), 0);
    RestoreBackup(backup);
    QCOMPARE(
        Found(QStringLiteral("电费")),
        int(RawNumbers(QStringLiteral("Remark like '%电费%' or SZItem like '%电费%'")).size()));
    CheckFileIndex();
}

// A ledger of version 3 holding many entries is migrated when opened and its
// entries are found by their text at once.
void TestStoreSearch::versionThreeLedgerGetsItsIndex() {
    if (LedgerFixture::OnServer()) {
        LedgerFixture fixture;
        PostSamples();
        // Takes the server's ledger back to the third version with the samples still in it;
        // opening it again below has to migrate it.
        fixture.Exec(SchemaAsOfSql(3, true));
        OpenConnection(fixture.ProgramDir());
        QCOMPARE(fixture.Scalar(QStringLiteral("select Version from Purso_Meta")).toInt(),
                 kLedgerUserVersion);
        // Both indexes must be there after the migration: the one for texts and the one for
        // amounts.
        QCOMPARE(fixture
                     .Scalar(QStringLiteral("select count(*) from pg_indexes where indexname "
                                            "in ('base_sz_text', 'base_sz_amount')"))
                     .toInt(),
                 2);
        // Four remarks contain 电费, and ZC240302001 has it only in its item 水电费.
        QCOMPARE(Found(QStringLiteral("电费")), 5);
        return;
    }
    LedgerFixture fixture(false);
    constexpr int kEntries = 100000;
    fixture.Exec(SchemaAsOfSql(3) +
                 QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM n "
                                "WHERE i<") +
                 QString::number(kEntries - 1) +
                 QStringLiteral(") INSERT INTO Base_SZ SELECT printf('ZC%09d', i), 'A', "
                                "date('2024-01-01', '+' || (i % 365) || ' days'), '支出', "
                                "CASE i % 3 WHEN 0 THEN '水电费' ELSE '餐饮' END, i % 97 + 0.5, "
                                "CASE i % 4 WHEN 0 THEN '交电费' WHEN 1 THEN 'Lunch ' || i "
                                "ELSE '' END FROM n"));
    // Makes sure that the old ledger really has no text index, so what is found later comes from
    // the migration.
    QCOMPARE(fixture
                 .Scalar(QStringLiteral("select count(*) from sqlite_master where name = "
                                        "'Base_SZText'"))
                 .toInt(),
             0);
    OpenConnection(fixture.ProgramDir());
    QCOMPARE(fixture.Scalar(QStringLiteral("PRAGMA user_version")).toInt(), kLedgerUserVersion);
    CheckFileIndex();
    // Texts of one, two and three characters and one with a blank and a digit, which is found only
    // where both words stand together. 电 is in 33334 items and 25000 remarks, 8334 of them in the
    // same entry, so 50000 entries match.
    for (const QString& text : {QStringLiteral("电"), QStringLiteral("电费"),
                                QStringLiteral("交电费"), QStringLiteral("lunch 9")})
        QCOMPARE(Found(text),
                 RawCount(QStringLiteral("select count(*) from Base_SZ where lower(Remark) like "
                                         "'%%1%' or SZItem like '%%1%'")
                              .arg(text)));
}

QTEST_MAIN(TestStoreSearch)
#include "test_store_search.moc"
