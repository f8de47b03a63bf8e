// The income and expense entry pages, driven as a person would: the navigation
// button, typing into the real boxes, picking an item, clicking "保存".
#include "common/core/dates.h"
#include "common/core/decimal_sum.h"
#include "common/core/numbers.h"
#include "platform/widgets/datepicker.h"
#include "tests/fixtures/ledger_fixture.h"
#include "tests/fixtures/scripted_dialogs.h"
#include "tests/fixtures/window_driver.h"
#include "ui/FMain.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// Init() installs this as the clock, so "today" is 15 March 2008 in each test. The expected entry
// numbers are built from it: the page's prefix, then 080315 for the date, then a three-digit
// sequence, which gives SR080315001 for the first income of the day.
const QDateTime kNow(QDate(2008, 3, 15), QTime(10, 30));

// What tells the two pages apart, as the user sees it.
struct PageTexts {
    // It serves twice: it begins the entry numbers, and it begins the object names of the page's
    // controls, so "SR" with "SaveButton" is looked up as "SRSaveButton".
    QString prefix;
    QString type;
    QString openButton;
    QString amountMessage;
    QString itemMessage;
    QString savedMessage;
    QString usedUpMessage;
    // Multiplies the amount when a test works out the expected balance from 100: with 30.25 the
    // income page must reach 130.25 and the expense page 69.75.
    double balanceSign;
    QStringList items; // the catalogue of the page's type, as the fixture stores it
};

// The values fill PageTexts in member order, and most of them are plain strings, so a swapped pair
// still compiles. A new field has to go to the same place in both lists. A prefix other than "SR"
// gets the expense texts.
PageTexts Texts(const QString& prefix) {
    if (prefix == QStringLiteral("SR"))
        return {QStringLiteral("SR"),
                QStringLiteral("收入"),
                QStringLiteral("SpeedButton1"),
                QStringLiteral("请输入收入金额!"),
                QStringLiteral("请输入或选择收入项目!"),
                QStringLiteral("保存成功，可继续输入下一笔收入记录或进行其它操作!"),
                QStringLiteral("当日收入单号已用完，不能再保存收入记录!"),
                1.0,
                {QStringLiteral("工资"), QStringLiteral("奖金")}};
    return {QStringLiteral("ZC"),
            QStringLiteral("支出"),
            QStringLiteral("SpeedButton2"),
            QStringLiteral("请输入支出金额!"),
            QStringLiteral("请输入或选择支出项目!"),
            QStringLiteral("保存成功，可继续输入下一笔支出记录或进行其它操作!"),
            QStringLiteral("当日支出单号已用完，不能再保存支出记录!"),
            -1.0,
            {QStringLiteral("餐饮"), QStringLiteral("交通")}};
}

// Sees the window at the moment a notice shows, before the user closes it.
class WatchingDialogs : public ScriptedDialogs {
public:
    // Stays empty unless a test sets it. init() makes a new WatchingDialogs for each run, so a
    // callback that refers to one test's locals does not reach the next test.
    std::function<void()> onNotice;
    void Notice(const QString& text, const QString& caption) override {
        // The callback comes before the base class handles the notice, so it reads the window as
        // it stands when the program asks for the box, not as it is after the box has been dealt
        // with.
        if (onNotice) onNotice();
        ScriptedDialogs::Notice(text, caption);
    }
};

} // namespace

// QtTest calls init() and cleanup() around each data row of each slot, so no test sees another's
// entries or boxes. A test usually puts rows into the ledger if it needs them, calls Open(), fills
// the page through the control accessors, calls Save(), and then compares the boxes shown, the
// controls and the database.
class TestEntryPages : public QObject {
    Q_OBJECT

private slots:
    // Every test runs on both pages.
    void initTestCase_data();
    void init();
    void cleanup();

    void opensFreshEachTime();
    void tabsThroughPage();
    void checksAmountBeforeItem_data();
    void checksAmountBeforeItem();
    void storesTypedAmount_data();
    void storesTypedAmount();
    void refusesPastedAmount_data();
    void refusesPastedAmount();
    void resetsToTodayAfterSave();
    void renumbersOnDateChange();
    void emptyCatalogueEndsWithItemMessage();
    void refusesUsedUpDay();
    void amountBoxTakesDigitsAndMovesOnEnter();
    void storesRemarkLines();
    void keepsPageWhenStoreFails();
    void refusesAmountItCannotHold_data();
    void refusesAmountItCannotHold();
    void doubleClickSavesOnce();

private:
    // Opens the page through its navigation button.
    void Open();
    // Stores an entry of the page's type with the number prefix + number.
    void StoreEntry(const QString& number, const QString& date);
    void PickItem(const QString& name);
    void Save();
    QString Name(const char* role) const { return page_.prefix + QString::fromLatin1(role); }
    // The object name and the widget class must both match for findChild to return anything. A
    // control that was renamed or changed to another class stops a build with assertions here, not
    // later at some unrelated use.
    template <class W> W* Control(const char* role) const {
        W* widget = form_->findChild<W*>(Name(role));
        Q_ASSERT(widget);
        return widget;
    }
    QLineEdit* AmountEdit() const { return Control<QLineEdit>("JEEdit"); }
    QComboBox* ItemBox() const { return Control<QComboBox>("ItemComboBox"); }
    QPlainTextEdit* RemarkMemo() const { return Control<QPlainTextEdit>("RemarkMemo"); }
    TDateTimePicker* DatePicker() const { return Control<TDateTimePicker>("DateTimePicker"); }
    QLineEdit* DHEdit() const { return Control<QLineEdit>("DHEdit"); }
    // Counts the rows of both types, and those put there by StoreEntry() too, so a test that
    // prepares entries has to include them in the number it expects.
    int EntryCount() const {
        return ledger_->Scalar(QStringLiteral("select count(*) from Base_SZ")).toInt();
    }
    // The list grows over the whole test. After a second save the earlier message is still in it,
    // so such a test compares both texts or looks at the last one.
    QStringList ShownTexts() const { return dialogs_->Texts(); }

    // The order of these three members matters. Members are destroyed last to first, so the window
    // goes before the dialogs and the ledger, the same order cleanup() uses.
    std::unique_ptr<LedgerFixture> ledger_;
    std::unique_ptr<WatchingDialogs> dialogs_;
    std::unique_ptr<TMainForm> form_;
    PageTexts page_;
};

namespace {

// Lists the texts in the order the box shows them, so a comparison also catches a wrong order or
// an item listed twice.
QStringList Items(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

} // namespace

void TestEntryPages::initTestCase_data() {
    QTest::addColumn<QString>("prefix");
    // These rows are global data: QtTest repeats each slot for both, on top of the slot's own
    // rows. The seven rows of checksAmountBeforeItem, for example, make fourteen runs. init()
    // reads the value with QFETCH_GLOBAL.
    QTest::newRow("income") << QStringLiteral("SR");
    QTest::newRow("expense") << QStringLiteral("ZC");
}

// The clock, the balance and the catalogue are in place before the window is built, so whatever it
// reads on starting is already the test's data. If a check in here fails, QtTest does not run the
// test function.
void TestEntryPages::init() {
    QFETCH_GLOBAL(QString, prefix);
    page_ = Texts(prefix);
    SetClockForTesting([] { return kNow; });
    ledger_ = std::make_unique<LedgerFixture>();
    // There is no where clause, so each row of Base_ZT starts at 100. The expected balances, in
    // the table and on the label, are worked out from this number.
    ledger_->Exec(QStringLiteral("update Base_ZT set JE=100"));
    // Both catalogues are stored, whichever page is under test. A page that listed the other
    // type's items as well would show four items instead of its own two and fail in
    // opensFreshEachTime.
    for (const QString& prefixOfType : {QStringLiteral("SR"), QStringLiteral("ZC")}) {
        const PageTexts texts = Texts(prefixOfType);
        for (const QString& item : texts.items)
            ledger_->Exec(QStringLiteral("insert into Base_SZItem(Item,Type) values('%1','%2')")
                              .arg(item, texts.type));
    }
    // Created before the window and released after it, so the scripted dialogs are there for the
    // window's whole life.
    dialogs_ = std::make_unique<WatchingDialogs>();
    form_ = std::make_unique<TMainForm>();
    form_->show();
    // QApplication::focusWidget() is null while no window of the program is active, so the focus
    // checks in the tests depend on this activation and on the wait after it.
    QApplication::setActiveWindow(form_.get());
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
}

void TestEntryPages::cleanup() {
    // The window goes first, while the dialogs and the ledger it was built on still exist. reset()
    // on an empty pointer does nothing, so this also works after an init() that stopped halfway.
    form_.reset();
    dialogs_.reset();
    ledger_.reset();
    SetClockForTesting({});
    // The default locale belongs to the whole program. Without this, the German row of
    // storesTypedAmount would pass its decimal comma on to the tests after it.
    QLocale::setDefault(QLocale::c());
}

void TestEntryPages::StoreEntry(const QString& number, const QString& date) {
    // Writes straight to Base_SZ and past the page, so the balance stays at 100. The item 'x' is
    // in neither catalogue and the amount is 1. The single arg() call fills the three places in
    // one pass: number, date, type.
    ledger_->Exec(QStringLiteral("insert into Base_SZ(DH,ZTName,InDate,SZType,SZItem,JE,Remark) "
                                 "values('%1','A','%2','%3','x',1,'')")
                      .arg(page_.prefix + number, date, page_.type));
}

void TestEntryPages::Open() {
    QTest::mouseClick(form_->findChild<QAbstractButton*>(page_.openButton), Qt::LeftButton);
    // A failed check in a helper marks the test as failed but returns from the helper alone. The
    // calling test goes on, so the first failure reported is the one to look at.
    QVERIFY(form_->PageControl1->isVisible());
}

void TestEntryPages::PickItem(const QString& name) {
    // findText() matches the whole text with its case by default and gives -1 when nothing fits.
    // The check then leaves before -1 could be set as the index, which would quietly clear the
    // choice.
    const int index = ItemBox()->findText(name);
    QVERIFY2(index >= 0, qPrintable(name));
    // Setting the index in code emits currentIndexChanged but not activated, which Qt keeps for a
    // choice made by the user. A page that listened to activated would not notice this pick.
    ItemBox()->setCurrentIndex(index);
}

void TestEntryPages::Save() {
    // Clicking moves the focus to the button, so a focus seen afterwards was set by the save.
    const qsizetype boxesBefore = dialogs_->shown.size();
    // The boxes were counted before the click, so one left from an earlier save does not end the
    // wait: a second save has to go from 1 to 2. An error box ends the wait as well as a notice
    // does; the caller checks which one came.
    QTest::mouseClick(Control<QPushButton>("SaveButton"), Qt::LeftButton);
    // The save runs once the click has returned, and every save ends in a box.
    QTRY_VERIFY(dialogs_->shown.size() > boxesBefore);
}

// Every opening resets the page: what was typed and not saved is dropped.
void TestEntryPages::opensFreshEachTime() {
    const QStringList items = page_.items;
    Open();
    QCOMPARE(form_->PageControl1->size(), QSize(305, 235));
    QCOMPARE(form_->Image2->pos(), QPoint(425, 8));
    QVERIFY(form_->Image2->isVisible());
    QCOMPARE(Items(ItemBox()), items);
    QVERIFY(!ItemBox()->isEditable());
    QVERIFY(!DHEdit()->isEnabled());

    // The last item, the amount, the remark and the date are all moved away from their opening
    // state, so the comparisons after the second Open() cannot pass just because nothing had
    // changed.
    PickItem(items.last());
    QTest::keyClicks(AmountEdit(), QStringLiteral("9"));
    QTest::keyClicks(RemarkMemo(), QStringLiteral("draft"));
    DatePicker()->setDate(QDate(2008, 3, 1));
    // A click on another of the window's buttons comes between the two openings, so the second
    // Open() is not a repeated click on the same button.
    QTest::mouseClick(form_->SpeedButton3, Qt::LeftButton);
    Open();

    QCOMPARE(DatePicker()->date(), QDate(2008, 3, 15));
    // The sequence is 001 again, because the abandoned draft stored nothing and so used up no
    // number.
    QCOMPARE(DHEdit()->text(), page_.prefix + QStringLiteral("080315001"));
    QCOMPARE(ItemBox()->currentIndex(), -1);
    QCOMPARE(ItemBox()->currentText(), QString());
    QCOMPARE(Items(ItemBox()), items);
    QCOMPARE(AmountEdit()->text(), QString());
    QCOMPARE(RemarkMemo()->toPlainText(), QString());
    // An unsaved draft is dropped without a question: no box may have appeared on the way.
    QVERIFY(dialogs_->shown.isEmpty());
}

// Tab leaves the memo instead of typing a tab; the disabled number box is never reached.
void TestEntryPages::tabsThroughPage() {
    Open();
    ItemBox()->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), ItemBox());
    const QList<QWidget*> expected{AmountEdit(), RemarkMemo(), Control<QPushButton>("SaveButton")};
    for (QWidget* next : expected) {
        // The key goes to whichever widget has the focus at that moment, as from a real keyboard,
        // so one wrong step shows up at once and not at the end of the chain.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), next);
    }
    QCOMPARE(RemarkMemo()->toPlainText(), QString());
}

// The amount is tested before the item: with both missing only the amount message shows.
void TestEntryPages::checksAmountBeforeItem_data() {
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("pasted");
    QTest::addColumn<bool>("pickItem");
    QTest::addColumn<bool>("amountMissing");
    QTest::newRow("point alone") << QStringLiteral(".") << false << true << true;
    QTest::newRow("nothing typed") << QString() << false << true << true;
    // These blanks are pasted because the key filter would drop them. A box holding blanks alone,
    // or a point among blanks, counts as a missing amount and not as an invalid number.
    QTest::newRow("blanks") << QStringLiteral("  \t ") << true << true << true;
    QTest::newRow("point in blanks") << QStringLiteral(" . ") << true << true << true;
    QTest::newRow("no item") << QStringLiteral("12") << false << false << false;
    QTest::newRow("both missing") << QString() << false << false << true;
    QTest::newRow("point alone, no item") << QStringLiteral(".") << false << false << true;
}

void TestEntryPages::checksAmountBeforeItem() {
    QFETCH(QString, amount);
    QFETCH(bool, pasted);
    QFETCH(bool, pickItem);
    QFETCH(bool, amountMissing);
    Open();
    if (pickItem) PickItem(ItemBox()->itemText(0));
    // setText() puts the text in without key events and so gets past the key filter, as pasting
    // does. Typed amounts go through keyClicks() and meet the filter.
    if (pasted)
        AmountEdit()->setText(amount);
    else
        QTest::keyClicks(AmountEdit(), amount);
    const QString dh = DHEdit()->text();

    Save();

    QCOMPARE(ShownTexts(), QStringList{amountMissing ? page_.amountMessage : page_.itemMessage});
    QCOMPARE(dialogs_->shown.front().kind, ScriptedDialogs::Kind::Notice);
    QCOMPARE(dialogs_->shown.front().caption, QStringLiteral("Purso"));
    // The branches have different pointer types, QLineEdit and QComboBox. Casting one of them to
    // QWidget gives the conditional expression a common type.
    QWidget* expectedFocus = amountMissing ? static_cast<QWidget*>(AmountEdit()) : ItemBox();
    QTRY_COMPARE(QApplication::focusWidget(), expectedFocus);
    // The amount is left selected, so the next key replaces it. In the rows with nothing typed
    // both sides are empty and this compares nothing; the rows with a point or blanks are the ones
    // that prove it.
    if (amountMissing) QCOMPARE(AmountEdit()->selectedText(), AmountEdit()->text());
    QCOMPARE(EntryCount(), 0);
    QCOMPARE(form_->ZTJELabel->text(), QStringLiteral("100 元"));
    // Nothing was reset: the page holds what the user typed.
    QCOMPARE(AmountEdit()->text(), amount);
    QCOMPARE(DHEdit()->text(), dh);
}

// The amount's decimal point is "." whatever the user's number settings.
void TestEntryPages::storesTypedAmount_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("locale");
    QTest::newRow("trailing point") << QStringLiteral("12.") << 12.0 << QStringLiteral("C");
    QTest::newRow("leading point") << QStringLiteral(".5") << 0.5 << QStringLiteral("C");
    // Zero is an amount and not a missing one: the entry is stored and the balance stays at 100.
    QTest::newRow("zero") << QStringLiteral("0") << 0.0 << QStringLiteral("C");
    QTest::newRow("fraction") << QStringLiteral("30.25") << 30.25 << QStringLiteral("C");
    QTest::newRow("fraction, German settings")
        << QStringLiteral("30.25") << 30.25 << QStringLiteral("de_DE");
}

void TestEntryPages::storesTypedAmount() {
    QFETCH(QString, typed);
    QFETCH(double, amount);
    QFETCH(QString, locale);
    // The window already exists here, but the page has not been opened yet, so opening, typing and
    // saving all happen under this locale.
    QLocale::setDefault(QLocale(locale));
    Open();
    // The second item is taken, not the first, so a save that stored the first item whatever was
    // picked would fail.
    const QString item = ItemBox()->itemText(1);
    PickItem(item);
    QTest::keyClicks(AmountEdit(), typed);
    const QString dh = DHEdit()->text();
    QCOMPARE(dh, page_.prefix + QStringLiteral("080315001"));
    QString balanceWhileShown;
    QString dhWhileShown;
    // The callback writes to the two locals above by reference. It runs inside Save(), which
    // returns only after the box has been recorded or the wait has run out.
    dialogs_->onNotice = [&] {
        balanceWhileShown = form_->ZTJELabel->text();
        dhWhileShown = DHEdit()->text();
    };

    Save();

    QCOMPARE(ShownTexts(), QStringList{page_.savedMessage});
    // The balance line has moved before the message; the page resets only after it.
    const double balance = 100 + page_.balanceSign * amount;
    // QString::number() keeps six significant digits by default, enough for balances such as
    // 130.25 or 87.5. A row with a longer amount would need another way to build the expected
    // text, as refusesAmountItCannotHold has.
    QCOMPARE(balanceWhileShown, QString::number(balance) + QStringLiteral(" 元"));
    QCOMPARE(dhWhileShown, dh);
    QCOMPARE(EntryCount(), 1);
    const QString row = QStringLiteral(" from Base_SZ where DH='") + dh + QStringLiteral("'");
    QCOMPARE(ledger_->Scalar(QStringLiteral("select JE") + row).toDouble(), amount);
    QCOMPARE(ledger_->Scalar(QStringLiteral("select SZType") + row).toString(), page_.type);
    QCOMPARE(ledger_->Scalar(QStringLiteral("select SZItem") + row).toString(), item);
    QCOMPARE(ledger_->Scalar(QStringLiteral("select ZTName") + row).toString(),
             QStringLiteral("A"));
    QCOMPARE(ledger_->Scalar(QStringLiteral("select InDate") + row).toString(),
             QStringLiteral("2008-03-15"));
    QCOMPARE(ledger_->Scalar(QStringLiteral("select Remark") + row).toString(), QString());
    QCOMPARE(ledger_->Scalar(QStringLiteral("select JE from Base_ZT")).toDouble(), balance);
    QCOMPARE(form_->ZTJELabel->text(), QString::number(balance) + QStringLiteral(" 元"));
    // Reset for the next entry.
    QCOMPARE(DHEdit()->text(), page_.prefix + QStringLiteral("080315002"));
    QCOMPARE(AmountEdit()->text(), QString());
    QCOMPARE(ItemBox()->currentIndex(), -1);
}

// Only pasting can bring such text; the filter never lets it be typed.
void TestEntryPages::refusesPastedAmount_data() {
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<bool>("pickItem");
    QTest::newRow("letters") << QStringLiteral("abc") << true;
    QTest::newRow("two points") << QStringLiteral("1.2.3") << true;
    // With no item picked either, the box must still be about the number: the amount is converted
    // before the item is looked at.
    QTest::newRow("letters, no item") << QStringLiteral("abc") << false;
}

void TestEntryPages::refusesPastedAmount() {
    QFETCH(QString, pasted);
    QFETCH(bool, pickItem);
    Open();
    if (pickItem) PickItem(ItemBox()->itemText(0));
    AmountEdit()->setText(pasted);
    QTest::keyClicks(RemarkMemo(), QStringLiteral("note"));
    const QString dh = DHEdit()->text();
    const QString item = ItemBox()->currentText();

    Save();

    QCOMPARE(dialogs_->shown.size(), 1);
    QCOMPARE(dialogs_->shown.front().kind, ScriptedDialogs::Kind::Error);
    // The text is quoted back as pasted, so "1.2.3" gives "'1.2.3' is not a valid floating point
    // value.". It comes as an error box, while a missing amount brings a notice.
    QCOMPARE(dialogs_->shown.front().text,
             QStringLiteral("'") + pasted +
                 QStringLiteral("' is not a valid floating point value."));
    QCOMPARE(EntryCount(), 0);
    QCOMPARE(ledger_->Scalar(QStringLiteral("select JE from Base_ZT")).toDouble(), 100.0);
    QCOMPARE(AmountEdit()->text(), pasted);
    QCOMPARE(ItemBox()->currentText(), item);
    QCOMPARE(RemarkMemo()->toPlainText(), QStringLiteral("note"));
    QCOMPARE(DHEdit()->text(), dh);
}

void TestEntryPages::resetsToTodayAfterSave() {
    // Today already has one entry of the page's type.
    StoreEntry(QStringLiteral("080315001"), QStringLiteral("2008-03-15"));
    Open();
    QCOMPARE(DHEdit()->text(), page_.prefix + QStringLiteral("080315002"));
    DatePicker()->setDate(QDate(2008, 3, 8));
    QCOMPARE(DHEdit()->text(), page_.prefix + QStringLiteral("080308001"));
    PickItem(ItemBox()->itemText(0));
    QTest::keyClicks(AmountEdit(), QStringLiteral("7"));

    Save();

    QCOMPARE(ShownTexts(), QStringList{page_.savedMessage});
    QCOMPARE(ledger_
                 ->Scalar(QStringLiteral("select InDate from Base_SZ where DH='") + page_.prefix +
                          QStringLiteral("080308001'"))
                 .toString(),
             QStringLiteral("2008-03-08"));
    QCOMPARE(DatePicker()->date(), QDate(2008, 3, 15));
    // The saved entry went to 8 March, so today still holds just the one stored at the start and
    // the next number is 002 again.
    QCOMPARE(DHEdit()->text(), page_.prefix + QStringLiteral("080315002"));
}

void TestEntryPages::renumbersOnDateChange() {
    // The gap is deliberate. The next number must be 006, one past the highest; counting the three
    // rows would give 004, and filling the gap 003.
    for (const QString& seq : {QStringLiteral("001"), QStringLiteral("002"), QStringLiteral("005")})
        StoreEntry(QStringLiteral("080310") + seq, QStringLiteral("2008-03-10"));
    Open();
    const QString item = ItemBox()->itemText(1);
    PickItem(item);
    QTest::keyClicks(AmountEdit(), QStringLiteral("3.5"));
    QTest::keyClicks(RemarkMemo(), QStringLiteral("kept"));

    DatePicker()->setDate(QDate(2008, 3, 10));
    QCOMPARE(DHEdit()->text(), page_.prefix + QStringLiteral("080310006"));
    DatePicker()->setDate(QDate(2008, 3, 15));
    QCOMPARE(DHEdit()->text(), page_.prefix + QStringLiteral("080315001"));

    QCOMPARE(ItemBox()->currentText(), item);
    QCOMPARE(AmountEdit()->text(), QStringLiteral("3.5"));
    QCOMPARE(RemarkMemo()->toPlainText(), QStringLiteral("kept"));
    QVERIFY(dialogs_->shown.isEmpty());
}

void TestEntryPages::emptyCatalogueEndsWithItemMessage() {
    ledger_->Exec(QStringLiteral("delete from Base_SZItem where Type='") + page_.type +
                  QStringLiteral("'"));
    Open();
    QCOMPARE(ItemBox()->count(), 0);
    QCOMPARE(ItemBox()->currentText(), QString());
    // Zero is tried as well, to show that it passes the amount check and ends at the missing item
    // just as 5 does.
    for (const QString& amount : {QStringLiteral("5"), QStringLiteral("0")}) {
        // A refused save keeps what was typed. Without clearing, the second round would type onto
        // the 5 and save 50.
        AmountEdit()->clear();
        QTest::keyClicks(AmountEdit(), amount);
        Save();
    }
    QCOMPARE(ShownTexts(), QStringList(2, page_.itemMessage));
    QCOMPARE(EntryCount(), 0);
}

void TestEntryPages::refusesUsedUpDay() {
    // One row is enough to use up the day: numbering goes on from the highest sequence, and 999 is
    // the last that three digits can hold.
    StoreEntry(QStringLiteral("080315999"), QStringLiteral("2008-03-15"));
    Open();
    QCOMPARE(DHEdit()->text(), QString());
    PickItem(ItemBox()->itemText(0));
    QTest::keyClicks(AmountEdit(), QStringLiteral("8"));

    Save();

    QCOMPARE(ShownTexts(), QStringList{page_.usedUpMessage});
    // The one row is the entry stored at the start; the refused save added nothing.
    QCOMPARE(EntryCount(), 1);
    QCOMPARE(ledger_->Scalar(QStringLiteral("select JE from Base_ZT")).toDouble(), 100.0);
    QCOMPARE(form_->ZTJELabel->text(), QStringLiteral("100 元"));
    // Another day still has numbers.
    DatePicker()->setDate(QDate(2008, 3, 14));
    QCOMPARE(DHEdit()->text(), page_.prefix + QStringLiteral("080314001"));
}

void TestEntryPages::amountBoxTakesDigitsAndMovesOnEnter() {
    Open();
    AmountEdit()->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), AmountEdit());
    // Traced key by key: "-" and "a" are dropped, 1 stays, "b" is dropped, 2, the point and 3
    // stay, the second point and "+" are dropped, 4 stays, and the blank, the comma and "e" are
    // dropped. That leaves 12.34.
    QTest::keyClicks(AmountEdit(), QStringLiteral("-a1b2.3.+4 ,e"));
    QCOMPARE(AmountEdit()->text(), QStringLiteral("12.34"));
    QTest::keyClick(AmountEdit(), Qt::Key_Backspace);
    QCOMPARE(AmountEdit()->text(), QStringLiteral("12.3"));

    QTest::keyClick(AmountEdit(), Qt::Key_Return);
    QTRY_COMPARE(QApplication::focusWidget(), RemarkMemo());
    QCOMPARE(AmountEdit()->text(), QStringLiteral("12.3"));
    // Return moves the focus without leaving a line break in the memo, and the empty list of boxes
    // after this shows that it did not save either.
    QCOMPARE(RemarkMemo()->toPlainText(), QString());
    QVERIFY(dialogs_->shown.isEmpty());
}

void TestEntryPages::storesRemarkLines() {
    Open();
    PickItem(ItemBox()->itemText(0));
    QTest::keyClicks(AmountEdit(), QStringLiteral("1"));
    QTest::keyClick(AmountEdit(), Qt::Key_Return);
    QTRY_COMPARE(QApplication::focusWidget(), RemarkMemo());
    QTest::keyClicks(RemarkMemo(), QStringLiteral("first"));
    QTest::keyClick(RemarkMemo(), Qt::Key_Return);
    QTest::keyClicks(RemarkMemo(), QStringLiteral("second"));
    const QString dh = DHEdit()->text();

    Save();

    QCOMPARE(ShownTexts(), QStringList{page_.savedMessage});
    // The memo's own text separates lines with a bare LF, but the ledger must hold CR LF. Both
    // lines and the break between them are compared in one string.
    QCOMPARE(ledger_
                 ->Scalar(QStringLiteral("select Remark from Base_SZ where DH='") + dh +
                          QStringLiteral("'"))
                 .toString(),
             QStringLiteral("first\r\nsecond"));
    QCOMPARE(RemarkMemo()->toPlainText(), QString());
}

// A refused insert ends the save before the balance refresh and the message.
void TestEntryPages::keepsPageWhenStoreFails() {
    // The SQLite trigger makes the next insert fail: raise(abort) undoes the statement and reports
    // 'disk full'. The ledger is made anew for each test, so the trigger ends with this one.
    ledger_->Exec(QStringLiteral("create trigger refuse before insert on Base_SZ "
                                 "begin select raise(abort, 'disk full'); end"));
    Open();
    PickItem(ItemBox()->itemText(0));
    QTest::keyClicks(AmountEdit(), QStringLiteral("25"));
    QTest::keyClicks(RemarkMemo(), QStringLiteral("kept"));
    const QString dh = DHEdit()->text();

    Save();

    QCOMPARE(dialogs_->shown.size(), 1);
    QCOMPARE(dialogs_->shown.front().kind, ScriptedDialogs::Kind::Error);
    QVERIFY2(dialogs_->shown.front().text.contains(QStringLiteral("disk full")),
             qPrintable(dialogs_->shown.front().text));
    QCOMPARE(EntryCount(), 0);
    QCOMPARE(ledger_->Scalar(QStringLiteral("select JE from Base_ZT")).toDouble(), 100.0);
    QCOMPARE(form_->ZTJELabel->text(), QStringLiteral("100 元"));
    QCOMPARE(DHEdit()->text(), dh);
    QCOMPARE(AmountEdit()->text(), QStringLiteral("25"));
    QCOMPARE(RemarkMemo()->toPlainText(), QStringLiteral("kept"));
    // The item picked is still there. After a successful save the index would be -1.
    QCOMPARE(ItemBox()->currentIndex(), 0);
}

// 1 and 308 zeros, typed twice: the second would take the balance past any
// finite number, which could never be shown or set back.
// An amount no double holds as typed (more than 15 significant digits, or
// 10^12 and beyond) is refused like a missing one, before the item; up to
// that, the amount is stored and the balance moved as typed.
void TestEntryPages::refusesAmountItCannotHold_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused");
    QTest::newRow("309 digits") << QStringLiteral("1") + QString(308, u'0') << true;
    QTest::newRow("400 digits, beyond any double") << QString(400, u'9') << true;
    // A single significant digit, so the count of digits would let it through; its size is what
    // refuses it.
    QTest::newRow("10^12") << QStringLiteral("1000000000000") << true;
    QTest::newRow("16 digits") << QStringLiteral("12345678.12345678") << true;
    QTest::newRow("16 digits after the point") << QStringLiteral(".1234567890123456") << true;
    // Twelve digits before the point and three after make exactly 15, just under 10^12, so this
    // sits at the edge of both limits and must be accepted.
    QTest::newRow("15 digits below 10^12") << QStringLiteral("999999999999.999") << false;
    // The outer zeros do not count as significant: 12345678 and 1234567 leave 8 + 7 = 15 digits
    // out of the 21 typed.
    QTest::newRow("zeros around 15 digits") << QStringLiteral("00012345678.1234567000") << false;
}

void TestEntryPages::refusesAmountItCannotHold() {
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    Open();
    QTest::keyClicks(AmountEdit(), typed);
    const QString dh = DHEdit()->text();
    // No item is picked yet, so this first save shows the order of the checks: a refused amount
    // brings the range message, an accepted one gets as far as the item message.
    Save();
    if (!refused) {
        QCOMPARE(ShownTexts(), QStringList{page_.itemMessage});
        PickItem(ItemBox()->itemText(0));
        Save();
        QCOMPARE(ShownTexts().back(), page_.savedMessage);
        const double amount = typed.toDouble();
        QCOMPARE(ledger_->Scalar(QStringLiteral("select JE from Base_SZ")).toDouble(), amount);
        // Six significant digits would not do here: QString::number() would turn 12345778.1234567
        // into 1.23458e+07. The expected label is therefore built with DecimalSum and FloatToStr.
        QCOMPARE(form_->ZTJELabel->text(),
                 FloatToStr(purso::DecimalSum(100, page_.balanceSign * amount)) +
                     QStringLiteral(" 元"));
        return;
    }
    QCOMPARE(ShownTexts(), QStringList{QStringLiteral("金额超出范围!")});
    QCOMPARE(dialogs_->shown.front().kind, ScriptedDialogs::Kind::Notice);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(AmountEdit()));
    QCOMPARE(AmountEdit()->selectedText(), typed);
    QCOMPARE(EntryCount(), 0);
    QCOMPARE(form_->ZTJELabel->text(), QStringLiteral("100 元"));
    QCOMPARE(DHEdit()->text(), dh);
}

// The save runs once the click has returned. A second click that comes before
// it has run is taken by its box, as the box on screen takes it: one entry.
void TestEntryPages::doubleClickSavesOnce() {
    Open();
    PickItem(ItemBox()->itemText(0));
    QTest::keyClicks(AmountEdit(), QStringLiteral("5"));
    QPushButton* save = Control<QPushButton>("SaveButton");
    // Two bare clicks instead of Save(), because Save() waits for a box and would let the first
    // save finish before the second click.
    QTest::mouseClick(save, Qt::LeftButton);
    QTest::mouseClick(save, Qt::LeftButton);
    QTRY_COMPARE(ShownTexts(), QStringList{page_.savedMessage});
    // Lets whatever is still queued run after the first message, so a late second save would show
    // itself in the comparisons that follow.
    RunQueuedHandlers();
    QCOMPARE(ShownTexts(), QStringList{page_.savedMessage});
    QCOMPARE(EntryCount(), 1);
}

QTEST_MAIN(TestEntryPages)
#include "test_entry_pages.moc"
