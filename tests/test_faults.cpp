// A full disk at any write or sync of an action: the action ends in the
// default error box, nothing is half-done, and the ledger stays intact and
// usable. Every k from the first operation of the action to its last is tried.
// A restore is one of the actions: a full disk while it copies a backup in
// leaves the ledger as it was.
#include "platform/db/sqlite_handle.h"
#include "platform/widgets/guard.h"
#include "store/backup.h"
#include "store/budgets.h"
#include "store/item_changes.h"
#include "store/ledger.h"
#include "store/restore.h"
#include "tests/fixtures/faulty_vfs.h"
#include "tests/fixtures/ledger_fixture.h"
#include "tests/fixtures/recurring_templates.h"
#include "tests/fixtures/scripted_dialogs.h"
#include "tests/fixtures/store_entries.h"
#include "tests/fixtures/sysinit_actions.h"
#include "tests/fixtures/window_driver.h"
#include "ui/FMain.h"

#include <QDir>
#include <QtTest>

namespace {

// A new value needs a case in Run and a row in diskFullAtEveryStep_data, and a branch in Prepare
// if its action needs more than the common ledger.
enum class Action {
    Save,
    Delete,
    CatalogueChange,
    ItemRename,
    ItemDeletion,
    SetBalance,
    ClearHistory,
    Restore
};

// Set again by each Prepare(Action::Restore), so a restore uses a backup of the ledger it runs
// against.
QString preparedBackup; // what the restore puts back: the state after the first entry

// Builds the starting ledger before faults are counted or armed. It must do the same on every
// call: the count taken by MeasureAction holds only for rounds that start from an equal ledger.
void Prepare(Action action) {
    SetYE(500);
    SaveSZ(Entry(QStringLiteral("SR080315001"), Day(2008, 3, 15), kIncome, 100));
    // Taken between the two saves, so the backup lacks ZC080315001 and the states before and after
    // a restore differ in Snapshot.
    if (action == Action::Restore) preparedBackup = BackupLedger();
    SaveSZ(Entry(QStringLiteral("ZC080315001"), Day(2008, 3, 15), kExpense, 30.5));
    AddSZItem(QStringLiteral("工资"), kIncome);
    // Renaming and deleting must carry a budget and a recurring template along, so the item gets
    // one of each; without them only the catalogue could show a half-done change.
    if (action == Action::ItemRename || action == Action::ItemDeletion) {
        AddSZItem(QStringLiteral("居住"), kExpense);
        purso::SetBudget(QStringLiteral("居住"), QString(), 3000);
        purso::AddRecurring(RecurringOf(kExpense, QStringLiteral("居住"), 2500,
                                        ScheduleKind::Monthly, 1, QDate(2008, 1, 1)));
    }
}

// Performs the action on the ledger left by Prepare, once to count its operations and once more
// for each k. RunGuarded turns an exception into an error box, so a failing store call still
// returns normally from here.
void Run(WindowDriver& window, Action action) {
    switch (action) {
    case Action::Save:
        RunGuarded(
            [] { SaveSZ(Entry(QStringLiteral("SR080316001"), Day(2008, 3, 16), kIncome, 7)); });
        return;
    case Action::Delete:
        RunGuarded([] { DeleteSZ(QStringLiteral("SR080315001")); });
        return;
    case Action::Restore:
        RunGuarded([] { RestoreBackup(preparedBackup); });
        return;
    case Action::CatalogueChange:
        RunGuarded(
            [] { UpdateSZItem(QStringLiteral("工资"), kIncome, QStringLiteral("薪水"), kIncome); });
        return;
    case Action::ItemRename:
        RunGuarded([] {
            purso::RenameItemWithDependents(QStringLiteral("居住"), kExpense,
                                            QStringLiteral("房租"), kExpense);
        });
        return;
    case Action::ItemDeletion:
        RunGuarded([] { purso::DeleteItemWithDependents(QStringLiteral("居住"), kExpense); });
        return;
    case Action::SetBalance:
    case Action::ClearHistory: {
        window.OpenWindow();
        if (action == Action::SetBalance)
            SetBalanceThroughWindow(*window.form, QStringLiteral("77"));
        else
            ClearHistoryThroughWindow(*window.form);
        // Destroyed here and not with the WindowDriver, so opening, using and closing the window
        // all fall inside the span that is counted and faulted.
        window.form.reset();
        return;
    }
    }
}

// Gives the first column of each row as text. The loop ends at the first result other than
// SQLITE_ROW, so callers compare the list with the one they expect.
QStringList Column(sqlite3* db, const QString& sql) {
    QStringList values;
    SqliteStatement statement = PrepareStatement(db, sql);
    while (sqlite3_step(statement.get()) == SQLITE_ROW)
        values << ColumnText(statement.get(), 0);
    return values;
}

// Everything the actions change, read through the program's own connection,
// whose first read rolls back whatever a failed commit left behind.
QString Snapshot() {
    sqlite3* db = DM->ADOConnection1.Handle();
    // Commas join rows and bars join tables: after Prepare(Action::Save) the string begins with
    // SR080315001,ZC080315001 and a bar. An action that changes a column not read here needs that
    // column added, or a half-done change would go unnoticed.
    return QStringList{
        Column(db, QStringLiteral("select DH from Base_SZ order by DH")).join(u','),
        Column(db, QStringLiteral("select JE from Base_ZT")).join(u','),
        Column(db, QStringLiteral("select Item from Base_SZItem order by autoid")).join(u','),
        Column(db, QStringLiteral("select SZItem from Base_Budget order by SZItem")).join(u','),
        Column(db, QStringLiteral("select SZItem from Base_Recurring order by SZItem")).join(u',')}
        .join(u'|');
}

// Every backup that carries a backup's name passed its check; no partial copy stays.
QString BackupProblems(const LedgerFixture& ledger) {
    QString problems;
    const QDir folder(ledger.BackupFolder());
    // Hidden files are listed too, so a partial copy with a dotted name is also reported.
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
        if (!name.startsWith(QStringLiteral("db-"))) {
            problems += QStringLiteral(" left behind: ") + name;
            continue;
        }
        SqliteDatabase db = OpenSqliteFile(folder.filePath(name), SQLITE_OPEN_READONLY);
        // SQLite answers with the single row ok when it finds nothing wrong, otherwise with rows
        // that describe the damage.
        const QStringList check = Column(db.get(), QStringLiteral("PRAGMA integrity_check"));
        if (check != QStringList{QStringLiteral("ok")})
            problems += QStringLiteral(" damaged: ") + name;
    }
    return problems;
}

// The result of an undisturbed run: the state the action must end in, and the number of operations
// of one kind, which is the upper bound for k.
struct Measured {
    QString after;
    int operations = 0;
};

Measured MeasureAction(Action action, FaultOp op) {
    WindowDriver window;
    Prepare(action);
    // Counting starts after Prepare, so operation 1 is the first one of the action itself.
    FaultyVfs::Count();
    Run(window, action);
    // Braced initialisers run left to right, so the snapshot comes before the count is read. It
    // must do no counted operation itself, because in the fault loop it runs after Disarm.
    Measured measured{Snapshot(), FaultyVfs::Seen(op)};
    FaultyVfs::Disarm();
    return measured;
}

int faultsInjected = 0;

} // namespace

class TestFaults : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void diskFullAtEveryStep_data();
    void diskFullAtEveryStep();
    void cleanupTestCase();
};

void TestFaults::initTestCase() {
    // Has to come before the first ledger is opened, since a SQLite connection keeps the VFS it
    // was opened with.
    FaultyVfs::Install();
}

void TestFaults::diskFullAtEveryStep_data() {
    QTest::addColumn<Action>("action");
    QTest::addColumn<FaultOp>("op");
    QTest::addColumn<bool>("sticky");
    const QList<QPair<const char*, Action>> actions = {
        {"save", Action::Save},
        {"deletion", Action::Delete},
        {"catalogue change", Action::CatalogueChange},
        {"item renamed with its budget and template", Action::ItemRename},
        {"item deleted with its budget and template", Action::ItemDeletion},
        {"setting the balance", Action::SetBalance},
        {"clearing the history", Action::ClearHistory},
        {"restoring a backup", Action::Restore}};
    // Eight actions, two operations and two kinds of fault make 32 rows, such as "save, write
    // once". With sticky set the disk stays full, so the clean-up after the first failure has no
    // room either.
    for (const auto& [name, action] : actions)
        for (const FaultOp op : {FaultOp::Write, FaultOp::Sync})
            for (const bool sticky : {false, true})
                QTest::addRow("%s, %s %s", name, op == FaultOp::Write ? "write" : "sync",
                              sticky ? "and all after" : "once")
                    << action << op << sticky;
}

void TestFaults::diskFullAtEveryStep() {
    QFETCH(Action, action);
    QFETCH(FaultOp, op);
    QFETCH(bool, sticky);
    const Measured measured = MeasureAction(action, op);
    // With a count of zero the loop below would not run and the row would pass without testing
    // anything.
    QVERIFY2(measured.operations > 0, "the action did no such operation");

    for (int k = 1; k <= measured.operations; ++k) {
        const QString where =
            QStringLiteral("fault at operation %1 of %2").arg(k).arg(measured.operations);
        // Each k gets a new window and ledger, so operation k meets the same state as in the
        // measured run.
        WindowDriver window;
        LedgerFixture& ledger = window.ledger;
        const ScriptedDialogs& dialogs = window.dialogs;
        Prepare(action);
        const QString before = Snapshot();
        FaultyVfs::FailAt(op, k, sticky);
        Run(window, action);
        // Disarmed before the checks, which read the ledger and save to it and must not meet the
        // fault themselves.
        FaultyVfs::Disarm();
        QVERIFY2(FaultyVfs::Fired(), qPrintable(where + QStringLiteral(": never reached")));
        ++faultsInjected;

        QList<ScriptedDialogs::Shown> errors;
        for (const auto& box : dialogs.shown)
            if (box.kind == ScriptedDialogs::Kind::Error) errors << box;
        const QString state = Snapshot();
        if (errors.isEmpty()) {
            // SQLite may ride out a failed sync of a journal it deletes anyway;
            // then the action must have run whole.
            QVERIFY2(state == measured.after,
                     qPrintable(where + QStringLiteral(": no error, yet ") + state));
        } else {
            // A fault that repeats must still be reported to the user only once.
            QCOMPARE(errors.size(), 1);
            QVERIFY2(errors.first().text.contains(QStringLiteral("disk is full")),
                     qPrintable(where + QStringLiteral(": ") + errors.first().text));
            QVERIFY2(state == before, qPrintable(where + QStringLiteral(": half-done: ") + state));
        }
        // Snapshot compares rows; this looks at the structure of the database file, which can be
        // damaged while those rows still read well.
        const QStringList integrity =
            Column(DM->ADOConnection1.Handle(), QStringLiteral("PRAGMA integrity_check"));
        QVERIFY2(integrity == QStringList{QStringLiteral("ok")},
                 qPrintable(where + integrity.join(u' ')));
        const QString backups = BackupProblems(ledger);
        QVERIFY2(backups.isEmpty(), qPrintable(where + backups));
        // Usable: the next save goes through and moves the balance.
        const double balance = GetYE();
        // This number is used by neither Prepare nor Run, so the save cannot clash with an entry
        // already there.
        SaveSZ(Entry(QStringLiteral("ZC080317001"), Day(2008, 3, 17), kExpense, 2));
        QCOMPARE(GetYE(), balance - 2);
    }
}

void TestFaults::cleanupTestCase() {
    qInfo("%d disk-full faults injected", faultsInjected);
}

QTEST_MAIN(TestFaults)
#include "test_faults.moc"
