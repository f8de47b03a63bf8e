// The system initialisation page, driven through the real window: the balance
// editor with its key filter and checks, and the clearing of the history.
#include "store/ledger.h"
#include "tests/fixtures/store_entries.h"
#include "tests/fixtures/window_driver.h"

#include <QInputMethodEvent>
#include <QtTest>
#include <memory>
#include <optional>

namespace {

// In a key script, this character stands for the End key; every other
// character is typed as itself ("\b" is backspace).
constexpr char16_t kEndKey = u'→';

// One window on a fresh ledger with the given balance (no balance row at all
// when balance is null), the system page opened by its navigation button.
class SystemPage : public WindowDriver {
public:
    // The ledger is prepared before the window opens, so the balance line starts out with this
    // amount. The default is a row holding zero, which differs from passing nullopt.
    explicit SystemPage(std::optional<double> balance = 0.0) {
        // Tests whether a balance was given, not its value, so 0.0 still goes through SetYE.
        if (balance)
            SetYE(*balance);
        else
            ledger.Exec(QStringLiteral("delete from Base_ZT"));
        OpenWindow();
        Click(form->SpeedButton5);
    }

    void OpenEditor() const { Click(form->SYSInitYEButton); }

    // Sends the keys straight to the edit, whichever widget has the focus, so keys after a "\r"
    // would still land there. Apart from the End arrow a script must stay within Latin-1, because
    // toLatin1() turns other characters into 0.
    void Type(const QString& keys) const {
        for (QChar key : keys) {
            if (key == kEndKey)
                QTest::keyClick(form->SYSInitYEEdit, Qt::Key_End);
            else
                QTest::keyClick(form->SYSInitYEEdit, key.toLatin1());
        }
    }

    // Reads the table afresh, which lets a test tell what was stored from what the balance line
    // shows.
    QVariant StoredBalance() { return ledger.Scalar(QStringLiteral("select JE from Base_ZT")); }
};

// A failed check inside this helper marks the test as failed but returns from the helper alone;
// the calling test goes on with its next line. The same holds for VerifyEditor.
void VerifyMenu(const TMainForm& form) {
    QVERIFY(!form.SYSInitYEGroupBox->isVisible());
    QVERIFY(form.SYSInitYEButton->isEnabled());
    QVERIFY(form.SYSInitCButton->isEnabled());
    QCOMPARE(form.PageControl1->size(), QSize(193, 159));
    QCOMPARE(form.Image2->geometry(), QRect(313, 8, 16, 16));
}

// The page control is 385 - 193 = 192 wider than in the menu, and the image stands 505 - 313 = 192
// further right, so the gap between them is the same in both states. Both menu buttons are
// disabled while the editor is open.
void VerifyEditor(const TMainForm& form) {
    QVERIFY(form.SYSInitYEGroupBox->isVisible());
    QVERIFY(!form.SYSInitYEButton->isEnabled());
    QVERIFY(!form.SYSInitCButton->isEnabled());
    QCOMPARE(form.PageControl1->size(), QSize(385, 159));
    QCOMPARE(form.Image2->geometry(), QRect(505, 8, 16, 16));
}

} // namespace

// The tests open their own window on their own ledger, so a balance stored or a table dropped in
// one does not reach the next.
class TestSysinitPage : public QObject {
    Q_OBJECT

private slots:
    void opensInTheMenu();
    void editorShowsTheBalanceSelected_data();
    void editorShowsTheBalanceSelected();
    void typedBalanceStored_data();
    void typedBalanceStored();
    void blankTextRefused_data();
    void blankTextRefused();
    void textThatIsNoNumberFails_data();
    void textThatIsNoNumberFails();
    void enterOnlyMovesToOk();
    void inputMethodTextFiltered();
    void enterTwiceStores();
    void tabOrderOfTheEditor();
    void failedStoreKeepsTheEditor();
    void cancelStoresNothing();
    void withoutBalanceRowNothingIsStored();
    void clearingTheHistory_data();
    void clearingTheHistory();
};

void TestSysinitPage::opensInTheMenu() {
    SystemPage page;
    QCOMPARE(page.form->PageControl1->currentWidget(), page.form->TabSheet5);
    VerifyMenu(*page.form);
    QVERIFY(page.dialogs.shown.isEmpty());

    // Opening the page again from the editor starts in the menu.
    page.OpenEditor();
    page.Click(page.form->SpeedButton5);
    VerifyMenu(*page.form);
}

void TestSysinitPage::editorShowsTheBalanceSelected_data() {
    QTest::addColumn<double>("balance");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << QStringLiteral("0");
    QTest::newRow("whole") << 100.0 << QStringLiteral("100");
    QTest::newRow("fraction without trailing zeros") << 1234.50 << QStringLiteral("1234.5");
    QTest::newRow("negative keeps its sign") << -20.25 << QStringLiteral("-20.25");
    // In binary the sum is slightly above 0.3, about 0.30000000000000004. Rounded to fifteen
    // digits it reads 0.3, and the extra digits must not show up in the editor.
    QTest::newRow("fifteen significant digits") << 0.1 + 0.2 << QStringLiteral("0.3");
}

void TestSysinitPage::editorShowsTheBalanceSelected() {
    QFETCH(double, balance);
    QFETCH(QString, text);
    SystemPage page(balance);
    // Qt gives the keyboard focus to a widget in the active window, so the tests that read
    // FocusName() ask for this first.
    QVERIFY(page.Active());
    page.OpenEditor();
    VerifyEditor(*page.form);
    QCOMPARE(page.form->SYSInitYEEdit->text(), text);
    QCOMPARE(page.form->SYSInitYEEdit->selectedText(), text);
    QCOMPARE(page.FocusName(), QStringLiteral("SYSInitYEEdit"));

    // The whole text is selected, so the digit replaces it: 100 becomes 7 and not 1007.
    page.Type(QStringLiteral("7"));
    QCOMPARE(page.form->SYSInitYEEdit->text(), QStringLiteral("7"));
    QVERIFY(page.dialogs.shown.isEmpty());
}

// The text column is what the edit holds after the keys, and stored is what OK makes of it. They
// are kept apart because a text such as "1." is left as typed but stored as 1.
void TestSysinitPage::typedBalanceStored_data() {
    QTest::addColumn<double>("opening");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("label");
    // A point with no digits counts as zero and not as an error. It is accepted as the first key
    // because the opening text, 100, has no point.
    QTest::newRow("point alone") << 100.0 << QStringLiteral(".") << QStringLiteral(".") << 0.0
                                 << QStringLiteral("0 元");
    QTest::newRow("trailing point")
        << 100.0 << QStringLiteral("1.") << QStringLiteral("1.") << 1.0 << QStringLiteral("1 元");
    QTest::newRow("leading point")
        << 100.0 << QStringLiteral(".5") << QStringLiteral(".5") << 0.5 << QStringLiteral("0.5 元");
    // The second point is dropped and the typing goes on, so 1.2.3 turns into 1.23.
    QTest::newRow("second point dropped")
        << 100.0 << QStringLiteral("1.2.3") << QStringLiteral("1.23") << 1.23
        << QStringLiteral("1.23 元");
    // Of "-4a 2e" the digits 4 and 2 are left. Neither a minus nor an exponent can be typed.
    QTest::newRow("letters, blanks and minus dropped")
        << 100.0 << QStringLiteral("-4a 2e") << QStringLiteral("42") << 42.0
        << QStringLiteral("42 元");
    // The filter looks at the text as it stands before the key. The selected 1234.5 still holds a
    // point, so the typed one is dropped, and then 7 replaces the selection.
    QTest::newRow("point dropped while the selection holds one")
        << 1234.5 << QStringLiteral(".7") << QStringLiteral("7") << 7.0 << QStringLiteral("7 元");
    // Here the 3 has already replaced 1234.5 when the point arrives, so no other point is in the
    // way.
    QTest::newRow("point accepted after a digit replaced the selection")
        << 1234.5 << QStringLiteral("3.5") << QStringLiteral("3.5") << 3.5
        << QStringLiteral("3.5 元");
    // A minus cannot be typed, but one that came with the stored balance stays and is stored
    // again.
    QTest::newRow("negative confirmed unchanged")
        << -20.25 << QString() << QStringLiteral("-20.25") << -20.25 << QStringLiteral("-20.25 元");
    // End drops the selection, two backspaces turn -20.25 into "-20.", and 75 completes -20.75.
    QTest::newRow("negative with only digits edited")
        << -20.25 << QStringLiteral("→\b\b75") << QStringLiteral("-20.75") << -20.75
        << QStringLiteral("-20.75 元");
    // With the whole text selected, a single backspace empties the edit.
    QTest::newRow("erased and typed again")
        << 55.0 << QStringLiteral("\b0") << QStringLiteral("0") << 0.0 << QStringLiteral("0 元");
}

void TestSysinitPage::typedBalanceStored() {
    QFETCH(double, opening);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(double, stored);
    QFETCH(QString, label);
    SystemPage page(opening);
    page.OpenEditor();
    page.Type(keys);
    // Checked before OK is clicked, so a fault in the key filter is told apart from one in
    // storing.
    QCOMPARE(page.form->SYSInitYEEdit->text(), text);
    page.Click(page.form->SYSInitYEOKButton);

    // If a dialog did appear, its text is printed with the failure.
    QVERIFY2(page.dialogs.shown.isEmpty(), qPrintable(page.dialogs.Texts().join(u'|')));
    QCOMPARE(page.StoredBalance().toDouble(), stored);
    QCOMPARE(page.form->ZTJELabel->text(), label);
    VerifyMenu(*page.form);
}

void TestSysinitPage::blankTextRefused_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("pasted"); // set as only pasting can bring it
    QTest::newRow("erased") << QStringLiteral("\b") << QString();
    // The key filter drops blanks, so this text has to be set directly. Spaces and tabs must count
    // as no entry, like an empty edit.
    QTest::newRow("blanks only") << QString() << QStringLiteral("   ");
    QTest::newRow("a tab") << QString() << QStringLiteral("\t");
}

void TestSysinitPage::blankTextRefused() {
    QFETCH(QString, keys);
    QFETCH(QString, pasted);
    SystemPage page(88.0);
    QVERIFY(page.Active());
    page.OpenEditor();
    page.Type(keys);
    // setText() sends no key events, so the text skips the key filter as pasted text would have
    // to.
    if (!pasted.isEmpty()) page.form->SYSInitYEEdit->setText(pasted);
    page.Click(page.form->SYSInitYEOKButton);

    QCOMPARE(page.dialogs.Texts(),
             QStringList(QStringLiteral("请输入要修改的余额,若当前无余额请输入\"0\"")));
    // A blank entry is answered with a notice, not with the error box that unreadable numbers get.
    QCOMPARE(page.dialogs.shown[0].kind, ScriptedDialogs::Kind::Notice);
    // The click on OK had a chance to take the focus, so the handler must put it back into the
    // edit for the next attempt.
    QCOMPARE(page.FocusName(), QStringLiteral("SYSInitYEEdit"));
    VerifyEditor(*page.form);
    QCOMPARE(page.StoredBalance().toDouble(), 88.0);
    QCOMPARE(page.form->ZTJELabel->text(), QStringLiteral("88 元"));
}

void TestSysinitPage::textThatIsNoNumberFails_data() {
    QTest::addColumn<double>("opening");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("error");
    QTest::newRow("letters pasted") << 5.0 << QString() << QStringLiteral("abc")
                                    << QStringLiteral("'abc' is not a valid floating point value.");
    // Typing cannot produce this, since the filter drops the second point, but the conversion
    // still has to refuse it.
    QTest::newRow("two points pasted")
        << 5.0 << QString() << QStringLiteral("1.2.3")
        << QStringLiteral("'1.2.3' is not a valid floating point value.");
    // Keys alone lead here: End and one backspace turn "-5" into "-", because the filter does not
    // remove the minus already there.
    QTest::newRow("minus left alone") << -5.0 << QStringLiteral("→\b") << QString()
                                      << QStringLiteral("'-' is not a valid floating point value.");
}

// These texts are not blank, so they get past the check for an empty entry and fail when converted
// to a number. The error names the text, the editor stays open and the old balance remains.
void TestSysinitPage::textThatIsNoNumberFails() {
    QFETCH(double, opening);
    QFETCH(QString, keys);
    QFETCH(QString, pasted);
    QFETCH(QString, error);
    SystemPage page(opening);
    page.OpenEditor();
    page.Type(keys);
    if (!pasted.isEmpty()) page.form->SYSInitYEEdit->setText(pasted);
    page.Click(page.form->SYSInitYEOKButton);

    QCOMPARE(page.dialogs.Texts(), QStringList(error));
    QCOMPARE(page.dialogs.shown[0].kind, ScriptedDialogs::Kind::Error);
    VerifyEditor(*page.form);
    QCOMPARE(page.StoredBalance().toDouble(), opening);
}

void TestSysinitPage::enterOnlyMovesToOk() {
    SystemPage page(10.0);
    QVERIFY(page.Active());
    page.OpenEditor();
    // The 3 replaces the selected 10, and the Enter moves the focus to OK without pressing it, so
    // nothing is stored yet.
    page.Type(QStringLiteral("3\r"));
    QCOMPARE(page.FocusName(), QStringLiteral("SYSInitYEOKButton"));
    QCOMPARE(page.form->SYSInitYEEdit->text(), QStringLiteral("3"));
    VerifyEditor(*page.form);
    QCOMPARE(page.StoredBalance().toDouble(), 10.0);
    QVERIFY(page.dialogs.shown.isEmpty());
}

// Text that an input method commits passes the same filter as typed keys:
// only the digits and one point survive.
void TestSysinitPage::inputMethodTextFiltered() {
    SystemPage page(10.0);
    page.OpenEditor();
    // Starts from an empty edit, so whatever is left at the end came from the commits below.
    page.form->SYSInitYEEdit->clear();
    // The Chinese numeral and the full-width digits are dropped, although Unicode treats the
    // latter as digits. Of "-3" the 3 is kept, so a commit is filtered character by character and
    // not refused as a whole.
    for (const QString& text :
         {QStringLiteral("五"), QStringLiteral("１２"), QStringLiteral("-3")}) {
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QCoreApplication::sendEvent(page.form->SYSInitYEEdit, &commit);
    }
    QCOMPARE(page.form->SYSInitYEEdit->text(), QStringLiteral("3"));
}

// Enter moves to "确定", and Enter on the focused button presses it, so the
// keyboard alone sets the balance.
void TestSysinitPage::enterTwiceStores() {
    SystemPage page(10.0);
    QVERIFY(page.Active());
    page.OpenEditor();
    page.Type(QStringLiteral("42\r"));
    // Goes to whichever widget has the focus, so the balance is stored only if the first Enter
    // really moved it to OK.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Handlers that the key press left queued have to run before the results are read.
    RunQueuedHandlers();
    QVERIFY(page.dialogs.shown.isEmpty());
    QCOMPARE(page.StoredBalance().toDouble(), 42.0);
    QCOMPARE(page.form->ZTJELabel->text(), QStringLiteral("42 元"));
    VerifyMenu(*page.form);
}

void TestSysinitPage::tabOrderOfTheEditor() {
    SystemPage page(10.0);
    QVERIFY(page.Active());
    page.OpenEditor();
    // The list starts with the edit, which has the focus on opening, and two Tabs add the other
    // two names.
    QStringList order{page.FocusName()};
    for (int i = 0; i < 2; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << page.FocusName();
    }
    QCOMPARE(order,
             QStringList({QStringLiteral("SYSInitYEEdit"), QStringLiteral("SYSInitYEOKButton"),
                          QStringLiteral("SYSInitYEEscButton")}));
}

// A database error while storing ends the handler there: the error box shows
// it, the editor stays open and the balance line keeps the old balance.
void TestSysinitPage::failedStoreKeepsTheEditor() {
    SystemPage page(10.0);
    page.OpenEditor();
    page.Type(QStringLiteral("5"));
    // The table goes after the window and the editor have read the balance, so the statement that
    // fails is the one run by OK.
    page.ledger.Exec(QStringLiteral("drop table Base_ZT"));
    page.Click(page.form->SYSInitYEOKButton);

    QCOMPARE(page.dialogs.shown.size(), 1);
    QCOMPARE(page.dialogs.shown[0].kind, ScriptedDialogs::Kind::Error);
    // The text comes from the database layer, so the test asks that there is one and not for its
    // wording.
    QVERIFY(!page.dialogs.shown[0].text.isEmpty());
    VerifyEditor(*page.form);
    // The typed text survives the failure. With the table gone the stored balance cannot be read
    // back, which leaves the edit and the label to check.
    QCOMPARE(page.form->SYSInitYEEdit->text(), QStringLiteral("5"));
    QCOMPARE(page.form->ZTJELabel->text(), QStringLiteral("10 元"));
}

void TestSysinitPage::cancelStoresNothing() {
    SystemPage page(10.0);
    page.OpenEditor();
    page.Type(QStringLiteral("999"));
    page.Click(page.form->SYSInitYEEscButton);
    // Cancelling ends in the same menu state as storing, so it is the ledger and the balance line
    // that tell the two apart.
    VerifyMenu(*page.form);
    QCOMPARE(page.StoredBalance().toDouble(), 10.0);
    QCOMPARE(page.form->ZTJELabel->text(), QStringLiteral("10 元"));

    // The editor is refilled from the stored balance when opened again.
    page.OpenEditor();
    QCOMPARE(page.form->SYSInitYEEdit->text(), QStringLiteral("10"));
    QVERIFY(page.dialogs.shown.isEmpty());
}

void TestSysinitPage::withoutBalanceRowNothingIsStored() {
    // Passing nullopt deletes the balance row, and both the balance line and the editor then show
    // 0.
    SystemPage page(std::nullopt);
    QCOMPARE(page.form->ZTJELabel->text(), QStringLiteral("0 元"));
    page.OpenEditor();
    QCOMPARE(page.form->SYSInitYEEdit->text(), QStringLiteral("0"));
    page.Type(QStringLiteral("5"));
    page.Click(page.form->SYSInitYEOKButton);

    QVERIFY(page.dialogs.shown.isEmpty());
    // Storing changes an existing row and does not add one. With no row there it does nothing and
    // raises no error, so the count stays 0.
    QCOMPARE(page.ledger.Scalar(QStringLiteral("select count(*) from Base_ZT")).toInt(), 0);
    // The line shows 0 and not the typed 5, so it does not simply repeat the editor.
    QCOMPARE(page.form->ZTJELabel->text(), QStringLiteral("0 元"));
    VerifyMenu(*page.form);
}

void TestSysinitPage::clearingTheHistory_data() {
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("OK clears") << true;
    QTest::newRow("Cancel keeps") << false;
}

void TestSysinitPage::clearingTheHistory() {
    QFETCH(bool, confirmed);
    SystemPage page(200.0);
    LedgerFixture& ledger = page.ledger;
    // Both entries go straight into the ledger and move the balance there: 200 + 100 - 30 = 270.
    SaveSZ(Entry(QStringLiteral("SR080315001"), Day(2008, 3, 15), kIncome, 100));
    SaveSZ(Entry(QStringLiteral("ZC080316001"), Day(2008, 3, 16), kExpense, 30,
                 QStringLiteral("餐费")));
    // Counted beforehand, because clearing the history must leave the items alone whatever number
    // the ledger holds.
    const QVariant items = ledger.Scalar(QStringLiteral("select count(*) from Base_SZItem"));
    // The answer has to be set before the click, since the question is asked while the click is
    // being handled.
    page.dialogs.AnswerNext(confirmed);
    page.Click(page.form->SYSInitCButton);

    QCOMPARE(page.dialogs.Texts(), QStringList(QStringLiteral("确定要清除历史收支记录吗?")));
    QCOMPARE(page.dialogs.shown[0].kind, ScriptedDialogs::Kind::Confirm);
    QCOMPARE(page.dialogs.shown[0].caption, QStringLiteral("提示"));
    // Both entries go when confirmed, and both stay when cancelled.
    QCOMPARE(ledger.Scalar(QStringLiteral("select count(*) from Base_SZ")).toInt(),
             confirmed ? 0 : 2);
    QCOMPARE(ledger.Scalar(QStringLiteral("select count(*) from Base_SZItem")), items);
    // Removing the entries does not undo their effect on the balance, so it is 270 in both cases.
    QCOMPARE(page.StoredBalance().toDouble(), 270.0);
    // The line still shows the opening 200: the entries were saved without the window, and neither
    // answer makes it read the balance again.
    QCOMPARE(page.form->ZTJELabel->text(), QStringLiteral("200 元"));
    VerifyMenu(*page.form);
}

// The tests share the one QApplication made here, while their windows come and go with each
// SystemPage.
QTEST_MAIN(TestSysinitPage)
#include "test_sysinit_page.moc"
