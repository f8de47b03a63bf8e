// Where the main window opens: centred on the screen's available area, or at
// its top left when a scaled desktop makes the window larger than the screen.
// The suite runs on a 1280 × 800 screen at twice the scale (640 × 400 for the
// window), set up before the application starts.
#include "tests/fixtures/ledger_fixture.h"
#include "tests/fixtures/scripted_dialogs.h"
#include "ui/FMain.h"
#include "ui/window_position.h"

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

// The data-driven test checks the arithmetic of MainWindowPosition without a window; the other
// opens the real form on the screen that main sets up.
class TestWindowPosition : public QObject {
    Q_OBJECT

private slots:
    void positionOnAnArea_data();
    void positionOnAnArea();
    void windowLargerThanTheScreenOpensAtItsTopLeft();
};

void TestWindowPosition::positionOnAnArea_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("position");
    const QSize window(797, 278);
    const QSize framed(799, 300);
    // The inner sizes are centred by QRect's whole-number centres: 1280 wide gives 639 and 797
    // gives 398, so x is 241; y is 511 - 138 = 373.
    QTest::newRow("fits: centred")
        << window << framed << QRect(0, 0, 1280, 1024) << QPoint(640 - 1 - 398, 512 - 1 - 138);
    QTest::newRow("fits beside a panel on a second screen")
        << window << framed << QRect(1280, 30, 1280, 994)
        << QPoint(1280 + 639 - 398, 30 + 496 - 138);
    QTest::newRow("fills the area exactly")
        << framed << framed << QRect(0, 0, 799, 300) << QPoint(0, 0);
    // The height would fit, since 300 is below 400, yet both coordinates go to the corner: one
    // side too large is enough.
    QTest::newRow("wider than the area")
        << window << framed << QRect(0, 0, 640, 400) << QPoint(0, 0);
    // The corner is the area's own, (100, 24), not the origin of the desktop.
    QTest::newRow("taller than the area")
        << window << framed << QRect(100, 24, 1000, 250) << QPoint(100, 24);
    // 640 × 380 fits into 640 × 400, but 642 × 402 does not, so the frame decides.
    QTest::newRow("only the frame does not fit")
        << QSize(640, 380) << QSize(642, 402) << QRect(0, 0, 640, 400) << QPoint(0, 0);
    QTest::newRow("larger both ways, area below a top panel")
        << window << framed << QRect(0, 32, 320, 200) << QPoint(0, 32);
}

void TestWindowPosition::positionOnAnArea() {
    QFETCH(QSize, size);
    QFETCH(QSize, frame);
    QFETCH(QRect, available);
    QFETCH(QPoint, position);
    QCOMPARE(MainWindowPosition(size, frame, available), position);
}

void TestWindowPosition::windowLargerThanTheScreenOpensAtItsTopLeft() {
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // Confirms that the settings made in main took effect: 1280 × 800 at scale 2. On another
    // screen the rest would prove nothing.
    QCOMPARE(available.size(), QSize(640, 400));
    // Declared before the form, the ledger and the dialogs are destroyed after it.
    LedgerFixture ledger;
    ScriptedDialogs dialogs;
    TMainForm form;
    QVERIFY(form.width() > available.width());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.frameGeometry().topLeft(), available.topLeft());
    QVERIFY(dialogs.shown.isEmpty());
}

int main(int argc, char* argv[]) {
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(R"({"screens":[{"name":"Scaled","x":0,"y":0,"width":1280,"height":800,)"
                   R"("logicalDpi":96}]})") < 0)
        qFatal("cannot write the screen configuration");
    // Closing writes out the buffered text before the platform plugin reads the file.
    file.close();
    // Both variables are read while QApplication is constructed, so they must be set before it;
    // that is why this suite has its own main instead of QTEST_MAIN.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestWindowPosition test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_window_position.moc"
