// Reading the payment apps' statements and our own export: recognition from
// the content, the rows that become entries and the rows left out.
#include "common/core/errors.h"
#include "exchange/bill_reader.h"
#include "exchange/csv_reader.h"
#include "tests/fixtures/bill_files.h"

#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Builds statement files in memory or in a temporary folder, hands them to the reader, and checks
// the returned bill or the message of the error thrown. The Row and MixedRows helpers supply the
// rows, the fixture writers turn them into the Alipay or WeChat layout, and ReadBillBytes or
// ReadBill gives back a source, entries, skipped counts and unreadable lines. A row that cannot be
// used is reported inside the bill, while a file that cannot be used throws EConvertError. The
// test methods share no state, so each stands alone. The plain CSV splitter is tested first and
// directly, because the line numbers in the later messages depend on it.
BillFixtureRow Row(const QString& time, const QString& direction, const QString& amount,
                   const QString& status = QStringLiteral("交易成功"),
                   const QString& order = QStringLiteral("2026111522001")) {
    // The fields are filled by position, and each argument here is a QString, so two swapped
    // values would still compile and only show up as wrong categories or remarks. The order
    // differs from the parameter list: category, counterparty and goods sit between time and
    // direction.
    return {time,
            QStringLiteral("餐饮美食"),
            QStringLiteral("兰州拉面"),
            QStringLiteral("牛肉面"),
            direction,
            amount,
            status,
            order};
}

// One statement's worth of rows, with every kind of row the import leaves out.
QList<BillFixtureRow> MixedRows(const QString& neutral) {
    // The four rows give two entries, one skipped row and one unreadable row, in that order, and
    // both statement tests rely on these counts. The neutral word is a parameter because the
    // statements mark such a row differently: "不计收支" for Alipay, "/" for WeChat.
    return {
        Row(QStringLiteral("2026-11-15 12:30:05"), QStringLiteral("支出"), QStringLiteral("28.16")),
        Row(QStringLiteral("2026-11-16 09:00:00"), QStringLiteral("收入"),
            QStringLiteral("1500.00")),
        Row(QStringLiteral("2026-11-16 10:00:00"), neutral, QStringLiteral("100.00")),
        Row(QStringLiteral("2026-11-17 10:00:00"), QStringLiteral("支出"), QStringLiteral("abc"))};
}

// Flattens the reason and count pairs into one string, such as "交易关闭 2,退款成功 1", so a single
// comparison checks the reasons, their counts and their order.
QString Names(const QList<std::pair<QString, qsizetype>>& skipped) {
    QStringList parts;
    for (const auto& [reason, count] : skipped)
        parts.append(QStringLiteral("%1 %2").arg(reason).arg(count));
    return parts.join(u',');
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data is not a test itself:
// it fills the table for the slot of the same name, which then runs once for each row. QFETCH
// finds a column by its name, so a renamed column must be changed in both places.
class TestBillReader : public QObject {
    Q_OBJECT

private slots:
    void csvRecords_data();
    void csvRecords();
    void unclosedQuoteNamesItsLine();
    void alipayStatement();
    void weChatStatement_data();
    void weChatStatement();
    void timesAsTheAppsWriteThem_data();
    void timesAsTheAppsWriteThem();
    void refundsAndClosedAreSkipped();
    void amountsAreMoney_data();
    void amountsAreMoney();
    void keyTellsRowsWithTheSameOrderApart();
    void ourOwnExportRoundTrips_data();
    void ourOwnExportRoundTrips();
    void unknownFilesAreRefused_data();
    void unknownFilesAreRefused();
    void brokenWorkbookSaysWhy();
};

void TestBillReader::csvRecords_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QStringList>>("records");
    QTest::addColumn<QList<qsizetype>>("lines");
    QTest::newRow("plain, CR LF") << QStringLiteral("a,b\r\nc,d\r\n")
                                  << QList<QStringList>{{QStringLiteral("a"), QStringLiteral("b")},
                                                        {QStringLiteral("c"), QStringLiteral("d")}}
                                  << QList<qsizetype>{1, 2};
    QTest::newRow("quoted comma and quote")
        << QStringLiteral("\"x,y\",\"say \"\"hi\"\"\"\n")
        << QList<QStringList>{{QStringLiteral("x,y"), QStringLiteral("say \"hi\"")}}
        << QList<qsizetype>{1};
    QTest::newRow("line break inside quotes counts lines")
        << QStringLiteral("\"one\r\ntwo\",z\nnext,\n")
        << QList<QStringList>{{QStringLiteral("one\r\ntwo"), QStringLiteral("z")},
                              {QStringLiteral("next"), QString()}}
        << QList<qsizetype>{1, 3};
    // Two commas make three fields even when nothing follows them, and the record counts although
    // no line end closes it.
    QTest::newRow("no final line end, empty fields")
        << QStringLiteral(",,") << QList<QStringList>{{QString(), QString(), QString()}}
        << QList<qsizetype>{1};
    QTest::newRow("lone CR ends a record")
        << QStringLiteral("a\rb")
        << QList<QStringList>{{QStringLiteral("a")}, {QStringLiteral("b")}}
        << QList<qsizetype>{1, 2};
}

void TestBillReader::csvRecords() {
    QFETCH(QString, text);
    QFETCH(QList<QStringList>, records);
    QFETCH(QList<qsizetype>, lines);
    const SheetRows rows = ReadCsv(text);
    // The sizes are compared first because a failed QCOMPARE leaves the method, which keeps the
    // loop from indexing past the end of the expected lists.
    QCOMPARE(rows.size(), records.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows[i].Cells, records[i]);
        QCOMPARE(rows[i].Line, lines[i]);
    }
}

void TestBillReader::unclosedQuoteNamesItsLine() {
    try {
        ReadCsv(QStringLiteral("a,b\n\"never closed,\nmore\n"));
        QFAIL("an unclosed quote was read");
    } catch (const EConvertError& error) {
        QCOMPARE(error.Message(), QStringLiteral("第 2 行：引号没有结束"));
    }
}

void TestBillReader::alipayStatement() {
    const Bill bill = ReadBillBytes(AlipayCsv(MixedRows(QStringLiteral("不计收支"))),
                                    QStringLiteral("alipay.csv"));
    QCOMPARE(bill.Source, BillSource::Alipay);
    QCOMPARE(bill.Entries.size(), 2);
    const BillEntry& lunch = bill.Entries[0];
    QCOMPARE(lunch.Day, QDate(2026, 11, 15));
    QCOMPARE(lunch.Type, QStringLiteral("支出"));
    QCOMPARE(lunch.Amount, 28.16);
    QCOMPARE(lunch.Category, QStringLiteral("餐饮美食"));
    // The remark joins the counterparty and the goods with " / ".
    QCOMPARE(lunch.Remark, QStringLiteral("兰州拉面 / 牛肉面"));
    QCOMPARE(lunch.Line, 11); // nine preamble lines, then the header
    QCOMPARE(bill.Entries[1].Amount, 1500.0);
    QCOMPARE(Names(bill.Skipped), QStringLiteral("不计收支 1"));
    QCOMPARE(bill.Unreadable, QStringList{QStringLiteral("第 14 行：金额“abc”不是数字")});
}

void TestBillReader::weChatStatement_data() {
    QTest::addColumn<int>("form");
    QTest::newRow("csv") << 0;
    QTest::newRow("xlsx, times as text") << 1;
    QTest::newRow("xlsx, serial times") << 2;
}

void TestBillReader::weChatStatement() {
    QFETCH(int, form);
    const QList<BillFixtureRow> rows = MixedRows(QStringLiteral("/"));
    Bill bill;
    // The CSV form is read straight from bytes, while both workbook forms go through a file on
    // disk. The temporary folder disappears at the end of the else block, so the bill has to be
    // read inside it.
    if (form == 0) {
        bill = ReadBillBytes(WeChatCsv(rows), QStringLiteral("wechat.csv"));
    } else {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("wechat.xlsx"));
        WriteWeChatXlsx(path, rows, form == 2);
        bill = ReadBill(path);
    }
    QCOMPARE(bill.Source, BillSource::WeChat);
    QCOMPARE(bill.Entries.size(), 2);
    QCOMPARE(bill.Entries[0].Day, QDate(2026, 11, 15));
    QCOMPARE(bill.Entries[0].Amount, 28.16);
    QCOMPARE(bill.Entries[1].Type, QStringLiteral("收入"));
    // The key is the order number, the full time and the amount. The same text is expected from
    // all three forms, so a time stored as a serial number must come back to the exact second,
    // 12:30:05.
    QCOMPARE(bill.Entries[0].Key, QStringLiteral("2026111522001|2026-11-15 12:30:05|28.16"));
    QCOMPARE(Names(bill.Skipped), QStringLiteral("中性交易 1"));
    QCOMPARE(bill.Unreadable.size(), 1);
    // Only the end of the message is compared, which leaves the line number in front of it open
    // for the CSV and workbook forms alike. The amount is quoted as it stands in the file, with
    // its currency sign.
    QVERIFY(bill.Unreadable[0].endsWith(QStringLiteral("金额(元)“¥abc”不是数字")));
}

void TestBillReader::timesAsTheAppsWriteThem_data() {
    QTest::addColumn<QString>("time");
    QTest::addColumn<QDate>("day"); // invalid: the row is unreadable
    QTest::newRow("to the second") << QStringLiteral("2026-11-15 12:30:05") << QDate(2026, 11, 15);
    QTest::newRow("the day alone") << QStringLiteral("2026-11-15") << QDate(2026, 11, 15);
    QTest::newRow("slashes, no seconds") << QStringLiteral("2026/11/5 8:03") << QDate(2026, 11, 5);
    // A spreadsheet serial counts days from 1899-12-30, so 46341 is 2026-11-15 and the .5 is noon,
    // which does not change the day.
    QTest::newRow("serial date") << QStringLiteral("46341.5") << QDate(2026, 11, 15);
    QTest::newRow("no such day") << QStringLiteral("2026-02-30 10:00:00") << QDate();
    QTest::newRow("no such hour") << QStringLiteral("2026-11-15 24:00:00") << QDate();
    QTest::newRow("letters") << QStringLiteral("2026-1x-15 10:00:00") << QDate();
}

void TestBillReader::timesAsTheAppsWriteThem() {
    QFETCH(QString, time);
    QFETCH(QDate, day);
    const Bill bill =
        ReadBillBytes(AlipayCsv({Row(time, QStringLiteral("支出"), QStringLiteral("1"))}),
                      QStringLiteral("a.csv"));
    if (!day.isValid()) {
        QCOMPARE(bill.Unreadable,
                 QStringList{QStringLiteral("第 11 行：交易时间“%1”不是日期").arg(time)});
        return;
    }
    QCOMPARE(bill.Entries.size(), 1);
    QCOMPARE(bill.Entries[0].Day, day);
}

void TestBillReader::refundsAndClosedAreSkipped() {
    const QList<BillFixtureRow> rows{
        Row(QStringLiteral("2026-11-15 12:30:05"), QStringLiteral("支出"), QStringLiteral("10"),
            QStringLiteral("交易关闭")),
        Row(QStringLiteral("2026-11-15 12:31:05"), QStringLiteral("支出"), QStringLiteral("10"),
            QStringLiteral("交易关闭")),
        Row(QStringLiteral("2026-11-15 12:32:05"), QStringLiteral("支出"), QStringLiteral("10"),
            QStringLiteral("退款成功")),
        Row(QStringLiteral("2026-11-15 12:33:05"), QStringLiteral("支出"), QStringLiteral("10"))};
    const Bill bill = ReadBillBytes(AlipayCsv(rows), QStringLiteral("a.csv"));
    QCOMPARE(bill.Entries.size(), 1);
    // The status text itself is the reason for skipping, and rows with the same status are counted
    // together: two closed and one refunded. The fourth row keeps the default status and is the
    // one entry left.
    QCOMPARE(Names(bill.Skipped), QStringLiteral("交易关闭 2,退款成功 1"));
}

void TestBillReader::keyTellsRowsWithTheSameOrderApart() {
    // The three rows share a masked order number. The second differs from the first only by one
    // second and the third only by its amount, so a key without the time or without the amount
    // would make two of them equal.
    const QString masked = QStringLiteral("2xxxx0");
    const QList<BillFixtureRow> rows{
        Row(QStringLiteral("2026-11-15 12:30:05"), QStringLiteral("支出"), QStringLiteral("10"),
            QStringLiteral("交易成功"), masked),
        Row(QStringLiteral("2026-11-15 12:30:06"), QStringLiteral("支出"), QStringLiteral("10"),
            QStringLiteral("交易成功"), masked),
        Row(QStringLiteral("2026-11-15 12:30:05"), QStringLiteral("支出"), QStringLiteral("10.5"),
            QStringLiteral("交易成功"), masked)};
    const Bill bill = ReadBillBytes(AlipayCsv(rows), QStringLiteral("a.csv"));
    QCOMPARE(bill.Entries.size(), 3);
    QSet<QString> keys;
    for (const BillEntry& entry : bill.Entries)
        keys.insert(entry.Key);
    // The set merges equal keys, so a size of 3 proves that they all differ.
    QCOMPARE(keys.size(), 3);
}

void TestBillReader::ourOwnExportRoundTrips_data() {
    QTest::addColumn<bool>("gb18030");
    QTest::newRow("UTF-8 with BOM") << false;
    QTest::newRow("GB18030") << true;
}

void TestBillReader::ourOwnExportRoundTrips() {
    QFETCH(bool, gb18030);
    // The sample holds doubled quotes, a line break inside a remark, and an apostrophe put before
    // texts that begin with "=" or "+". It ends with a blank row and a totals row, neither of
    // which is an entry.
    const QString text = QStringLiteral(
        "收支单号,日期,收支类型,收支项目,收支金额,备注\r\n"
        "SR261115001,2026-11-15,收入,工资,1500.75,\"十一月, \"\"全勤\"\"\r\n奖金\"\r\n"
        "ZC261115001,2026-11-15,支出,'=SUM(A1),12.5,'+看病\r\n"
        ",,,,,\r\n"
        ",合计收入,1500.75,合计支出,12.5,\r\n");
    // The declared type matters: encode returns a lazy object that refers to the temporary
    // encoder, and turning it into a QByteArray here does the work while that encoder still
    // exists.
    const QByteArray bytes =
        gb18030 ? QStringEncoder("GB18030").encode(text) : "\xEF\xBB\xBF" + text.toUtf8();
    const Bill bill = ReadBillBytes(bytes, QStringLiteral("收支明细.csv"));
    QCOMPARE(bill.Source, BillSource::Purso);
    QCOMPARE(bill.Entries.size(), 2);
    QCOMPARE(bill.Entries[0].Remark, QStringLiteral("十一月, \"全勤\"\r\n奖金"));
    QCOMPARE(bill.Entries[0].Category, QStringLiteral("工资"));
    QCOMPARE(bill.Entries[0].Amount, 1500.75);
    QCOMPARE(bill.Entries[1].Category, QStringLiteral("=SUM(A1)"));
    QCOMPARE(bill.Entries[1].Remark, QStringLiteral("+看病"));
    QCOMPARE(bill.Entries[1].Key, QStringLiteral("ZC261115001|2026-11-15|12.5"));
    // The blank row and the totals row must vanish silently. Counting them as skipped or
    // unreadable would report problems in a file that has none.
    QVERIFY(bill.Skipped.isEmpty());
    QVERIFY(bill.Unreadable.isEmpty());
}

void TestBillReader::unknownFilesAreRefused_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    // The length is given because the bytes begin with a NUL. Without it the array would end at
    // once and this row would repeat the empty case.
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe\x81\x30\x00\x9f", 7);
    // The header is one the reader knows, yet the file is refused: after a UTF-8 mark the text is
    // not tried as GB18030.
    QTest::newRow("a UTF-8 mark before GB18030 text")
        << QByteArray("\xEF\xBB\xBF") + QByteArray(QStringEncoder("GB18030").encode(QStringLiteral(
                                            "收支单号,日期,收支类型,收支项目,收支金额,备注\n")));
    QTest::newRow("a header nobody writes") << QByteArray("日期,金额,说明\n2026-11-15,3,x\n");
    QTest::newRow("old statement layout") << QByteArray(QStringEncoder("GB18030").encode(
        QStringLiteral("交易号,交易创建时间,付款时间,类型,商品名称,金额（元）,收/支,交易状态\n")));
}

void TestBillReader::unknownFilesAreRefused() {
    QFETCH(QByteArray, bytes);
    try {
        ReadBillBytes(bytes, QStringLiteral("x.csv"));
        QFAIL("an unknown file was read as a bill");
    } catch (const EConvertError& error) {
        QCOMPARE(error.Message(), QStringLiteral("无法识别的账单文件：x.csv"));
    }
}

void TestBillReader::brokenWorkbookSaysWhy() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("w.xlsx"));
    WriteWeChatXlsx(path, MixedRows(QStringLiteral("/")));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    try {
        // A workbook is a zip archive with its directory at the end, so the first half alone
        // cannot be opened.
        ReadBillBytes(whole.left(whole.size() / 2), QStringLiteral("w.xlsx"));
        QFAIL("a truncated workbook was read");
    } catch (const EConvertError& error) {
        // This message differs from the one for an unrecognized file. Only its start is fixed, up
        // to the bracket that opens the reason, so the wording of the reason may change.
        QVERIFY2(error.Message().startsWith(QStringLiteral("无法读取账单文件：w.xlsx（")),
                 qPrintable(error.Message()));
    }
}

// A bill's amount is a plain decimal in cents below 10^12: anything else
// refuses its row with the line and the reason, and the rows around it stay.
void TestBillReader::amountsAreMoney_data() {
    QTest::addColumn<QString>("amount");
    QTest::addColumn<double>("read");
    QTest::addColumn<QString>("problem"); // empty when read
    QTest::newRow("cents") << QStringLiteral("28.16") << 28.16 << QString();
    QTest::newRow("whole") << QStringLiteral("7") << 7.0 << QString();
    QTest::newRow("trailing point") << QStringLiteral("7.") << 7.0 << QString();
    QTest::newRow("largest") << QStringLiteral("999999999999.99") << 999999999999.99 << QString();
    // Leading zeros do not count towards the size: the value is still the largest one allowed.
    QTest::newRow("leading zeros")
        << QStringLiteral("0000999999999999.99") << 999999999999.99 << QString();
    // The exponent forms are refused as not being numbers, although a general conversion to double
    // would accept 1e3 as 1000.
    QTest::newRow("exponent") << QStringLiteral("1e3") << 0.0 << QStringLiteral("不是数字");
    QTest::newRow("huge exponent") << QStringLiteral("1e308") << 0.0 << QStringLiteral("不是数字");
    QTest::newRow("tiny exponent") << QStringLiteral("1e-300") << 0.0 << QStringLiteral("不是数字");
    QTest::newRow("full-width digits")
        << QStringLiteral("１２") << 0.0 << QStringLiteral("不是数字");
    QTest::newRow("a tenth of a cent")
        << QStringLiteral("0.001") << 0.0 << QStringLiteral("超过两位小数");
    QTest::newRow("half a cent") << QStringLiteral("1.005") << 0.0
                                 << QStringLiteral("超过两位小数");
    QTest::newRow("10^12") << QStringLiteral("1000000000000") << 0.0
                           << QStringLiteral("超出金额范围");
    QTest::newRow("20 digits") << QStringLiteral("99999999999999999999") << 0.0
                               << QStringLiteral("超出金额范围");
    // So many digits exceed the range of a double, yet the answer must be the range message and
    // not "不是数字".
    QTest::newRow("400 digits") << QString(400, u'9') << 0.0 << QStringLiteral("超出金额范围");
    QTest::newRow("zero") << QStringLiteral("0.00") << 0.0 << QStringLiteral("不是正数");
    QTest::newRow("negative") << QStringLiteral("-5") << 0.0 << QStringLiteral("不是正数");
}

void TestBillReader::amountsAreMoney() {
    QFETCH(QString, amount);
    QFETCH(double, read);
    QFETCH(QString, problem);
    const QList<BillFixtureRow> rows{
        Row(QStringLiteral("2026-11-15 08:00:00"), QStringLiteral("支出"), QStringLiteral("1.50"),
            QStringLiteral("交易成功"), QStringLiteral("1")),
        Row(QStringLiteral("2026-11-15 09:00:00"), QStringLiteral("支出"), amount,
            QStringLiteral("交易成功"), QStringLiteral("2")),
        Row(QStringLiteral("2026-11-15 10:00:00"), QStringLiteral("收入"), QStringLiteral("3"),
            QStringLiteral("交易成功"), QStringLiteral("3"))};
    const Bill bill = ReadBillBytes(AlipayCsv(rows), QStringLiteral("alipay.csv"));
    // An empty problem means the amount is accepted. For the refused amounts the 0.0 in the "read"
    // column is only a filler and is not compared.
    if (problem.isEmpty()) {
        QCOMPARE(bill.Unreadable, QStringList());
        QCOMPARE(bill.Entries.size(), 3);
        QCOMPARE(bill.Entries[1].Amount, read);
        return;
    }
    QCOMPARE(bill.Unreadable,
             QStringList{QStringLiteral("第 12 行：金额“%1”%2").arg(amount, problem)});
    QCOMPARE(bill.Entries.size(), 2);
    QCOMPARE(bill.Entries[0].Amount, 1.5);
    QCOMPARE(bill.Entries[1].Amount, 3.0);
}

// Supplies a main that needs no GUI. The moc output is included after it because the Q_OBJECT
// class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestBillReader)
#include "test_bill_reader.moc"
