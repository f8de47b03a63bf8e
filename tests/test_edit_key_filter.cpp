/*
 * Tests EditKeyFilter, which decides what may be typed into an amount box, and SetOnKeyPress,
 * which puts such a handler in front of a QLineEdit. The handler gets each character by reference:
 * left alone it is typed, changed it is typed as changed, and set to zero it is dropped. The
 * filter is first called directly with a text and a key, then through simulated typing; the later
 * tests use handlers of their own to show which keys arrive and what happens when one fails or is
 * replaced.
 */
#include "platform/widgets/keypress.h"
#include "tests/fixtures/scripted_dialogs.h"
#include "ui/editkeyfilter.h"

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <stdexcept>

// An amount box wired the way the pages wire theirs.
class AmountEdit {
public:
    AmountEdit() {
        // The handler keeps a pointer to this object, so it must not move; the QLineEdit member,
        // which can't be copied, sees to that.
        SetOnKeyPress(&edit, [this](char& key) { key = EditKeyFilter(key, &edit); });
    }
    QLineEdit edit;
};

class TestEditKeyFilter : public QObject {
    Q_OBJECT
private slots:
    void filter_data();
    void filter();
    void typing_data();
    void typing();
    void pointOverSelectedPointIsRefused();
    void enterAndEscapeReachTheHandler();
    void keysWithoutTextBehaveNormally();
    void clipboardKeysAreCharacters();
    void replacedKeyIsTyped();
    void failingHandlerDropsTheKeyAndShowsTheError();
    void inputMethodTextIsFiltered();
    void newHandlerReplacesTheOld();
};

void TestEditKeyFilter::filter_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    // The text already in the box decides: "12.5" has a point, so another gives 0, while "125"
    // lets it through.
    QTest::newRow("point with a point") << QStringLiteral("12.5") << int('.') << 0;
    QTest::newRow("point without one") << QStringLiteral("125") << int('.') << int('.');
    QTest::newRow("point in an empty box") << QString() << int('.') << int('.');
    // A minus is refused wherever it is typed, even in an empty box, so no negative amount can be
    // keyed in.
    QTest::newRow("minus") << QStringLiteral("125") << int('-') << 0;
    QTest::newRow("minus in an empty box") << QString() << int('-') << 0;
    QTest::newRow("plus") << QString() << int('+') << 0;
    QTest::newRow("comma") << QString() << int(',') << 0;
    QTest::newRow("space") << QString() << int(' ') << 0;
    QTest::newRow("letter") << QString() << int('e') << 0;
    // Backspace arrives as character 8 and must pass, or typed digits could not be deleted.
    QTest::newRow("backspace with a point") << QStringLiteral("1.5") << 8 << 8;
    QTest::newRow("enter") << QString() << 13 << 0;
    QTest::newRow("escape") << QString() << 27 << 0;
    // 3, 22 and 24 are the characters that Ctrl+C, Ctrl+V and Ctrl+X produce, as
    // clipboardKeysAreCharacters shows; the filter turns them all down.
    QTest::newRow("copy") << QString() << 3 << 0;
    QTest::newRow("paste") << QString() << 22 << 0;
    QTest::newRow("cut") << QString() << 24 << 0;
    QTest::newRow("nul") << QString() << 0 << 0;
    // Where char is signed this value is negative, so the row also covers keys below zero.
    QTest::newRow("high byte") << QString() << int(char(0xb5)) << 0;
    for (char digit = '0'; digit <= '9'; ++digit)
        QTest::newRow(qPrintable(QStringLiteral("digit ") + QChar::fromLatin1(digit)))
            << QStringLiteral("1.5") << int(digit) << int(digit);
}

void TestEditKeyFilter::filter() {
    QFETCH(QString, text);
    QFETCH(int, key);
    QFETCH(int, result);
    QLineEdit edit(text);
    QCOMPARE(int(EditKeyFilter(char(key), &edit)), result);
}

void TestEditKeyFilter::typing_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("amount") << QStringLiteral("123.45") << QStringLiteral("123.45");
    // At the second point the box holds "1.2", so that point is dropped and the 3 lands right
    // after the 2.
    QTest::newRow("second point dropped") << QStringLiteral("1.2.3") << QStringLiteral("1.23");
    QTest::newRow("leading point") << QStringLiteral(".5") << QStringLiteral(".5");
    // The filter judges single keys, not whole numbers: "12." and a lone "." can stand in the box,
    // and whoever reads the amount has to expect them.
    QTest::newRow("trailing point") << QStringLiteral("12.") << QStringLiteral("12.");
    QTest::newRow("lone point") << QStringLiteral(".") << QStringLiteral(".");
    QTest::newRow("sign and letters dropped")
        << QStringLiteral("-1e5+x, 2") << QStringLiteral("152");
}

void TestEditKeyFilter::typing() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    AmountEdit amount;
    QTest::keyClicks(&amount.edit, typed);
    QCOMPARE(amount.edit.text(), shown);
}

// The filter looks at the whole text, selected or not. A point typed over the selected "12.5" is
// refused although it would have replaced the old one; the 7 does replace everything, and after it
// a point is allowed.
void TestEditKeyFilter::pointOverSelectedPointIsRefused() {
    AmountEdit amount;
    amount.edit.setText(QStringLiteral("12.5"));
    amount.edit.selectAll();
    QTest::keyClick(&amount.edit, '.');
    QCOMPARE(amount.edit.text(), QStringLiteral("12.5"));
    QTest::keyClick(&amount.edit, '7');
    QTest::keyClick(&amount.edit, '.');
    QCOMPARE(amount.edit.text(), QStringLiteral("7."));
    QTest::keyClick(&amount.edit, Qt::Key_Backspace);
    QTest::keyClick(&amount.edit, Qt::Key_Backspace);
    QCOMPARE(amount.edit.text(), QString());
}

void TestEditKeyFilter::enterAndEscapeReachTheHandler() {
    QLineEdit edit;
    QList<int> seen;
    SetOnKeyPress(&edit, [&](char& key) {
        seen << key;
        // Zeroing the key keeps it from the QLineEdit, which is why returnPressed is never emitted
        // below.
        if (key == purso::keys::kEnter) key = purso::keys::kNone; // the page acts on Enter itself
    });
    QSignalSpy returnPressed(&edit, &QLineEdit::returnPressed);
    QTest::keyClick(&edit, Qt::Key_Return);
    QTest::keyClick(&edit, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(&edit, Qt::Key_Escape);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    // Return and the keypad's Enter both arrive as 13, so a handler needs only one test for them.
    QCOMPARE(seen, (QList<int>{13, 13, 27, 8}));
    QCOMPARE(returnPressed.count(), 0);
}

// The handler would drop anything it was given, so the edits below prove that these keys go past
// it.
void TestEditKeyFilter::keysWithoutTextBehaveNormally() {
    QLineEdit edit(QStringLiteral("12.5"));
    int calls = 0;
    SetOnKeyPress(&edit, [&](char& key) {
        ++calls;
        key = 0;
    });
    edit.setCursorPosition(4);
    QTest::keyClick(&edit, Qt::Key_Left);
    QTest::keyClick(&edit, Qt::Key_Home);
    // Home has moved the cursor to 0, so Delete removes the 1 and leaves "2.5". Unlike Backspace,
    // Delete never reaches the handler.
    QTest::keyClick(&edit, Qt::Key_Delete);
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(calls, 0);
    QCOMPARE(edit.text(), QStringLiteral("2.5"));
    QVERIFY(edit.hasSelectedText());
}

void TestEditKeyFilter::clipboardKeysAreCharacters() {
    QLineEdit edit;
    QList<int> seen;
    SetOnKeyPress(&edit, [&](char& key) { seen << key; });
    QTest::keyClick(&edit, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(&edit, Qt::Key_X, Qt::ControlModifier);
    // Ctrl with a letter gives the letter's place in the alphabet: C is 3, V is 22, X is 24.
    QCOMPARE(seen, (QList<int>{3, 22, 24}));
}

void TestEditKeyFilter::replacedKeyIsTyped() {
    QLineEdit edit;
    SetOnKeyPress(&edit, [](char& key) {
        if (key == ',') key = '.';
    });
    QTest::keyClicks(&edit, QStringLiteral("1,5"));
    QCOMPARE(edit.text(), QStringLiteral("1.5"));
}

void TestEditKeyFilter::failingHandlerDropsTheKeyAndShowsTheError() {
    // Catches the error box; a real one would wait for someone to close it and hold up the test.
    ScriptedDialogs dialogs;
    QLineEdit edit;
    SetOnKeyPress(&edit, [](char& key) {
        if (key == 'x') throw std::runtime_error("bad key");
    });
    QTest::keyClicks(&edit, QStringLiteral("axb"));
    // The x is lost with its exception, but the b after it is typed, so one failure doesn't
    // disable the handler or the box.
    QCOMPARE(edit.text(), QStringLiteral("ab"));
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown[0].kind, ScriptedDialogs::Kind::Error);
    QCOMPARE(dialogs.shown[0].text, QStringLiteral("bad key."));
}

void TestEditKeyFilter::inputMethodTextIsFiltered() {
    AmountEdit amount;
    QInputMethodEvent commit;
    // One commit carries several characters, and each is judged by itself: the full-width １ and 五
    // are dropped, while 2, the point and 3 stay.
    commit.setCommitString(QStringLiteral("１2五.3"));
    QCoreApplication::sendEvent(&amount.edit, &commit);
    QCOMPARE(amount.edit.text(), QStringLiteral("2.3"));
}

void TestEditKeyFilter::newHandlerReplacesTheOld() {
    QLineEdit edit;
    int oldCalls = 0;
    SetOnKeyPress(&edit, [&](char&) { ++oldCalls; });
    // Handlers don't chain: setting a second one removes the first, so oldCalls stays 0 and only
    // the new rule, which drops 'a', applies.
    SetOnKeyPress(&edit, [](char& key) { key = key == 'a' ? purso::keys::kNone : key; });
    QTest::keyClicks(&edit, QStringLiteral("abc"));
    QCOMPARE(oldCalls, 0);
    QCOMPARE(edit.text(), QStringLiteral("bc"));
}

QTEST_MAIN(TestEditKeyFilter)
#include "test_edit_key_filter.moc"
