// The whole start-up as main runs it: the one-instance lock, the connection,
// the main window with every component on view in the window's font, and the
// message loop whose code is returned.
#include "app/run.h"
#include "app/single_instance.h"
#include "store/dm.h"
#include "tests/fixtures/ledger_fixture.h"
#include "tests/fixtures/scripted_dialogs.h"
#include "ui/FMain.h"

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QtTest>

namespace {

struct SeenAtStart {
    QStringList noticesBefore;
    QString title;
    QString balance;
    QStringList widgetsInAnotherFont; // of those on view
    bool dataModuleSet = false;
};

QApplication& App() {
    return *static_cast<QApplication*>(QCoreApplication::instance());
}

// Runs Purso on the folder, notes what its window shows once the loop runs
// (the window shown and polished) and ends the loop with exitCode.
int RunAndQuit(const QString& programDir, const ScriptedDialogs& dialogs, SeenAtStart& seen,
               int exitCode) {
    return RunPurso(App(), programDir, [&](TMainForm& window) {
        for (const ScriptedDialogs::Shown& box : dialogs.shown)
            if (box.kind == ScriptedDialogs::Kind::Notice) seen.noticesBefore << box.text;
        QTimer::singleShot(0, [&seen, &window, exitCode] {
            seen.title = window.windowTitle();
            seen.balance = window.ZTJELabel->text();
            seen.dataModuleSet = DM != nullptr && MainForm == &window;
            const QFont expected = window.font();
            for (const QWidget* child : window.findChildren<QWidget*>()) {
                const bool sameFont = child->font().family() == expected.family() &&
                                      child->font().pixelSize() == expected.pixelSize();
                if (child->isVisible() && !sameFont)
                    seen.widgetsInAnotherFont << child->objectName();
            }
            QApplication::exit(exitCode);
        });
    });
}

} // namespace

class TestRunPurso : public QObject {
    Q_OBJECT

private slots:
    void startsOnItsLedger_data();
    void startsOnItsLedger();
    void secondStartNeverConnects();
};

void TestRunPurso::startsOnItsLedger_data() {
    QTest::addColumn<bool>("databasePresent");
    QTest::addColumn<QStringList>("notices");
    QTest::addColumn<QString>("title");
    QTest::newRow("ledger present") << true << QStringList{} << QStringLiteral("Purso V1.2");
    // The connection fails on its own thread and its notice comes on this one,
    // before the window's set-up, which then fails and keeps its stored title.
    QTest::newRow("database missing")
        << false << QStringList{QStringLiteral("数据库连接失败!")} << QStringLiteral("Purso V1.0");
}

void TestRunPurso::startsOnItsLedger() {
    QFETCH(bool, databasePresent);
    QFETCH(QStringList, notices);
    QFETCH(QString, title);
    LedgerFixture ledger(false);
    if (!databasePresent) QVERIFY(QFile::remove(ledger.DatabasePath()));
    DM = nullptr;
    ScriptedDialogs shown;
    SeenAtStart seen;

    QCOMPARE(RunAndQuit(ledger.ProgramDir(), shown, seen, 7), 7);
    QCOMPARE(seen.noticesBefore, notices);
    QCOMPARE(seen.title, title);
    if (databasePresent) QCOMPARE(seen.balance, QStringLiteral("0 元"));
    QVERIFY(seen.dataModuleSet);
    QCOMPARE(seen.widgetsInAnotherFont, QStringList{});
    QCOMPARE(DM, nullptr);
    QCOMPARE(MainForm, nullptr);
    // The lock goes with the run: the folder can be claimed again.
    QVERIFY(ClaimProgramFolder(ledger.ProgramDir()));
}

void TestRunPurso::secondStartNeverConnects() {
    LedgerFixture ledger(false);
    // Without a database a connection attempt would show its notice.
    QVERIFY(QFile::remove(ledger.DatabasePath()));
    DM = nullptr;
    ScriptedDialogs shown;
    const auto running = ClaimProgramFolder(ledger.ProgramDir());
    QVERIFY(running);
    SeenAtStart seen;
    QCOMPARE(RunAndQuit(ledger.ProgramDir(), shown, seen, 0), 1);
    QCOMPARE(shown.Texts(), QStringList{QStringLiteral("Purso 已在运行，不能同时打开两个。")});
    QVERIFY(seen.title.isEmpty());
}

QTEST_MAIN(TestRunPurso)
#include "test_run_purso.moc"
