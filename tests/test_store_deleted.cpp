// Deleted entries kept for 90 days and put back: under their number, or the
// day's next when it was taken meanwhile; the balance as it was.
#include "common/core/errors.h"
#include "store/deleted_entries.h"
#include "store/ledger.h"
#include "tests/fixtures/ledger_fixture.h"
#include "tests/fixtures/ledger_tables.h"
#include "tests/fixtures/store_entries.h"

#include <QScopeGuard>
#include <QtTest>

namespace {

// The table name goes into the SQL as it stands, so it must be a fixed name and never outside
// text.
qlonglong Count(LedgerFixture& ledger, const QString& table) {
    return ledger.Scalar(QStringLiteral("select count(*) from %1").arg(table)).toLongLong();
}

// The clock the deletions are stamped and purged by, from the given moment.
[[nodiscard]] auto PinClock(const QDateTime& at) {
    // The moment is captured by value because the installed clock is called long after this
    // function has returned.
    SetClockForTesting([at] { return at; });
    // The returned guard has to be kept in a named variable: dropped at once, it would end the pin
    // before anything was deleted. It also ends the pin when a failed QCOMPARE leaves the case
    // early.
    return qScopeGuard([] { SetClockForTesting({}); });
}

const QDateTime kMorning(QDate(2026, 3, 1), QTime(9, 30, 5));

// Balance 500; on 15 March 2008 an income of 100 (001), one of 20 with a
// remark (002), and an expense of 7.5 (ZC 001).
struct Books {
    // A member, so it is open before the constructor's body saves through it, and closed with the
    // case.
    LedgerFixture ledger;
    Books() {
        // The balance comes first and the saves then move it: 500 + 100 + 20 - 7.5 = 612.5, the
        // figure the cases expect.
        SetYE(500);
        SaveSZ(Entry(QStringLiteral("SR080315001"), Day(2008, 3, 15), kIncome, 100));
        // The quote and the line break in the remark have to survive being stored, kept as a
        // deletion and put back.
        SaveSZ(Entry(QStringLiteral("SR080315002"), Day(2008, 3, 15), kIncome, 20,
                     QStringLiteral("奖金"), QStringLiteral("年终'奖\r\n第二行")));
        SaveSZ(Entry(QStringLiteral("ZC080315001"), Day(2008, 3, 15), kExpense, 7.5,
                     QStringLiteral("伙食")));
    }
};

} // namespace

// Every case builds its own Books, so none depends on another. Deleting takes an entry out of
// Base_SZ and keeps a copy in Base_Deleted; the restoring calls find that copy by its Id, by
// number or by how recent it is, and put the entry back. Neither step touches the balance. The
// clock matters to both, since it stamps the deletions and decides which have expired.
class TestStoreDeleted : public QObject {
    Q_OBJECT

private slots:
    void deleteThenRestoreGivesTheSameLedger();
    void deletionsAreListedNewestFirst();
    void takenNumberGivesTheDaysNext();
    void lastDeletionsAreUndoneTogether();
    void latestDeletionOfANumberIsRestored();
    void deletionsAreKeptNinetyDays();
    void restoredDeletionCannotBeRestoredAgain();
    void clearingTheHistoryEmptiesTheKeptDeletions();
    void unknownNumberKeepsNothing();
};

void TestStoreDeleted::deleteThenRestoreGivesTheSameLedger() {
    Books books;
    const QStringList before = DumpLedger(DM->ADOConnection1);
    DeleteSZ(QStringLiteral("SR080315002"));
    QCOMPARE(Count(books.ledger, QStringLiteral("Base_SZ")), 2);
    QCOMPARE(GetYE(), 612.5); // a deletion leaves the balance alone
    const QList<purso::DeletedEntry> kept = purso::DeletedEntries();
    QCOMPARE(kept.size(), 1);
    QCOMPARE(purso::RestoreDeleted(kept.front().Id), QStringLiteral("SR080315002"));
    QCOMPARE(GetYE(), 612.5);
    // Compares the dump of the whole ledger, so a lost field or a changed row elsewhere would show
    // too.
    QCOMPARE(DumpLedger(DM->ADOConnection1), before);
    // A restore uses up the kept copy.
    QVERIFY(purso::DeletedEntries().isEmpty());
}

void TestStoreDeleted::deletionsAreListedNewestFirst() {
    Books books;
    {
        // The block ends this pin before the next one is made.
        const auto clock = PinClock(kMorning);
        DeleteSZ(QStringLiteral("SR080315002"));
    }
    {
        const auto clock = PinClock(kMorning.addSecs(60));
        // Both go in one call and get the same stamp, so time alone cannot order them.
        QCOMPARE(
            purso::DeleteEntries({QStringLiteral("ZC080315001"), QStringLiteral("SR080315001")})
                .size(),
            2);
    }
    // The listing is pinned too, because it drops expired deletions: under the real clock the
    // result would depend on the day the test is run.
    const auto clock = PinClock(kMorning.addSecs(120));
    const QList<purso::DeletedEntry> kept = purso::DeletedEntries();
    QCOMPARE(kept.size(), 3);
    // Of two deletions with one stamp, the one made later comes first: SR080315001 was second in
    // the call.
    QCOMPARE(kept[0].Entry.DH, QStringLiteral("SR080315001"));
    QCOMPARE(kept[1].Entry.DH, QStringLiteral("ZC080315001"));
    QCOMPARE(kept[1].DeletedAt, kMorning.addSecs(60));
    const purso::DeletedEntry& oldest = kept[2];
    QCOMPARE(oldest.DeletedAt, kMorning);
    QCOMPARE(oldest.Entry.DH, QStringLiteral("SR080315002"));
    QCOMPARE(FormatYMD(oldest.Entry.InDate), QStringLiteral("2008-03-15"));
    QCOMPARE(oldest.Entry.SZType, kIncome);
    QCOMPARE(oldest.Entry.SZItem, QStringLiteral("奖金"));
    QCOMPARE(oldest.Entry.JE, 20.0);
    QCOMPARE(oldest.Entry.Remark, QStringLiteral("年终'奖\r\n第二行"));
}

void TestStoreDeleted::takenNumberGivesTheDaysNext() {
    Books books;
    DeleteSZ(QStringLiteral("SR080315002"));
    // The freed number was the day's highest: the next save takes it again.
    QCOMPARE(NewDH(QStringLiteral("SR"), Day(2008, 3, 15)), QStringLiteral("SR080315002"));
    // A different entry, of 1 instead of 20, so the amounts below tell which one holds which
    // number.
    SaveSZ(Entry(QStringLiteral("SR080315002"), Day(2008, 3, 15), kIncome, 1));
    // 002 is taken, so the restored entry gets 003 and the newcomer keeps its number.
    QCOMPARE(purso::RestoreDeleted(purso::DeletedEntries().front().Id),
             QStringLiteral("SR080315003"));
    QCOMPARE(books.ledger.Scalar(QStringLiteral("select JE from Base_SZ where DH='SR080315003'"))
                 .toDouble(),
             20.0);
    QCOMPARE(books.ledger.Scalar(QStringLiteral("select JE from Base_SZ where DH='SR080315002'"))
                 .toDouble(),
             1.0);
    // 612.5 plus the 1 just saved; restoring the 20 adds nothing.
    QCOMPARE(GetYE(), 613.5);
}

void TestStoreDeleted::lastDeletionsAreUndoneTogether() {
    Books books;
    DeleteSZ(QStringLiteral("SR080315001"));
    DeleteSZ(QStringLiteral("SR080315002"));
    DeleteSZ(QStringLiteral("ZC080315001"));
    // The last two of three, newest first. The three may well fall within one second, so the order
    // must hold for equal stamps too.
    const QStringList restored = purso::RestoreLastDeleted(2);
    QCOMPARE(restored, (QStringList{QStringLiteral("ZC080315001"), QStringLiteral("SR080315002")}));
    QCOMPARE(Count(books.ledger, QStringLiteral("Base_SZ")), 2);
    const QList<purso::DeletedEntry> kept = purso::DeletedEntries();
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept.front().Entry.DH, QStringLiteral("SR080315001"));
}

void TestStoreDeleted::latestDeletionOfANumberIsRestored() {
    Books books;
    DeleteSZ(QStringLiteral("SR080315002"));
    SaveSZ(Entry(QStringLiteral("SR080315002"), Day(2008, 3, 15), kIncome, 33));
    DeleteSZ(QStringLiteral("SR080315002"));
    // Two copies are kept under this number, of 20 and of 33; the later one, 33, goes back first.
    QCOMPARE(purso::RestoreLatestDeletedOf(QStringLiteral("SR080315002")),
             QStringLiteral("SR080315002"));
    QCOMPARE(books.ledger.Scalar(QStringLiteral("select JE from Base_SZ where DH='SR080315002'"))
                 .toDouble(),
             33.0);
    // The older copy is still kept, but its number is now in use again, so it returns as 003.
    // After that no copy is left and the next call must throw.
    QCOMPARE(purso::RestoreLatestDeletedOf(QStringLiteral("SR080315002")),
             QStringLiteral("SR080315003"));
    try {
        purso::RestoreLatestDeletedOf(QStringLiteral("SR080315002"));
        QFAIL("a number with no kept deletion was restored");
    } catch (const EDatabaseError& error) {
        QCOMPARE(error.Message(), QStringLiteral("没有单号为“SR080315002”的已删除记录。"));
    }
}

void TestStoreDeleted::deletionsAreKeptNinetyDays() {
    Books books;
    {
        const auto clock = PinClock(kMorning);
        DeleteSZ(QStringLiteral("SR080315002"));
    }
    {
        const auto clock = PinClock(kMorning.addDays(purso::kKeptDeletionDays));
        QCOMPARE(purso::DeletedEntries().size(), 1); // 90 days to the second: still kept
        DeleteSZ(QStringLiteral("ZC080315001"));
        // At exactly 90 days the deletion just made has not purged the older one.
        QCOMPARE(Count(books.ledger, QStringLiteral("Base_Deleted")), 2);
    }
    // One second more: the first deletion is now past its time, the second only a second old.
    const auto clock = PinClock(kMorning.addDays(purso::kKeptDeletionDays).addSecs(1));
    const QList<purso::DeletedEntry> listed = purso::DeletedEntries();
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed.front().Entry.DH, QStringLiteral("ZC080315001"));
    // Past its time a kept deletion is not listed, cannot be restored, and
    // the next deletion purges it.
    const qint64 expired =
        books.ledger
            .Scalar(QStringLiteral("select autoid from Base_Deleted where DH='SR080315002'"))
            .toLongLong();
    // The row is still in the table, found there by its autoid, so the refusal comes from its age
    // and not from a missing row.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, purso::RestoreDeleted(expired));
    DeleteSZ(QStringLiteral("SR080315001"));
    // The two kept before, plus this one, less the expired one. The count alone would not show
    // which was purged, so the next check names it.
    QCOMPARE(Count(books.ledger, QStringLiteral("Base_Deleted")), 2);
    QCOMPARE(books.ledger
                 .Scalar(QStringLiteral("select count(*) from Base_Deleted where DH='SR080315002'"))
                 .toLongLong(),
             0);
}

void TestStoreDeleted::restoredDeletionCannotBeRestoredAgain() {
    Books books;
    DeleteSZ(QStringLiteral("SR080315002"));
    DeleteSZ(QStringLiteral("ZC080315001"));
    const QList<purso::DeletedEntry> kept = purso::DeletedEntries();
    // The list is newest first, so this is SR080315002.
    purso::RestoreDeleted(kept[1].Id);
    // Taken after the first restore, which belongs to the expected state.
    const QStringList before = DumpLedger(DM->ADOConnection1);
    try {
        // Another window restored the first meanwhile: none of the two is restored.
        purso::RestoreDeletedEntries({kept[0].Id, kept[1].Id});
        QFAIL("a deletion was restored twice");
    } catch (const EDatabaseError& error) {
        QCOMPARE(error.Message(),
                 QStringLiteral("这条已删除的记录已恢复或已超过 90 天，无法恢复。"));
    }
    // The first Id of the pair could still be restored by itself; the unchanged dump shows that it
    // was undone with the failing one.
    QCOMPARE(DumpLedger(DM->ADOConnection1), before);
}

void TestStoreDeleted::clearingTheHistoryEmptiesTheKeptDeletions() {
    Books books;
    DeleteSZ(QStringLiteral("SR080315002"));
    ClearSZ();
    QCOMPARE(Count(books.ledger, QStringLiteral("Base_Deleted")), 0);
    QVERIFY(purso::DeletedEntries().isEmpty());
}

void TestStoreDeleted::unknownNumberKeepsNothing() {
    Books books;
    // An unknown number is no error: the returned list simply leaves it out.
    QVERIFY(purso::DeleteEntries({QStringLiteral("SR999999999")}).isEmpty());
    QCOMPARE(Count(books.ledger, QStringLiteral("Base_Deleted")), 0);
    QCOMPARE(Count(books.ledger, QStringLiteral("Base_SZ")), 3);
}

QTEST_GUILESS_MAIN(TestStoreDeleted)
#include "test_store_deleted.moc"
