/*
 * Throws from guarded handlers and checks that the error ends in one box while the program carries
 * on. The guard is reached in two ways: through ConnectGuarded on a button's click, and directly
 * through RunGuarded. In each test a ScriptedDialogs exists before the handler runs and records
 * the boxes, and the checks then read its kind, text and caption.
 */
#include "common/core/errors.h"
#include "platform/widgets/guard.h"
#include "tests/fixtures/scripted_dialogs.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <stdexcept>

class TestGuard : public QObject {
    Q_OBJECT
private slots:
    void errorInAHandlerIsShown_data();
    void errorInAHandlerIsShown();
    void handlerStopsAtTheFailingStep();
    void eventLoopGoesOn();
};

void TestGuard::errorInAHandlerIsShown_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("shown");
    QTest::newRow("program error")
        << 0 << QStringLiteral("'x' is not a valid floating point value.");
    // The thrown text is "boom"; the full stop is added on the way to the box.
    QTest::newRow("standard exception") << 1 << QStringLiteral("boom.");
    QTest::newRow("anything else") << 2 << QStringLiteral("Unknown error.");
}

void TestGuard::errorInAHandlerIsShown() {
    QFETCH(int, kind);
    QFETCH(QString, shown);
    ScriptedDialogs dialogs;
    QPushButton button;
    ConnectGuarded(&button, &QPushButton::clicked, &button, [kind] {
        if (kind == 0)
            throw EConvertError(QStringLiteral("'x' is not a valid floating point value"));
        if (kind == 1) throw std::runtime_error("boom");
        // An int carries no message, so the box falls back to a fixed text.
        throw 42;
    });
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown[0].kind, ScriptedDialogs::Kind::Error);
    QCOMPARE(dialogs.shown[0].text, shown);
    QCOMPARE(dialogs.shown[0].caption, QStringLiteral("Purso"));
}

void TestGuard::handlerStopsAtTheFailingStep() {
    ScriptedDialogs dialogs;
    QStringList steps;
    RunGuarded([&] {
        steps << QStringLiteral("first");
        throw EDatabaseError(QStringLiteral("no table"));
        // Never reached: its absence from steps proves that the throw ended the handler.
        steps << QStringLiteral("second");
    });
    QCOMPARE(steps, QStringList{QStringLiteral("first")});
    QCOMPARE(dialogs.Texts(), QStringList{QStringLiteral("no table.")});
}

// A failing handler run from the event loop leaves the loop running: a later
// event is still delivered.
void TestGuard::eventLoopGoesOn() {
    ScriptedDialogs dialogs;
    QPushButton button;
    int clicks = 0;
    ConnectGuarded(&button, &QPushButton::clicked, &button, [&clicks] {
        // Counted before the throw, so the failing click is included in the two awaited below.
        if (++clicks == 1) throw std::runtime_error("first click fails");
    });
    // Zero timers fire only once events are processed, which QTRY_COMPARE does while it waits.
    QTimer::singleShot(0, &button, [&button] { button.click(); });
    QTimer::singleShot(0, &button, [&button] { button.click(); });
    QTRY_COMPARE(clicks, 2);
    QCOMPARE(dialogs.Texts(), QStringList{QStringLiteral("first click fails.")});
}

QTEST_MAIN(TestGuard)
#include "test_guard.moc"
