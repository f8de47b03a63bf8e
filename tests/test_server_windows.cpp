// Two Purso windows on two program folders whose settings name one ledger
// on the server: this process drives one, a peer process (window_peer) the
// other, both as a person would. They save on the same day from pages that
// showed the same next number; both list every entry under unique, gapless
// numbers, each balance line reads the server's balance, and a deletion in
// one is gone at the other's next "统计".
#include "common/core/dates.h"
#include "common/core/numbers.h"
#include "store/delivery.h"
#include "store/listing.h"
#include "tests/fixtures/commanded_window.h"
#include "tests/fixtures/server_under_test.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

const QDate kDay(2024, 5, 20);
const QString kDayText = QStringLiteral("2024-05-20");
constexpr double kOpening = 500;

// One of the two windows, as the scenario sees it: a command in, a reply out.
class Window {
public:
    virtual ~Window() = default;
    virtual QJsonObject Do(const QStringList& command) = 0;
};

class OwnWindow : public Window {
public:
    explicit OwnWindow(const QString& programDir) : window_(programDir) {}
    QJsonObject Do(const QStringList& command) override { return window_.Run(command); }

private:
    CommandedWindow window_;
};

// The peer's replies are waited for, line by line: no timing is assumed.
class PeerWindow : public Window {
public:
    explicit PeerWindow(const QString& programDir) {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QCoreApplication::applicationDirPath() + QStringLiteral("/window_peer"),
                       {programDir, kDayText});
        if (!Reply().value(QStringLiteral("ready")).toBool()) qFatal("window_peer did not start");
    }
    ~PeerWindow() override {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(60000)) process_.kill();
    }
    PeerWindow(const PeerWindow&) = delete;
    PeerWindow& operator=(const PeerWindow&) = delete;

    QJsonObject Do(const QStringList& command) override {
        process_.write(
            QJsonDocument(QJsonArray::fromStringList(command)).toJson(QJsonDocument::Compact) +
            '\n');
        return Reply();
    }

private:
    QJsonObject Reply() {
        while (!buffer_.contains('\n')) {
            if (!process_.waitForReadyRead(120000))
                return {{QStringLiteral("error"), QStringLiteral("window_peer gave no reply")}};
            buffer_ += process_.readAllStandardOutput();
        }
        const qsizetype end = buffer_.indexOf('\n');
        const QByteArray line = buffer_.left(end);
        buffer_.remove(0, end + 1);
        return QJsonDocument::fromJson(line).object();
    }

    QProcess process_;
    QByteArray buffer_;
};

QString Number(const QString& prefix, int sequence) {
    return prefix + kDay.toString(QStringLiteral("yyMMdd")) +
           QString::number(sequence).rightJustified(3, u'0');
}

QString BalanceText(double balance) {
    return FloatToStr(balance) + QStringLiteral(" 元");
}

QString SavedMessage(const QString& prefix) {
    return prefix == QStringLiteral("SR")
               ? QStringLiteral("保存成功，可继续输入下一笔收入记录或进行其它操作!")
               : QStringLiteral("保存成功，可继续输入下一笔支出记录或进行其它操作!");
}

QStringList Rows(const QJsonObject& reply) {
    QStringList rows;
    for (const auto& row : reply.value(QStringLiteral("rows")).toArray())
        rows << row.toString();
    return rows;
}

QString Text(const QJsonObject& reply, const char* key) {
    return reply.value(QString::fromLatin1(key)).toString();
}

// What the ledger should hold after the saves so far.
struct Expected {
    double Balance = kOpening;
    double Income = 0;
    double Expense = 0;
    QMap<QString, int> Count; // the numbers used per prefix
    struct Row {
        double Amount;
        QString Remark;
    };
    QMap<QString, Row> Rows; // by voucher number
};

} // namespace

class TestServerWindows : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void twoWindowsSaveOnOneDay();

private:
    void Open(Window& window, const QString& prefix, int expectedNumber);
    void Save(Window& window, const QString& prefix, const QString& item, double amount,
              const QString& remark);
    void CheckListing(const QJsonObject& listing);

    QString database_;
    std::unique_ptr<QTemporaryDir> folderA_;
    std::unique_ptr<QTemporaryDir> folderB_;
    Expected expected_;
};

void TestServerWindows::init() {
    SetClockForTesting([] { return QDateTime(kDay, QTime(10, 30)); });
    database_ = CreateTestDatabase();
    ConnectionSettings settings = TestServerSettings(database_);
    settings.DatabasePassword = QStringLiteral("家庭账本-7731");
    folderA_ = std::make_unique<QTemporaryDir>();
    folderB_ = std::make_unique<QTemporaryDir>();
    DeliverServerLedger(folderA_->path() + u'/', settings);
    SaveConnectionSettings(folderB_->filePath(ConnectionSettingsFileName()), settings);
    ExecOnTestDatabase(database_, QStringLiteral("update Base_ZT set JE=500"));
    ExecOnTestDatabase(database_, QStringLiteral("insert into Base_SZItem(Item,Type) values"
                                                 "('工资','收入'),('奖金','收入'),"
                                                 "('餐饮','支出'),('交通','支出')"));
    expected_ = {};
}

void TestServerWindows::cleanup() {
    folderA_.reset();
    folderB_.reset();
    DropTestDatabase(database_);
    SetClockForTesting({});
}

void TestServerWindows::Open(Window& window, const QString& prefix, int expectedNumber) {
    const QJsonObject reply = window.Do({QStringLiteral("open"), prefix});
    QVERIFY2(!reply.contains(QStringLiteral("error")), qPrintable(Text(reply, "error")));
    QCOMPARE(Text(reply, "voucher"), Number(prefix, expectedNumber));
}

// The entry takes the day's next free number whatever the page showed; the
// page then shows the one after it, and its balance line the server's.
void TestServerWindows::Save(Window& window, const QString& prefix, const QString& item,
                             double amount, const QString& remark) {
    const QJsonObject reply =
        window.Do({QStringLiteral("save"), prefix, item, QString::number(amount, 'g', 17), remark});
    QVERIFY2(!reply.contains(QStringLiteral("error")), qPrintable(Text(reply, "error")));
    const bool income = prefix == QStringLiteral("SR");
    const int stored = ++expected_.Count[prefix];
    // Typed line breaks are stored, and listed, as CR LF.
    expected_.Rows.insert(Number(prefix, stored),
                          {amount, QString(remark).replace(u'\n', QStringLiteral("\r\n"))});
    expected_.Balance += income ? amount : -amount;
    (income ? expected_.Income : expected_.Expense) += amount;
    QCOMPARE(Text(reply, "shown"), SavedMessage(prefix));
    QCOMPARE(Text(reply, "voucher"), Number(prefix, stored + 1));
    QCOMPARE(Text(reply, "balance"), BalanceText(expected_.Balance));
}

// Every saved entry listed once under its number: the numbers of each type
// run 001, 002, ... without a gap.
void TestServerWindows::CheckListing(const QJsonObject& listing) {
    QVERIFY2(!listing.contains(QStringLiteral("error")), qPrintable(Text(listing, "error")));
    QMap<QString, QStringList> listed;
    for (const QString& row : Rows(listing)) {
        const QStringList cells = row.split(u'|');
        QCOMPARE(cells.size(), 6);
        QVERIFY2(!listed.contains(cells[0]), qPrintable(row));
        listed.insert(cells[0], cells);
    }
    QCOMPARE(listed.keys(), expected_.Rows.keys());
    for (auto it = expected_.Rows.cbegin(); it != expected_.Rows.cend(); ++it) {
        const QStringList& cells = listed[it.key()];
        QCOMPARE(cells[1], kDayText);
        QCOMPARE(cells[4].toDouble(), it->Amount);
        QCOMPARE(cells[5], it->Remark);
    }
}

void TestServerWindows::twoWindowsSaveOnOneDay() {
    OwnWindow a(folderA_->path() + u'/');
    PeerWindow b(folderB_->path() + u'/');
    const QString sr = QStringLiteral("SR");
    const QString zc = QStringLiteral("ZC");
    const QStringList day{QStringLiteral("list"), kDayText, kDayText};

    // Both pages show the same next number; A saves, then B from its page.
    Open(a, sr, 1);
    Open(b, sr, 1);
    Save(a, sr, QStringLiteral("工资"), 1000.25, QStringLiteral("A：五月工资"));
    Save(b, sr, QStringLiteral("奖金"), 200.5, QStringLiteral("B 的\"季度\"奖金"));
    // Interleaved saves of both types, each from a page left behind by the other's.
    Open(a, zc, 1);
    Open(b, zc, 1);
    Save(b, zc, QStringLiteral("餐饮"), 35.5, QStringLiteral("B 的午饭"));
    Save(a, zc, QStringLiteral("交通"), 12.75, QStringLiteral("A 的'车费'"));
    Open(a, sr, 3);
    Save(a, sr, QStringLiteral("奖金"), 8, QStringLiteral("A 的红包"));
    Save(b, zc, QStringLiteral("交通"), 2.25, QStringLiteral("B 的公交\n来回两趟"));
    if (QTest::currentTestFailed()) return;
    QCOMPARE(expected_.Count, (QMap<QString, int>{{sr, 3}, {zc, 3}}));
    QCOMPARE(ScalarOnTestDatabase(database_, QStringLiteral("select JE from Base_ZT")).toDouble(),
             kOpening + expected_.Income - expected_.Expense);

    const QJsonObject listedByA = a.Do(day);
    const QJsonObject listedByB = b.Do(day);
    CheckListing(listedByA);
    CheckListing(listedByB);
    QCOMPARE(Rows(listedByB), Rows(listedByA));
    for (const QJsonObject& listing : {listedByA, listedByB}) {
        QCOMPARE(Text(listing, "income"), TotalText(expected_.Income));
        QCOMPARE(Text(listing, "expense"), TotalText(expected_.Expense));
    }

    // B's first entry deleted at A: gone from B's next listing too.
    const QString deleted = Number(sr, 2);
    const QJsonObject afterDeletion = a.Do({QStringLiteral("delete"), deleted});
    QCOMPARE(Text(afterDeletion, "shown"),
             QStringLiteral("确定要删除收支单号为'%1'的收支记录吗?").arg(deleted));
    expected_.Income -= expected_.Rows.take(deleted).Amount;
    CheckListing(afterDeletion);
    const QJsonObject relistedByB = b.Do(day);
    CheckListing(relistedByB);
    QCOMPARE(Rows(relistedByB), Rows(afterDeletion));
    QCOMPARE(Text(relistedByB, "income"), TotalText(expected_.Income));
}

QTEST_MAIN(TestServerWindows)
#include "test_server_windows.moc"
