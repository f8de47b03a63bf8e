// The income and expense entry pages, driven as a person would: the navigation
// button, typing into the real boxes, picking an item, clicking "保存".
#include "common/core/dates.h"
#include "common/core/numbers.h"
#include "fixtures/ledger_fixture.h"
#include "fixtures/scripted_dialogs.h"
#include "fixtures/window_driver.h"
#include "platform/widgets/datepicker.h"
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

using namespace Qt::StringLiterals;

namespace {

const QDateTime kNow(QDate(2008, 3, 15), QTime(10, 30));

// What tells the two pages apart, as the user sees it.
struct PageTexts {
    QString prefix;
    QString type;
    QString openButton;
    QString amountMessage;
    QString itemMessage;
    QString savedMessage;
    QString usedUpMessage;
    double balanceSign;
    QStringList items; // the catalogue of the page's type, as the fixture stores it
};

PageTexts Texts(const QString& prefix) {
    if (prefix == u"SR"_s)
        return {u"SR"_s,
                u"收入"_s,
                u"SpeedButton1"_s,
                u"请输入收入金额!"_s,
                u"请输入或选择收入项目!"_s,
                u"保存成功，可继续输入下一笔收入记录或进行其它操作!"_s,
                u"当日收入单号已用完，不能再保存收入记录!"_s,
                1.0,
                {u"工资"_s, u"奖金"_s}};
    return {u"ZC"_s,
            u"支出"_s,
            u"SpeedButton2"_s,
            u"请输入支出金额!"_s,
            u"请输入或选择支出项目!"_s,
            u"保存成功，可继续输入下一笔支出记录或进行其它操作!"_s,
            u"当日支出单号已用完，不能再保存支出记录!"_s,
            -1.0,
            {u"餐饮"_s, u"交通"_s}};
}

// Sees the window at the moment a notice shows, before the user closes it.
class WatchingDialogs : public ScriptedDialogs {
public:
    std::function<void()> onNotice;
    void Notice(const QString& text, const QString& caption) override {
        if (onNotice) onNotice();
        ScriptedDialogs::Notice(text, caption);
    }
};

} // namespace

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
    void refusesBalanceBeyondFiniteNumbers();
    void doubleClickSavesOnce();

private:
    // Opens the page through its navigation button.
    void Open();
    // Stores an entry of the page's type with the number prefix + number.
    void StoreEntry(const QString& number, const QString& date);
    void PickItem(const QString& name);
    void Save();
    QString Name(const char* role) const { return page_.prefix + QString::fromLatin1(role); }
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
    int EntryCount() const { return ledger_->Scalar(u"select count(*) from Base_SZ"_s).toInt(); }
    QStringList ShownTexts() const { return dialogs_->Texts(); }

    std::unique_ptr<LedgerFixture> ledger_;
    std::unique_ptr<WatchingDialogs> dialogs_;
    std::unique_ptr<TMainForm> form_;
    PageTexts page_;
};

namespace {

QStringList Items(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

} // namespace

void TestEntryPages::initTestCase_data() {
    QTest::addColumn<QString>("prefix");
    QTest::newRow("income") << u"SR"_s;
    QTest::newRow("expense") << u"ZC"_s;
}

void TestEntryPages::init() {
    QFETCH_GLOBAL(QString, prefix);
    page_ = Texts(prefix);
    SetClockForTesting([] { return kNow; });
    ledger_ = std::make_unique<LedgerFixture>();
    ledger_->Exec(u"update Base_ZT set JE=100"_s);
    for (const QString& prefixOfType : {u"SR"_s, u"ZC"_s}) {
        const PageTexts texts = Texts(prefixOfType);
        for (const QString& item : texts.items)
            ledger_->Exec(
                u"insert into Base_SZItem(Item,Type) values('%1','%2')"_s.arg(item, texts.type));
    }
    dialogs_ = std::make_unique<WatchingDialogs>();
    form_ = std::make_unique<TMainForm>();
    form_->show();
    QApplication::setActiveWindow(form_.get());
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
}

void TestEntryPages::cleanup() {
    form_.reset();
    dialogs_.reset();
    ledger_.reset();
    SetClockForTesting({});
    QLocale::setDefault(QLocale::c());
}

void TestEntryPages::StoreEntry(const QString& number, const QString& date) {
    ledger_->Exec(
        u"insert into Base_SZ(DH,ZTName,InDate,SZType,SZItem,JE,Remark) "
        u"values('%1','A','%2','%3','x',1,'')"_s.arg(page_.prefix + number, date, page_.type));
}

void TestEntryPages::Open() {
    QTest::mouseClick(form_->findChild<QAbstractButton*>(page_.openButton), Qt::LeftButton);
    QVERIFY(form_->PageControl1->isVisible());
}

void TestEntryPages::PickItem(const QString& name) {
    const int index = ItemBox()->findText(name);
    QVERIFY2(index >= 0, qPrintable(name));
    ItemBox()->setCurrentIndex(index);
}

void TestEntryPages::Save() {
    // Clicking moves the focus to the button, so a focus seen afterwards was set by the save.
    const qsizetype boxesBefore = dialogs_->shown.size();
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

    PickItem(items.last());
    QTest::keyClicks(AmountEdit(), u"9"_s);
    QTest::keyClicks(RemarkMemo(), u"draft"_s);
    DatePicker()->setDate(QDate(2008, 3, 1));
    QTest::mouseClick(form_->SpeedButton3, Qt::LeftButton);
    Open();

    QCOMPARE(DatePicker()->date(), QDate(2008, 3, 15));
    QCOMPARE(DHEdit()->text(), page_.prefix + u"080315001"_s);
    QCOMPARE(ItemBox()->currentIndex(), -1);
    QCOMPARE(ItemBox()->currentText(), QString());
    QCOMPARE(Items(ItemBox()), items);
    QCOMPARE(AmountEdit()->text(), QString());
    QCOMPARE(RemarkMemo()->toPlainText(), QString());
    QVERIFY(dialogs_->shown.isEmpty());
}

// Tab leaves the memo instead of typing a tab; the disabled number box is never reached.
void TestEntryPages::tabsThroughPage() {
    Open();
    ItemBox()->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), ItemBox());
    const QList<QWidget*> expected{AmountEdit(), RemarkMemo(), Control<QPushButton>("SaveButton")};
    for (QWidget* next : expected) {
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
    QTest::newRow("point alone") << u"."_s << false << true << true;
    QTest::newRow("nothing typed") << QString() << false << true << true;
    QTest::newRow("blanks") << u"  \t "_s << true << true << true;
    QTest::newRow("point in blanks") << u" . "_s << true << true << true;
    QTest::newRow("no item") << u"12"_s << false << false << false;
    QTest::newRow("both missing") << QString() << false << false << true;
    QTest::newRow("point alone, no item") << u"."_s << false << false << true;
}

void TestEntryPages::checksAmountBeforeItem() {
    QFETCH(QString, amount);
    QFETCH(bool, pasted);
    QFETCH(bool, pickItem);
    QFETCH(bool, amountMissing);
    Open();
    if (pickItem) PickItem(ItemBox()->itemText(0));
    if (pasted)
        AmountEdit()->setText(amount);
    else
        QTest::keyClicks(AmountEdit(), amount);
    const QString dh = DHEdit()->text();

    Save();

    QCOMPARE(ShownTexts(), QStringList{amountMissing ? page_.amountMessage : page_.itemMessage});
    QCOMPARE(dialogs_->shown.front().kind, ScriptedDialogs::Kind::Notice);
    QCOMPARE(dialogs_->shown.front().caption, u"Purso"_s);
    QWidget* expectedFocus = amountMissing ? static_cast<QWidget*>(AmountEdit()) : ItemBox();
    QTRY_COMPARE(QApplication::focusWidget(), expectedFocus);
    if (amountMissing) QCOMPARE(AmountEdit()->selectedText(), AmountEdit()->text());
    QCOMPARE(EntryCount(), 0);
    QCOMPARE(form_->ZTJELabel->text(), u"100 元"_s);
    // Nothing was reset: the page holds what the user typed.
    QCOMPARE(AmountEdit()->text(), amount);
    QCOMPARE(DHEdit()->text(), dh);
}

// The amount's decimal point is "." whatever the user's number settings.
void TestEntryPages::storesTypedAmount_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("locale");
    QTest::newRow("trailing point") << u"12."_s << 12.0 << u"C"_s;
    QTest::newRow("leading point") << u".5"_s << 0.5 << u"C"_s;
    QTest::newRow("zero") << u"0"_s << 0.0 << u"C"_s;
    QTest::newRow("fraction") << u"30.25"_s << 30.25 << u"C"_s;
    QTest::newRow("fraction, German settings") << u"30.25"_s << 30.25 << u"de_DE"_s;
}

void TestEntryPages::storesTypedAmount() {
    QFETCH(QString, typed);
    QFETCH(double, amount);
    QFETCH(QString, locale);
    QLocale::setDefault(QLocale(locale));
    Open();
    const QString item = ItemBox()->itemText(1);
    PickItem(item);
    QTest::keyClicks(AmountEdit(), typed);
    const QString dh = DHEdit()->text();
    QCOMPARE(dh, page_.prefix + u"080315001"_s);
    QString balanceWhileShown;
    QString dhWhileShown;
    dialogs_->onNotice = [&] {
        balanceWhileShown = form_->ZTJELabel->text();
        dhWhileShown = DHEdit()->text();
    };

    Save();

    QCOMPARE(ShownTexts(), QStringList{page_.savedMessage});
    // The balance line has moved before the message; the page resets only after it.
    const double balance = 100 + page_.balanceSign * amount;
    QCOMPARE(balanceWhileShown, QString::number(balance) + u" 元"_s);
    QCOMPARE(dhWhileShown, dh);
    QCOMPARE(EntryCount(), 1);
    const QString row = u" from Base_SZ where DH='"_s + dh + u"'"_s;
    QCOMPARE(ledger_->Scalar(u"select JE"_s + row).toDouble(), amount);
    QCOMPARE(ledger_->Scalar(u"select SZType"_s + row).toString(), page_.type);
    QCOMPARE(ledger_->Scalar(u"select SZItem"_s + row).toString(), item);
    QCOMPARE(ledger_->Scalar(u"select ZTName"_s + row).toString(), u"A"_s);
    QCOMPARE(ledger_->Scalar(u"select InDate"_s + row).toString(), u"2008-03-15"_s);
    QCOMPARE(ledger_->Scalar(u"select Remark"_s + row).toString(), QString());
    QCOMPARE(ledger_->Scalar(u"select JE from Base_ZT"_s).toDouble(), balance);
    QCOMPARE(form_->ZTJELabel->text(), QString::number(balance) + u" 元"_s);
    // Reset for the next entry.
    QCOMPARE(DHEdit()->text(), page_.prefix + u"080315002"_s);
    QCOMPARE(AmountEdit()->text(), QString());
    QCOMPARE(ItemBox()->currentIndex(), -1);
}

// Only pasting can bring such text; the filter never lets it be typed.
void TestEntryPages::refusesPastedAmount_data() {
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<bool>("pickItem");
    QTest::newRow("letters") << u"abc"_s << true;
    QTest::newRow("two points") << u"1.2.3"_s << true;
    QTest::newRow("letters, no item") << u"abc"_s << false;
}

void TestEntryPages::refusesPastedAmount() {
    QFETCH(QString, pasted);
    QFETCH(bool, pickItem);
    Open();
    if (pickItem) PickItem(ItemBox()->itemText(0));
    AmountEdit()->setText(pasted);
    QTest::keyClicks(RemarkMemo(), u"note"_s);
    const QString dh = DHEdit()->text();
    const QString item = ItemBox()->currentText();

    Save();

    QCOMPARE(dialogs_->shown.size(), 1);
    QCOMPARE(dialogs_->shown.front().kind, ScriptedDialogs::Kind::Error);
    QCOMPARE(dialogs_->shown.front().text,
             u"'"_s + pasted + u"' is not a valid floating point value."_s);
    QCOMPARE(EntryCount(), 0);
    QCOMPARE(ledger_->Scalar(u"select JE from Base_ZT"_s).toDouble(), 100.0);
    QCOMPARE(AmountEdit()->text(), pasted);
    QCOMPARE(ItemBox()->currentText(), item);
    QCOMPARE(RemarkMemo()->toPlainText(), u"note"_s);
    QCOMPARE(DHEdit()->text(), dh);
}

void TestEntryPages::resetsToTodayAfterSave() {
    // Today already has one entry of the page's type.
    StoreEntry(u"080315001"_s, u"2008-03-15"_s);
    Open();
    QCOMPARE(DHEdit()->text(), page_.prefix + u"080315002"_s);
    DatePicker()->setDate(QDate(2008, 3, 8));
    QCOMPARE(DHEdit()->text(), page_.prefix + u"080308001"_s);
    PickItem(ItemBox()->itemText(0));
    QTest::keyClicks(AmountEdit(), u"7"_s);

    Save();

    QCOMPARE(ShownTexts(), QStringList{page_.savedMessage});
    QCOMPARE(
        ledger_->Scalar(u"select InDate from Base_SZ where DH='"_s + page_.prefix + u"080308001'"_s)
            .toString(),
        u"2008-03-08"_s);
    QCOMPARE(DatePicker()->date(), QDate(2008, 3, 15));
    QCOMPARE(DHEdit()->text(), page_.prefix + u"080315002"_s);
}

void TestEntryPages::renumbersOnDateChange() {
    for (const QString& seq : {u"001"_s, u"002"_s, u"005"_s})
        StoreEntry(u"080310"_s + seq, u"2008-03-10"_s);
    Open();
    const QString item = ItemBox()->itemText(1);
    PickItem(item);
    QTest::keyClicks(AmountEdit(), u"3.5"_s);
    QTest::keyClicks(RemarkMemo(), u"kept"_s);

    DatePicker()->setDate(QDate(2008, 3, 10));
    QCOMPARE(DHEdit()->text(), page_.prefix + u"080310006"_s);
    DatePicker()->setDate(QDate(2008, 3, 15));
    QCOMPARE(DHEdit()->text(), page_.prefix + u"080315001"_s);

    QCOMPARE(ItemBox()->currentText(), item);
    QCOMPARE(AmountEdit()->text(), u"3.5"_s);
    QCOMPARE(RemarkMemo()->toPlainText(), u"kept"_s);
    QVERIFY(dialogs_->shown.isEmpty());
}

void TestEntryPages::emptyCatalogueEndsWithItemMessage() {
    ledger_->Exec(u"delete from Base_SZItem where Type='"_s + page_.type + u"'"_s);
    Open();
    QCOMPARE(ItemBox()->count(), 0);
    QCOMPARE(ItemBox()->currentText(), QString());
    for (const QString& amount : {u"5"_s, u"0"_s}) {
        AmountEdit()->clear();
        QTest::keyClicks(AmountEdit(), amount);
        Save();
    }
    QCOMPARE(ShownTexts(), QStringList(2, page_.itemMessage));
    QCOMPARE(EntryCount(), 0);
}

void TestEntryPages::refusesUsedUpDay() {
    StoreEntry(u"080315999"_s, u"2008-03-15"_s);
    Open();
    QCOMPARE(DHEdit()->text(), QString());
    PickItem(ItemBox()->itemText(0));
    QTest::keyClicks(AmountEdit(), u"8"_s);

    Save();

    QCOMPARE(ShownTexts(), QStringList{page_.usedUpMessage});
    QCOMPARE(EntryCount(), 1);
    QCOMPARE(ledger_->Scalar(u"select JE from Base_ZT"_s).toDouble(), 100.0);
    QCOMPARE(form_->ZTJELabel->text(), u"100 元"_s);
    // Another day still has numbers.
    DatePicker()->setDate(QDate(2008, 3, 14));
    QCOMPARE(DHEdit()->text(), page_.prefix + u"080314001"_s);
}

void TestEntryPages::amountBoxTakesDigitsAndMovesOnEnter() {
    Open();
    AmountEdit()->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), AmountEdit());
    QTest::keyClicks(AmountEdit(), u"-a1b2.3.+4 ,e"_s);
    QCOMPARE(AmountEdit()->text(), u"12.34"_s);
    QTest::keyClick(AmountEdit(), Qt::Key_Backspace);
    QCOMPARE(AmountEdit()->text(), u"12.3"_s);

    QTest::keyClick(AmountEdit(), Qt::Key_Return);
    QTRY_COMPARE(QApplication::focusWidget(), RemarkMemo());
    QCOMPARE(AmountEdit()->text(), u"12.3"_s);
    QCOMPARE(RemarkMemo()->toPlainText(), QString());
    QVERIFY(dialogs_->shown.isEmpty());
}

void TestEntryPages::storesRemarkLines() {
    Open();
    PickItem(ItemBox()->itemText(0));
    QTest::keyClicks(AmountEdit(), u"1"_s);
    QTest::keyClick(AmountEdit(), Qt::Key_Return);
    QTRY_COMPARE(QApplication::focusWidget(), RemarkMemo());
    QTest::keyClicks(RemarkMemo(), u"first"_s);
    QTest::keyClick(RemarkMemo(), Qt::Key_Return);
    QTest::keyClicks(RemarkMemo(), u"second"_s);
    const QString dh = DHEdit()->text();

    Save();

    QCOMPARE(ShownTexts(), QStringList{page_.savedMessage});
    QCOMPARE(ledger_->Scalar(u"select Remark from Base_SZ where DH='"_s + dh + u"'"_s).toString(),
             u"first\r\nsecond"_s);
    QCOMPARE(RemarkMemo()->toPlainText(), QString());
}

// A refused insert ends the save before the balance refresh and the message.
void TestEntryPages::keepsPageWhenStoreFails() {
    ledger_->Exec(u"create trigger refuse before insert on Base_SZ "
                  u"begin select raise(abort, 'disk full'); end"_s);
    Open();
    PickItem(ItemBox()->itemText(0));
    QTest::keyClicks(AmountEdit(), u"25"_s);
    QTest::keyClicks(RemarkMemo(), u"kept"_s);
    const QString dh = DHEdit()->text();

    Save();

    QCOMPARE(dialogs_->shown.size(), 1);
    QCOMPARE(dialogs_->shown.front().kind, ScriptedDialogs::Kind::Error);
    QVERIFY2(dialogs_->shown.front().text.contains(u"disk full"_s),
             qPrintable(dialogs_->shown.front().text));
    QCOMPARE(EntryCount(), 0);
    QCOMPARE(ledger_->Scalar(u"select JE from Base_ZT"_s).toDouble(), 100.0);
    QCOMPARE(form_->ZTJELabel->text(), u"100 元"_s);
    QCOMPARE(DHEdit()->text(), dh);
    QCOMPARE(AmountEdit()->text(), u"25"_s);
    QCOMPARE(RemarkMemo()->toPlainText(), u"kept"_s);
    QCOMPARE(ItemBox()->currentIndex(), 0);
}

// 1 and 308 zeros, typed twice: the second would take the balance past any
// finite number, which could never be shown or set back.
void TestEntryPages::refusesBalanceBeyondFiniteNumbers() {
    const QString huge = u"1"_s + QString(308, u'0');
    const QString moved = FloatToStr(100 + page_.balanceSign * 1e308) + u" 元"_s;
    Open();
    PickItem(ItemBox()->itemText(0));
    QTest::keyClicks(AmountEdit(), huge);
    Save();
    QCOMPARE(ShownTexts(), QStringList{page_.savedMessage});
    QCOMPARE(form_->ZTJELabel->text(), moved);

    PickItem(ItemBox()->itemText(0));
    QTest::keyClicks(AmountEdit(), huge);
    const QString dh = DHEdit()->text();
    Save();

    QCOMPARE(dialogs_->shown.size(), 2);
    QCOMPARE(dialogs_->shown.back().kind, ScriptedDialogs::Kind::Error);
    QCOMPARE(dialogs_->shown.back().text, u"金额超出范围!"_s);
    QCOMPARE(EntryCount(), 1);
    QCOMPARE(ledger_->Scalar(u"select JE from Base_ZT"_s).toDouble(),
             100 + page_.balanceSign * 1e308);
    QCOMPARE(form_->ZTJELabel->text(), moved);
    QCOMPARE(AmountEdit()->text(), huge);
    QCOMPARE(DHEdit()->text(), dh);
}

// The save runs once the click has returned. A second click that comes before
// it has run is taken by its box, as the box on screen takes it: one entry.
void TestEntryPages::doubleClickSavesOnce() {
    Open();
    PickItem(ItemBox()->itemText(0));
    QTest::keyClicks(AmountEdit(), u"5"_s);
    QPushButton* save = Control<QPushButton>("SaveButton");
    QTest::mouseClick(save, Qt::LeftButton);
    QTest::mouseClick(save, Qt::LeftButton);
    QTRY_COMPARE(ShownTexts(), QStringList{page_.savedMessage});
    RunQueuedHandlers();
    QCOMPARE(ShownTexts(), QStringList{page_.savedMessage});
    QCOMPARE(EntryCount(), 1);
}

QTEST_MAIN(TestEntryPages)
#include "test_entry_pages.moc"
