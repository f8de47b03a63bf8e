// Text that looks like SQL, a marker or a date literal reaches the database
// only as a bound value, and comes back exactly as it was given.
#include "platform/widgets/stringgrid.h"
#include "store/ledger.h"
#include "tests/fixtures/ledger_fixture.h"
#include "tests/fixtures/store_entries.h"

#include <QComboBox>
#include <QtTest>

class TestStoreQuoting : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs a slot's _data function before the slot itself, so both tests get the same list
    // of texts.
    void entryTextsReadBackExactly_data() { AddTexts(); }
    void entryTextsReadBackExactly();
    void itemNamesReadBackExactly_data() { AddTexts(); }
    void itemNamesReadBackExactly();

private:
    // Not a slot, because Qt Test would run a private slot as a test of its own.
    static void AddTexts();
};

void TestStoreQuoting::AddTexts() {
    QTest::addColumn<QString>("text");
    QTest::newRow("single quote") << QStringLiteral("it's");
    QTest::newRow("quote closing the literal") << QStringLiteral("x'); delete from Base_ZT; --");
    QTest::newRow("double quotes") << QStringLiteral("\"quoted\"");
    QTest::newRow("comment") << QStringLiteral("a -- b");
    QTest::newRow("statement separator") << QStringLiteral("a; drop table Base_SZ;");
    QTest::newRow("date literal") << QStringLiteral("#2008-03-15#");
    // These are names of parameters in the store's own insert and delete statements, so a marker
    // inside a value must not be taken for one of them.
    QTest::newRow("parameter marker") << QStringLiteral(":Remark :dh");
    QTest::newRow("dialect function") << QStringLiteral("mid(dh,1,8)");
    QTest::newRow("line breaks") << QStringLiteral("one\ntwo\r\nthree");
    QTest::newRow("chinese") << QStringLiteral("买菜（周末）：鱼、肉");
    QTest::newRow("blanks around") << QStringLiteral("  padded\t");
    QTest::newRow("percent and underscore") << QStringLiteral("100%_off");
}

void TestStoreQuoting::entryTextsReadBackExactly() {
    QFETCH(QString, text);
    LedgerFixture ledger;
    SetYE(50);
    SaveSZ(Entry(QStringLiteral("SR080315001"), Day(2008, 3, 15), kIncome, 10, text, text));
    QCOMPARE(ledger.Scalar(QStringLiteral("select SZItem from Base_SZ")).toString(), text);
    QCOMPARE(ledger.Scalar(QStringLiteral("select Remark from Base_SZ")).toString(), text);

    TStringGrid grid;
    grid.SetColCount(7);
    QuerySZ(&grid, Day(2008, 3, 15), Day(2008, 3, 15));
    QCOMPARE(grid.RowCount(), 2);
    QCOMPARE(grid.Cells(4, 1), text);
    QCOMPARE(grid.Cells(6, 1), text);

    // With the text pasted into the statement, some of these rows could delete the entry or empty
    // the balance table. One entry and 50 + 10 = 60 show that neither happened.
    DeleteSZ(text); // a voucher number that matches nothing, however it reads
    QCOMPARE(ledger.Scalar(QStringLiteral("select count(*) from Base_SZ")).toLongLong(), 1);
    QCOMPARE(GetYE(), 60.0);
}

void TestStoreQuoting::itemNamesReadBackExactly() {
    QFETCH(QString, text);
    // Starting without delivered items makes the added name the only one, so the list must hold
    // exactly one line.
    LedgerFixture ledger(DeliveredCatalogue::Empty);
    AddSZItem(text, kIncome);
    QVERIFY(SZItemExists(text, kIncome));
    QComboBox box;
    LoadSZItemList(&box, kIncome);
    QCOMPARE(box.count(), 1);
    QCOMPARE(box.itemText(0), text);

    // The added quote gives each row a quote to carry through the update and makes the new name
    // differ from the old.
    const QString renamed = text + QStringLiteral("'2");
    UpdateSZItem(text, kIncome, renamed, kIncome);
    TStringGrid grid;
    grid.SetColCount(3);
    LoadSZItemGrid(&grid);
    QCOMPARE(grid.Cells(1, 1), renamed);

    DeleteSZItem(renamed, kIncome);
    // The count reaches 0 only if the delete matched the renamed text exactly.
    QCOMPARE(ledger.Scalar(QStringLiteral("select count(*) from Base_SZItem")).toLongLong(), 0);
}

QTEST_MAIN(TestStoreQuoting)
#include "test_store_quoting.moc"
