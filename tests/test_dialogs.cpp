/*
 * Exercises the program's message, error, confirmation and question boxes in two ways: through
 * ScriptedDialogs, which records each box and answers it from a queue, and as real QMessageBox
 * windows. A ScriptedDialogs takes over for as long as it is in scope, so a test of a real box
 * must have none alive. Since a real box holds up its caller until it is closed, the test queues
 * WhenBoxOpens first, then makes the call, and checks the BoxSeen snapshot after the call returns.
 * Table rows come from the slot with the _data suffix, which QtTest runs before the test it
 * belongs to.
 */
#include "common/core/errors.h"
#include "platform/widgets/application.h"
#include "platform/widgets/dialogs.h"
#include "tests/fixtures/scripted_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <stdexcept>

namespace {

// A copy of the box's state, needed because the checks run after the box has been closed.
struct BoxSeen {
    QString text;
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QMessageBox::StandardButton> buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    // Follows the order of box->buttons(), which tests shouldn't rely on; they sort the list
    // before comparing.
    QStringList buttonTexts;
    QString detailedText;
    QRect frame; // on the screen, as the box opened
};

// Waits for the real message box to open, notes what it shows, then lets
// answer close it the way a person would.
void WhenBoxOpens(BoxSeen& seen, const std::function<void(QMessageBox*)>& answer) {
    // The timer fires only once an event loop runs, and the modal box under test brings its own
    // loop. By then this function has returned, so answer is captured by copy, while seen stays a
    // reference and must outlive the box.
    QTimer::singleShot(0, qApp, [&seen, answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // No message box is up yet, so another zero timer is queued to look again on the next pass
        // of the event loop.
        if (!box) return WhenBoxOpens(seen, answer);
        seen.text = box->text();
        seen.caption = box->windowTitle();
        seen.icon = box->icon();
        for (QAbstractButton* button : box->buttons()) {
            seen.buttons << box->standardButton(button);
            seen.buttonTexts << button->text();
        }
        // A box may have no default button; the snapshot then keeps NoButton.
        if (box->defaultButton()) seen.defaultButton = box->standardButton(box->defaultButton());
        seen.detailedText = box->detailedText();
        // Taken before answer runs, because answer may unfold the details and change the size.
        seen.frame = box->frameGeometry();
        answer(box);
    });
}

void PressEscape(QMessageBox* box) {
    QTest::keyClick(box, Qt::Key_Escape);
}
void PressEnter(QMessageBox* box) {
    // Return goes to the box itself, which passes it on to its default button.
    QTest::keyClick(box, Qt::Key_Return);
}

} // namespace

class TestDialogs : public QObject {
    Q_OBJECT
private slots:
    void fullStop_data();
    void fullStop();
    void scriptedHostRecordsEveryBox();
    void scriptedHostAnswersFromItsQueue();
    void scriptedHostUninstallsItself();
    void showException_data();
    void showException();
    void realOneButtonBoxes_data();
    void realOneButtonBoxes();
    void realConfirmation_data();
    void realConfirmation();
    void realQuestion_data();
    void realQuestion();
    void longTextKeepsTheBoxOnTheScreen_data();
    void longTextKeepsTheBoxOnTheScreen();
};

// The rows fit one rule: a stop is added when the last character sorts after '.' (0x2E). Blank,
// '!', apostrophe and '-' sort before it and stay as they are; letters, digits and Chinese
// characters sort after it.
void TestDialogs::fullStop_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ends in a letter")
        << QStringLiteral("'abc' is not a valid floating point value")
        << QStringLiteral("'abc' is not a valid floating point value.");
    QTest::newRow("ends in an exclamation mark")
        << QStringLiteral("数据库连接失败!") << QStringLiteral("数据库连接失败!");
    QTest::newRow("ends in a full stop") << QStringLiteral("Done.") << QStringLiteral("Done.");
    QTest::newRow("ends in an apostrophe") << QStringLiteral("'x'") << QStringLiteral("'x'");
    QTest::newRow("ends in a hyphen") << QStringLiteral("a-") << QStringLiteral("a-");
    // '/' is 0x2F, the first code past the full stop, as '-' (0x2D) is the last before it;
    // together the two rows pin the boundary.
    QTest::newRow("ends in a slash") << QStringLiteral("a/") << QStringLiteral("a/.");
    QTest::newRow("ends in a digit") << QStringLiteral("error 42") << QStringLiteral("error 42.");
    QTest::newRow("ends in a Chinese character")
        << QStringLiteral("文件损坏") << QStringLiteral("文件损坏.");
    // The full-width mark is U+FF01, far above 0x2E, so unlike the ASCII '!' it still gets a stop.
    QTest::newRow("full-width exclamation sorts after")
        << QStringLiteral("失败！") << QStringLiteral("失败！.");
    QTest::newRow("ends in a blank") << QStringLiteral("a ") << QStringLiteral("a ");
    // With no last character to look at, the text must stay empty and not become a lone stop.
    QTest::newRow("empty") << QString() << QString();
}

// Each row is checked twice, on ErrorBoxText alone and on what ShowErrorBox hands to the host, so
// the two can't drift apart.
void TestDialogs::fullStop() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(ErrorBoxText(text), shown);
    ScriptedDialogs dialogs;
    ShowErrorBox(text);
    QCOMPARE(dialogs.Texts(), QStringList{shown});
}

void TestDialogs::scriptedHostRecordsEveryBox() {
    ScriptedDialogs dialogs;
    ShowMessage(QStringLiteral("保存成功"));
    QVERIFY(ConfirmBox(QStringLiteral("确定退出吗?")));
    ConfirmBox(QStringLiteral("另一个"), QStringLiteral("其它"));
    ShowErrorBox(QStringLiteral("坏了"));
    // Checked before the loop: QCOMPARE leaves the test on failure, so the indexes 0 to 3 below
    // are valid.
    QCOMPARE(dialogs.shown.size(), 4);
    const QList<ScriptedDialogs::Kind> kinds{
        ScriptedDialogs::Kind::Notice, ScriptedDialogs::Kind::Confirm,
        ScriptedDialogs::Kind::Confirm, ScriptedDialogs::Kind::Error};
    // Notices and errors carry the program's name, confirmations a default caption unless the
    // caller passes one, as the third box does.
    const QStringList captions{QStringLiteral("Purso"), QStringLiteral("提示"),
                               QStringLiteral("其它"), QStringLiteral("Purso")};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(dialogs.shown[i].kind, kinds[i]);
        QCOMPARE(dialogs.shown[i].caption, captions[i]);
    }
    // Only the error text gains a stop; the notice and the confirmations are recorded exactly as
    // passed.
    QCOMPARE(dialogs.Texts(),
             (QStringList{QStringLiteral("保存成功"), QStringLiteral("确定退出吗?"),
                          QStringLiteral("另一个"), QStringLiteral("坏了.")}));
}

// Answers leave the queue in the order they went in. The first three confirmations use it up, so
// the true added later goes to question 5 and question 6 finds nothing left.
void TestDialogs::scriptedHostAnswersFromItsQueue() {
    ScriptedDialogs dialogs;
    dialogs.AnswerNext(false);
    dialogs.AnswerNext(true);
    dialogs.AnswerNext(false);
    QCOMPARE(ConfirmBox(QStringLiteral("1")), false);
    QCOMPARE(ConfirmBox(QStringLiteral("2")), true);
    QCOMPARE(ConfirmBox(QStringLiteral("3")), false);
    QCOMPARE(ConfirmBox(QStringLiteral("4")), true); // an empty queue answers OK
    // Questions take their answers from the same queue; an empty one answers "否".
    dialogs.AnswerNext(true);
    QCOMPARE(AskYesNo(QStringLiteral("5")), true);
    QCOMPARE(AskYesNo(QStringLiteral("6")), false);
    QCOMPARE(dialogs.shown.last().kind, ScriptedDialogs::Kind::Question);
    QCOMPARE(dialogs.shown.last().caption, QStringLiteral("提示"));
}

// The inner block matters: leaving it destroys the scripted host, and only then can the second
// notice reach a real window.
void TestDialogs::scriptedHostUninstallsItself() {
    {
        ScriptedDialogs first;
        ShowMessage(QStringLiteral("a"));
        QCOMPARE(first.shown.size(), 1);
    }
    // The real boxes are back: this notice opens a QMessageBox.
    BoxSeen seen;
    WhenBoxOpens(seen, PressEnter);
    ShowMessage(QStringLiteral("b"));
    QCOMPARE(seen.text, QStringLiteral("b"));
}

// The kind column is an index into the errors array of showException, so rows and array must keep
// the same order.
void TestDialogs::showException_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("shown");
    QTest::newRow("conversion error")
        << 0 << QStringLiteral("'x' is not a valid floating point value.");
    QTest::newRow("database error") << 1 << QStringLiteral("数据库错误.");
    QTest::newRow("standard exception") << 2 << QStringLiteral("bad thing happened.");
}

void TestDialogs::showException() {
    QFETCH(int, kind);
    QFETCH(QString, shown);
    ScriptedDialogs dialogs;
    const EConvertError conversion(QStringLiteral("'x' is not a valid floating point value"));
    const EDatabaseError database(QStringLiteral("数据库错误"));
    const std::runtime_error standard("bad thing happened");
    // Pointers to the common base let a row pick its error by number, and ShowException sees each
    // one only as a std::exception. The message must come through whole, Chinese text included,
    // with the stop added.
    const std::exception* errors[] = {&conversion, &database, &standard};
    Application->ShowException(*errors[kind]);
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown[0].kind, ScriptedDialogs::Kind::Error);
    QCOMPARE(dialogs.shown[0].text, shown);
    QCOMPARE(dialogs.shown[0].caption, QStringLiteral("Purso"));
}

void TestDialogs::realOneButtonBoxes_data() {
    QTest::addColumn<bool>("error");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QMessageBox::Icon>("icon");
    QTest::newRow("notice") << false << QStringLiteral("请输入收入金额!")
                            << QStringLiteral("请输入收入金额!") << QMessageBox::NoIcon;
    QTest::newRow("error box") << true << QStringLiteral("'abc' is not a valid integer value")
                               << QStringLiteral("'abc' is not a valid integer value.")
                               << QMessageBox::Critical;
}

void TestDialogs::realOneButtonBoxes() {
    QFETCH(bool, error);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(QMessageBox::Icon, icon);
    BoxSeen seen;
    // The error box is closed with Escape and the notice with Enter, so each key is shown to work
    // on a box whose one button is OK.
    WhenBoxOpens(seen, error ? PressEscape : PressEnter);
    error ? ShowErrorBox(text) : ShowMessage(text);
    QCOMPARE(seen.text, shown);
    QCOMPARE(seen.caption, QStringLiteral("Purso"));
    QCOMPARE(seen.icon, icon);
    QCOMPARE(seen.buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
    // Short texts get no details section; longTextKeepsTheBoxOnTheScreen covers the case that
    // does.
    QCOMPARE(seen.detailedText, QString());
}

void TestDialogs::realConfirmation_data() {
    QTest::addColumn<bool>("pressOk");
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("Enter presses the default OK") << true << true;
    QTest::newRow("Escape cancels") << false << false;
}

void TestDialogs::realConfirmation() {
    QFETCH(bool, pressOk);
    QFETCH(bool, confirmed);
    BoxSeen seen;
    WhenBoxOpens(seen, pressOk ? PressEnter : PressEscape);
    QCOMPARE(ConfirmBox(QStringLiteral("确定要退出吗?")), confirmed);
    QCOMPARE(seen.caption, QStringLiteral("提示"));
    QCOMPARE(seen.icon, QMessageBox::NoIcon);
    // Button order varies with the platform's layout, so the test asks for two buttons and for
    // each by name, which also rules out a third.
    QCOMPARE(seen.buttons.size(), 2);
    QVERIFY(seen.buttons.contains(QMessageBox::Ok));
    QVERIFY(seen.buttons.contains(QMessageBox::Cancel));
    QCOMPARE(seen.defaultButton, QMessageBox::Ok);
    // Sorting goes by character code: 取 (U+53D6) comes before 确 (U+786E).
    seen.buttonTexts.sort();
    QCOMPARE(seen.buttonTexts, (QStringList{QStringLiteral("取消"), QStringLiteral("确定")}));
}

void TestDialogs::realQuestion_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("yes");
    QTest::newRow("Enter keeps the default 否") << QStringLiteral("Enter") << false;
    QTest::newRow("Escape answers 否") << QStringLiteral("Escape") << false;
    QTest::newRow("a click on 是") << QStringLiteral("是") << true;
}

// The question that guards typed input: "否", which keeps it, is what every
// key answers; only a deliberate "是" drops it.
void TestDialogs::realQuestion() {
    QFETCH(QString, answer);
    QFETCH(bool, yes);
    BoxSeen seen;
    // Any answer other than the two key names means a click on Yes, so the row named 是 takes the
    // last branch.
    WhenBoxOpens(seen, [answer](QMessageBox* box) {
        if (answer == u"Enter")
            PressEnter(box);
        else if (answer == u"Escape")
            PressEscape(box);
        else
            QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
    });
    QCOMPARE(AskYesNo(QStringLiteral("放弃未保存的输入？")), yes);
    QCOMPARE(seen.text, QStringLiteral("放弃未保存的输入？"));
    QCOMPARE(seen.caption, QStringLiteral("提示"));
    QCOMPARE(seen.icon, QMessageBox::NoIcon);
    QCOMPARE(seen.defaultButton, QMessageBox::No);
    // Sorted by code, 否 (U+5426) precedes 是 (U+662F), whatever order the platform shows them in.
    seen.buttonTexts.sort();
    QCOMPARE(seen.buttonTexts, (QStringList{QStringLiteral("否"), QStringLiteral("是")}));
}

// Texts as long as a failed statement with its whole cause can be: many short
// lines, or one long paragraph that wraps into many.
void TestDialogs::longTextKeepsTheBoxOnTheScreen_data() {
    QTest::addColumn<QString>("text");
    QStringList lines;
    for (int i = 1; i <= 400; ++i)
        lines << QStringLiteral("第%1行：读写磁盘出错").arg(i);
    QTest::newRow("400 lines") << lines.join(u'\n');
    // Nine characters repeated 2000 times make 18000 without a single line break, so only wrapping
    // gives the text its height.
    QTest::newRow("one long paragraph") << QStringLiteral("数据库文件已损坏，").repeated(2000);
}

void TestDialogs::longTextKeepsTheBoxOnTheScreen() {
    QFETCH(QString, text);
    const QString shown = ErrorBoxText(text);
    {
        // What the program asked to show, whole: the scripted host gets it as it was.
        ScriptedDialogs dialogs;
        ShowErrorBox(text);
        QCOMPARE(dialogs.Texts(), QStringList{shown});
    }
    BoxSeen seen;
    QRect withDetails;
    WhenBoxOpens(seen, [&withDetails](QMessageBox* box) {
        // The button that unfolds the detailed text has the action role, unlike OK, so it can be
        // found without knowing its label.
        for (QAbstractButton* button : box->buttons())
            if (box->buttonRole(button) == QMessageBox::ActionRole) button->click();
        // Lets the box lay itself out again after the click; the frame read next would otherwise
        // be the old one.
        QApplication::processEvents();
        withDetails = box->frameGeometry();
        PressEscape(box);
    });
    ShowErrorBox(text);

    // The available area leaves out space taken by the desktop, such as a task bar, so it is a
    // stricter limit than the full screen.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(seen.frame.height() <= screen.height(),
             qPrintable(QString::number(seen.frame.height())));
    QVERIFY2(withDetails.height() <= screen.height(),
             qPrintable(QString::number(withDetails.height())));
    QCOMPARE(seen.detailedText, shown);
    // For the long paragraph, 18000 characters plus the stop, the visible text must stay under
    // 4500.
    QVERIFY(seen.text.size() < shown.size() / 4);
    // Elided in the middle: the beginning and the end are there.
    QVERIFY(seen.text.contains(QStringLiteral("\n…\n")));
    // Section 0 is what stands before the marker and section 1 onward what follows it; they must
    // be a true beginning and end of the full text.
    QVERIFY(shown.startsWith(seen.text.section(QStringLiteral("\n…\n"), 0, 0)));
    QVERIFY(shown.endsWith(seen.text.section(QStringLiteral("\n…\n"), 1)));
    // An empty head or tail would pass the two checks above, so at least ten characters are
    // required at each end.
    QVERIFY(seen.text.startsWith(shown.left(10)));
    QVERIFY(seen.text.endsWith(shown.right(10)));
}

// The Q_OBJECT class is defined in this source file, so its moc output has to be included here,
// after the class.
QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"
