// Every table the store declares travels whole: through the copy between
// engines (a migration either way), through a backup and its restore, and
// the totals compared after a copy notice a row of any table. The rows are
// made from the declaration itself, so a table added later is covered here
// without a word of this suite changed. Runs on the file and on the server.
#include "app/ledger_migration.h"
#include "common/core/errors.h"
#include "store/backup.h"
#include "store/backup_catalog.h"
#include "store/delivery.h"
#include "store/ledger_copy.h"
#include "store/restore.h"
#include "store/schema.h"
#include "store/statements.h"
#include "tests/fixtures/ledger_fixture.h"
#include "tests/fixtures/ledger_tables.h"
#include "tests/fixtures/server_under_test.h"

#include <QTemporaryDir>
#include <QtTest>

class TestStoreTables : public QObject {
    Q_OBJECT

private slots:
    void migrationCarriesEveryTable();
    void backupAndRestoreCarryEveryTable();
    void totalsNoticeEveryTable_data();
    void totalsNoticeEveryTable();
};

namespace {

constexpr int kRows = 3;

// Empties every table but the single-row ones, whose row takes other values.
void Spoil(TADOConnection& ledger) {
    TADOQuery query;
    query.Connection = &ledger;
    for (const purso::TableDeclaration& table : purso::LedgerTables()) {
        query.SQL.Clear();
        query.SQL.Add(table.SingleRow ? purso::statements::SetSingleRowSql(table.Name)
                                      : purso::statements::DeleteRowsSql(table.Name));
        for (const ColumnDefinition& column : table.Columns)
            if (table.SingleRow)
                query.Parameters.ParamByName(column.Name).Value =
                    column.Type == ColumnType::Amount ? QVariant(-1.0)
                                                      : QVariant(QStringLiteral("-"));
        query.ExecSQL();
    }
}

} // namespace

// The ledger copied out into a file and back (onto the server when this run
// is the server's: purso-cli migrate's two directions) holds every row of
// every table as the original does.
void TestStoreTables::migrationCarriesEveryTable() {
    LedgerFixture fixture;
    FillEveryTable(DM->ADOConnection1, kRows);
    const QStringList original = DumpLedger(DM->ADOConnection1);
    for (const purso::TableDeclaration& table : purso::LedgerTables())
        QVERIFY2(!original.filter(QRegularExpression(u'^' + table.Name + QChar(0x1f))).isEmpty(),
                 qPrintable(table.Name));

    QTemporaryDir out;
    const QString outDir = out.path() + u'/';
    CopyLedgerToNewFolder(DM->ADOConnection1, outDir, LedgerFixture::DefaultSettings());
    QCOMPARE(DumpProgramFolder(outDir), original);

    QTemporaryDir back;
    const QString backDir = back.path() + u'/';
    QString database;
    ConnectionSettings target = LedgerFixture::DefaultSettings();
    if (LedgerFixture::OnServer()) {
        database = CreateTestDatabase();
        target = TestServerSettings(database);
        target.DatabasePassword = LedgerFixture::DefaultSettings().DatabasePassword;
    }
    const auto dropped = qScopeGuard([&] {
        if (!database.isEmpty()) DropTestDatabase(database);
    });
    MigrateProgramFolder(outDir, backDir, target);
    QCOMPARE(DumpProgramFolder(backDir), original);
}

// A backup taken of the filled ledger and put back over a spoiled one gives
// back every table's rows (on the server: its rows written into a file and
// copied back; on the file: its pages).
void TestStoreTables::backupAndRestoreCarryEveryTable() {
    LedgerFixture fixture;
    FillEveryTable(DM->ADOConnection1, kRows);
    const QStringList original = DumpLedger(DM->ADOConnection1);
    SetServerBackupFolder(fixture.BackupFolder()); // a server ledger's backups go there
    const QString backup = BackupLedger();
    Spoil(DM->ADOConnection1);
    QVERIFY(DumpLedger(DM->ADOConnection1) != original);
    RestoreBackup(backup);
    QCOMPARE(DumpLedger(DM->ADOConnection1), original);
}

void TestStoreTables::totalsNoticeEveryTable_data() {
    QTest::addColumn<QString>("table");
    for (const purso::TableDeclaration& table : purso::LedgerTables())
        if (!table.SingleRow) QTest::newRow(qPrintable(table.Name)) << table.Name;
}

// Any table's rows missing, and the totals a copy is checked by differ.
void TestStoreTables::totalsNoticeEveryTable() {
    QFETCH(QString, table);
    LedgerFixture fixture;
    FillEveryTable(DM->ADOConnection1, kRows);
    const LedgerTotals before = ReadTotals(DM->ADOConnection1);
    fixture.Exec(purso::statements::DeleteRowsSql(table));
    QVERIFY2(!(ReadTotals(DM->ADOConnection1) == before), qPrintable(TotalsText(before)));
}

QTEST_MAIN(TestStoreTables)
#include "test_store_tables.moc"
