// Recurring entries in the store: templates kept as given, due days listed
// until they are posted or skipped, a posting all or nothing and never twice,
// the item settings' renames and deletions carried to the templates.
#include "app/connect.h"
#include "common/core/errors.h"
#include "store/entry_rules.h"
#include "store/item_changes.h"
#include "store/ledger.h"
#include "store/recurring.h"
#include "store/schema.h"
#include "tests/fixtures/ledger_fixture.h"
#include "tests/fixtures/ledger_tables.h"
#include "tests/fixtures/recurring_templates.h"

#include <QtTest>

using purso::DueOccurrence;
using purso::RecurringTemplate;

namespace {

// The tests' today, a Tuesday. The expected counts rest on it: the month ends 2025-12-31,
// 2026-01-31 and 2026-02-28 lie before it and 2026-03-31 after it, so moving it means working out
// the due days again.
const QDate kToday(2026, 3, 10);

// Day 31 stands for a month's end: in a shorter month the entry falls on the last day. With the
// default first date the rent is due on 2025-12-31, 2026-01-31 and 2026-02-28 up to kToday. The
// amount has an exact binary value, so sums of it carry no rounding error.
RecurringTemplate Rent(QDate first = QDate(2025, 12, 1), int day = 31) {
    RecurringTemplate rent =
        RecurringOf(kExpense, QStringLiteral("居住"), 3200.5, ScheduleKind::Monthly, day, first);
    rent.Remark = QStringLiteral("房租");
    return rent;
}

// Day 5 is Friday. The first date need not be one: from 2026-01-01, a Thursday, the first due day
// is 2026-01-02.
RecurringTemplate WeeklySalary(QDate first) {
    return RecurringOf(kIncome, QStringLiteral("工资"), 250.25, ScheduleKind::Weekly, 5, first);
}

// One text for each due day, such as "2025-11-30 居住", keeps the list's order, so a single
// comparison covers date, item and order together.
QStringList DueDays(const QList<DueOccurrence>& due) {
    QStringList days;
    for (const DueOccurrence& occurrence : due)
        days << occurrence.Due.toString(Qt::ISODate) + u' ' + occurrence.Item;
    return days;
}

qlonglong Count(LedgerFixture& ledger, const QString& sql) {
    return ledger.Scalar(sql).toLongLong();
}

// The entries' count, sum and last voucher number, as one text.
QString EntriesText(LedgerFixture& ledger) {
    // Without entries sum() is null, and joining null with || makes the whole text null, so this
    // tells two states apart only once something has been posted.
    return ledger.Scalar(QStringLiteral("select count(*)||' '||sum(JE)||' '||max(DH) from Base_SZ"))
        .toString();
}

// Exactly one row must match: a second row with the same number, day and item fails the check just
// as a missing one does.
bool HasEntry(LedgerFixture& ledger, const QString& dh, const QString& day, const QString& item) {
    return Count(ledger, QStringLiteral("select count(*) from Base_SZ where DH='%1' and "
                                        "InDate='%2' and SZItem='%3'")
                             .arg(dh, day, item)) == 1;
}

} // namespace

// Makes the type known to Qt's meta-type system, through which addColumn and QFETCH pass it. The
// macro specializes a global template and so has to stand outside any namespace.
Q_DECLARE_METATYPE(RecurringTemplate)

class TestStoreRecurring : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs the private slots in this order and pairs a slot with the one of the same name
    // ending in _data. Each test builds a ledger of its own, so none relies on what an earlier one
    // left.
    void templatesKeepWhatTheyWereGiven();
    void templatesAreCheckedAsEntries_data();
    void templatesAreCheckedAsEntries();
    void catchUpAfterAHundredDaysListsEveryMissedDay();
    void postingTwiceLeavesTheSecondAlone();
    void postingIsAllOrNothing();
    void skippedDaysAreNoLongerDue();
    void pauseAndResume();
    void itemRenameAndDeleteCarryTheTemplates();
    void thirdVersionLedgerIsMigrated();
};

void TestStoreRecurring::templatesKeepWhatTheyWereGiven() {
    LedgerFixture ledger;
    RecurringTemplate rent = Rent();
    rent.When.Last = QDate(2026, 12, 31);
    // Three months after December comes March, and 2026-03-31 is later than kToday. So 2025-12-31
    // is the one rent day due when the occurrences are posted below.
    rent.When.Interval = 3;
    rent.Id = purso::AddRecurring(rent);
    const RecurringTemplate salary = WeeklySalary(QDate(2026, 1, 1));
    const qint64 salaryId = purso::AddRecurring(salary);
    QCOMPARE(salaryId, rent.Id + 1);

    // The templates come back in the order they were added, which lets the checks below address
    // them by position.
    const QList<RecurringTemplate> stored = purso::RecurringTemplates();
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored[0].Id, rent.Id);
    QCOMPARE(stored[0].Type, rent.Type);
    QCOMPARE(stored[0].Item, rent.Item);
    QCOMPARE(stored[0].Amount, rent.Amount);
    QCOMPARE(stored[0].Remark, rent.Remark);
    // The schedule's text covers kind, interval, day and end date at once. The first date does not
    // appear in it and is compared by itself.
    QCOMPARE(purso::ScheduleText(stored[0].When),
             QStringLiteral("每 3 个月的 31 日，至 2026-12-31"));
    QCOMPARE(stored[0].When.First, rent.When.First);
    QVERIFY(!stored[1].When.Last.isValid()); // no end stays no end
    QCOMPARE(purso::ScheduleText(stored[1].When), QStringLiteral("每周 星期五"));

    // A stored copy is changed, not a new template, because it carries the Id that tells
    // UpdateRecurring which row to write.
    RecurringTemplate changed = stored[1];
    changed.Amount = 300;
    changed.When.Kind = ScheduleKind::Yearly;
    changed.When.Month = 2;
    changed.When.Day = 29;
    purso::UpdateRecurring(changed);
    QCOMPARE(purso::ScheduleText(purso::RecurringTemplates()[1].When),
             QStringLiteral("每年 2 月 29 日"));
    QCOMPARE(purso::RecurringTemplates()[1].Amount, 300.0);

    // Posting comes before the deletion so that the rent has an occurrence record and an entry.
    // Otherwise the two counts below would not show that the record goes with the template while
    // the entry stays.
    purso::PostOccurrences(purso::DueOccurrences(kToday));
    purso::DeleteRecurring(rent.Id);
    QCOMPARE(purso::RecurringTemplates().size(), 1);
    QCOMPARE(Count(ledger, QStringLiteral("select count(*) from Base_Occurrence where "
                                          "RecurringId=%1")
                               .arg(rent.Id)),
             0);
    QCOMPARE(Count(ledger, QStringLiteral("select count(*) from Base_SZ where SZItem='居住'")),
             1); // the entry of 2025-12-31 stays
}

void TestStoreRecurring::templatesAreCheckedAsEntries_data() {
    QTest::addColumn<RecurringTemplate>("recurring");
    QTest::addColumn<QString>("message");
    // Each row starts again from a valid rent and spoils one field, so the expected message can
    // come from that field's check alone.
    RecurringTemplate t = Rent();
    t.Type = QStringLiteral("转账");
    QTest::newRow("type") << t << QStringLiteral("收支类型只能是“收入”或“支出”，不能是“转账”");
    t = Rent();
    t.Item.clear();
    // The text is taken from the entry rules themselves, so a template and an entry without an
    // item must be refused in the same words.
    QTest::newRow("item") << t << purso::ExpenseEntryTexts().itemMessage;
    t = Rent();
    t.Amount = 1e13;
    QTest::newRow("amount") << t << QStringLiteral("金额超出范围!");
    t = Rent();
    // The rent starts on 2025-12-01, so this end date lies eleven months before the start.
    t.When.Last = QDate(2025, 1, 1);
    QTest::newRow("last before first") << t << QStringLiteral("结束日期不能早于开始日期");
    t = Rent();
    t.When.First = QDate();
    QTest::newRow("no first date") << t << QStringLiteral("请填写开始日期");
}

void TestStoreRecurring::templatesAreCheckedAsEntries() {
    QFETCH(RecurringTemplate, recurring);
    QFETCH(QString, message);
    LedgerFixture ledger;
    // QFAIL marks the failure and returns from the test. It is reached only when AddRecurring
    // accepts the template; the refusal expected here jumps past it to the catch.
    try {
        purso::AddRecurring(recurring);
        QFAIL("the template was stored");
    } catch (const EConvertError& error) {
        QCOMPARE(error.Message(), message);
    }
    // A refusal has to come before anything is written: no part of the template may be left in the
    // ledger.
    QVERIFY(purso::RecurringTemplates().isEmpty());
}

// Away from 2025-11-30 to 2026-03-10 (100 days): every month's last day of
// the rent and every Friday's salary is due, oldest first, each posted on its
// own day under that day's number, the balance moved by all of them.
void TestStoreRecurring::catchUpAfterAHundredDaysListsEveryMissedDay() {
    LedgerFixture ledger;
    SetYE(10000);
    const QDate away = kToday.addDays(-100);
    QCOMPARE(away, QDate(2025, 11, 30));
    // The first date may itself be a due day: day 31 falls on the 30th in November, so 2025-11-30
    // is already listed.
    purso::AddRecurring(Rent(away));
    purso::AddRecurring(WeeklySalary(away));
    // Takes the first number of 2026-01-31 before the rent is posted for that day, and moves the
    // balance from 10000 to 9990.
    SaveSZ(Entry(QStringLiteral("ZC260131001"), Day(2026, 1, 31), kExpense, 10,
                 QStringLiteral("餐饮")));

    const QList<DueOccurrence> due = purso::DueOccurrences(kToday);
    // Four month ends, 11-30, 12-31, 01-31 and 02-28, and fourteen Fridays from 2025-12-05 to
    // 2026-03-06: four in December, five in January, four in February, one in March.
    QCOMPARE(due.size(), 4 + 14);
    QCOMPARE(DueDays(due).first(), QStringLiteral("2025-11-30 居住"));
    QVERIFY(DueDays(due).contains(QStringLiteral("2026-02-28 居住")));
    QVERIFY(DueDays(due).contains(QStringLiteral("2026-01-02 工资")));
    QCOMPARE(DueDays(due).last(), QStringLiteral("2026-03-06 工资"));
    // Compared with a strict less-than, as std::is_sorted requires, so two occurrences on one day
    // may stand in either order.
    QVERIFY(std::is_sorted(due.begin(), due.end(),
                           [](const auto& a, const auto& b) { return a.Due < b.Due; }));

    const purso::PostingOutcome outcome = purso::PostOccurrences(due);
    QCOMPARE(outcome.Posted.size(), due.size());
    QCOMPARE(outcome.AlreadyRecorded, 0);
    // Posted keeps the order of the due list: after the rent of 11-30 comes the first Friday. Its
    // number is made from the due day, 251205, and not from the day of posting.
    QCOMPARE(outcome.Posted[1].Occurrence.Due, QDate(2025, 12, 5));
    QCOMPARE(outcome.Posted[1].DH, QStringLiteral("SR251205001"));
    // The day already had an entry: the rent takes the day's next number.
    QVERIFY(HasEntry(ledger, QStringLiteral("ZC260131002"), QStringLiteral("2026-01-31"),
                     QStringLiteral("居住")));
    // 10000 - 10 - 12802 + 3503.5 = 691.5: the earlier entry, four rents and fourteen salaries.
    QCOMPARE(GetYE(), 10000 - 10 - 4 * 3200.5 + 14 * 250.25);
    QCOMPARE(Count(ledger, QStringLiteral("select count(*) from Base_Occurrence where "
                                          "State='posted' and DH<>''")),
             18);
    QVERIFY(purso::DueOccurrences(kToday).isEmpty());
    // Going on to the end of March adds the rent of the 31st and the Fridays 13, 20 and 27; the
    // eighteen recorded days do not come back.
    QCOMPARE(purso::DueOccurrences(QDate(2026, 3, 31)).size(), 1 + 3);
}

void TestStoreRecurring::postingTwiceLeavesTheSecondAlone() {
    LedgerFixture ledger;
    purso::AddRecurring(Rent());
    const QList<DueOccurrence> due = purso::DueOccurrences(kToday);
    QCOMPARE(due.size(), 3); // 12-31, 01-31, 02-28
    purso::PostOccurrences(due);
    const QString entries = EntriesText(ledger);
    const double balance = GetYE();
    // The same list is handed in again although it is out of date by now. What decides is the
    // record kept for each day in the ledger, not the caller's list.
    const purso::PostingOutcome again = purso::PostOccurrences(due);
    QVERIFY(again.Posted.isEmpty());
    QCOMPARE(again.AlreadyRecorded, 3);
    // A posted day cannot be turned into a skipped one either: zero days are newly marked.
    QCOMPARE(purso::SkipOccurrences(due), 0);
    QCOMPARE(EntriesText(ledger), entries);
    QCOMPARE(GetYE(), balance);
}

// A day without voucher numbers left refuses the whole posting: the days
// before it stay unposted too.
void TestStoreRecurring::postingIsAllOrNothing() {
    LedgerFixture ledger;
    SetYE(100);
    purso::AddRecurring(Rent());
    // Number 999 is the last that three digits allow, so no number is left for the rent of
    // 2026-02-28. The days 12-31 and 01-31 come earlier in the list and could have been posted.
    SaveSZ(Entry(QStringLiteral("ZC260228999"), Day(2026, 2, 28), kExpense, 1,
                 QStringLiteral("餐饮")));
    const QList<DueOccurrence> due = purso::DueOccurrences(kToday);
    try {
        purso::PostOccurrences(due);
        QFAIL("posted onto a day without numbers");
    } catch (const EDatabaseError& error) {
        QVERIFY2(error.Message().contains(QStringLiteral("2026-02-28 的支出单号不够")),
                 qPrintable(error.Message()));
        QVERIFY(error.Message().contains(QStringLiteral("没有记账任何记录")));
    }
    // The one entry is the one saved above. The balance of 99 is 100 less its amount of 1, so
    // neither the earlier rents nor their share of the balance was kept.
    QCOMPARE(Count(ledger, QStringLiteral("select count(*) from Base_SZ")), 1);
    QCOMPARE(Count(ledger, QStringLiteral("select count(*) from Base_Occurrence")), 0);
    QCOMPARE(GetYE(), 99.0);
    QCOMPARE(purso::DueOccurrences(kToday).size(), 3);
}

void TestStoreRecurring::skippedDaysAreNoLongerDue() {
    LedgerFixture ledger;
    purso::AddRecurring(Rent());
    const QList<DueOccurrence> due = purso::DueOccurrences(kToday);
    // The first two are the oldest, 2025-12-31 and 2026-01-31. Skipping records them as settled
    // without making an entry.
    QCOMPARE(purso::SkipOccurrences(due.mid(0, 2)), 2);
    QCOMPARE(DueDays(purso::DueOccurrences(kToday)),
             QStringList{QStringLiteral("2026-02-28 居住")});
    QCOMPARE(Count(ledger, QStringLiteral("select count(*) from Base_SZ")), 0);
    QCOMPARE(Count(ledger, QStringLiteral("select count(*) from Base_Occurrence where "
                                          "State='skipped'")),
             2);
}

// A paused template has no due days; resumed, the days it fell due while
// paused are skipped, today's and later ones are due again.
void TestStoreRecurring::pauseAndResume() {
    LedgerFixture ledger;
    // Day 10 from 2025-12-01 gives 12-10, 01-10, 02-10 and 03-10. The last is kToday itself, which
    // puts the boundary between skipped and due days to the test.
    const qint64 id = purso::AddRecurring(Rent(QDate(2025, 12, 1), 10));
    purso::SetRecurringPaused(id, true, kToday);
    QVERIFY(purso::RecurringTemplates()[0].Paused);
    QVERIFY(purso::DueOccurrences(kToday).isEmpty());
    // Resuming writes a skipped record for the three days before today. Without these records the
    // listing would bring the whole pause back as due.
    purso::SetRecurringPaused(id, false, kToday);
    QVERIFY(!purso::RecurringTemplates()[0].Paused);
    QCOMPARE(DueDays(purso::DueOccurrences(kToday)),
             QStringList{QStringLiteral("2026-03-10 居住")});
    QCOMPARE(Count(ledger, QStringLiteral("select count(*) from Base_Occurrence where "
                                          "State='skipped'")),
             3);
    try {
        // The ledger holds a single template, so id + 7 belongs to none. The call must refuse with
        // that number in its message and not pass in silence.
        purso::SetRecurringPaused(id + 7, true, kToday);
        QFAIL("paused a template that is not there");
    } catch (const EConvertError& error) {
        QCOMPARE(error.Message(), QStringLiteral("没有编号为 %1 的定期收支").arg(id + 7));
    }
}

void TestStoreRecurring::itemRenameAndDeleteCarryTheTemplates() {
    LedgerFixture ledger;
    purso::AddRecurring(Rent());
    purso::AddRecurring(Rent(QDate(2026, 1, 1), 15));
    purso::AddRecurring(WeeklySalary(QDate(2026, 1, 1)));
    // Dependents are counted by item and type together: the same name as an income item has none,
    // and an item without templates gives an empty text, not a count of zero.
    QCOMPARE(purso::RecurringDependingOn(QStringLiteral("居住"), kExpense),
             QStringLiteral("定期收支 2 笔"));
    QCOMPARE(purso::RecurringDependingOn(QStringLiteral("居住"), kIncome), QString());
    QCOMPARE(purso::RecurringDependingOn(QStringLiteral("餐饮"), kExpense), QString());

    purso::RenameItemWithDependents(QStringLiteral("居住"), kExpense, QStringLiteral("房租"),
                                    kExpense);
    QCOMPARE(purso::RecurringTemplates()[1].Item, QStringLiteral("房租"));
    QCOMPARE(purso::RecurringDependingOn(QStringLiteral("房租"), kExpense),
             QStringLiteral("定期收支 2 笔"));

    // The oldest due day is the rent of 2025-12-31. Posting it gives one template a record and an
    // entry before its item is deleted.
    purso::PostOccurrences(purso::DueOccurrences(kToday).mid(0, 1));
    // Both rent templates go and the posted one's occurrence record with them; the entry already
    // made stays in the ledger.
    purso::DeleteItemWithDependents(QStringLiteral("房租"), kExpense);
    QCOMPARE(purso::RecurringTemplates().size(), 1);
    QCOMPARE(purso::RecurringTemplates()[0].Item, QStringLiteral("工资"));
    QCOMPARE(Count(ledger, QStringLiteral("select count(*) from Base_Occurrence")), 0);
    QCOMPARE(Count(ledger, QStringLiteral("select count(*) from Base_SZ")), 1);
}

// A ledger of the third version, with entries and a rule of its own, gets
// the recurring tables, keeps what it had, and posts its first template.
void TestStoreRecurring::thirdVersionLedgerIsMigrated() {
    if (LedgerFixture::OnServer())
        QSKIP("a server ledger is delivered at the newest version; the file's steps are tested");
    LedgerFixture ledger(false);
    // Written as plain SQL, because the program's own calls expect the newest tables. The balance
    // is kept apart from the entries and so is set to 5000 by hand to agree with the one income.
    ledger.Exec(SchemaAsOfSql(3) +
                QStringLiteral("INSERT INTO Base_SZ VALUES('SR260105001','A','2026-01-05','收入',"
                               "'工资',5000,'一月');"
                               "UPDATE Base_ZT SET JE=5000;"
                               "INSERT INTO Base_Rule(Origin,Field,MatchKind,Pattern,SZType,SZItem,"
                               "Ord,Enabled) VALUES('family','counterparty','contains','房东',"
                               "'支出','居住',1,'1');"));
    // Opening is what brings the ledger up to date, so the checks must follow it.
    OpenConnection(ledger.ProgramDir());
    // The cast gives both sides one type, which QCOMPARE asks for.
    QCOMPARE(Count(ledger, QStringLiteral("PRAGMA user_version")), qlonglong(kLedgerUserVersion));
    QCOMPARE(Count(ledger, QStringLiteral("select count(*) from Base_SZ where DH='SR260105001' "
                                          "and JE=5000 and Remark='一月'")),
             1);
    QCOMPARE(Count(ledger, QStringLiteral("select count(*) from Base_Rule where Pattern='房东'")),
             1);
    QCOMPARE(GetYE(), 5000.0);
    QVERIFY(purso::RecurringTemplates().isEmpty());
    // Starting on 2026-02-01, the rent is due once up to kToday, on 2026-02-28, and leaves 5000 -
    // 3200.5 = 1799.5.
    purso::AddRecurring(Rent(QDate(2026, 2, 1)));
    QCOMPARE(purso::PostOccurrences(purso::DueOccurrences(kToday)).Posted.size(), 1);
    QCOMPARE(GetYE(), 5000 - 3200.5);
}

QTEST_MAIN(TestStoreRecurring)
#include "test_store_recurring.moc"
