/*
 * Holds the filter controls and builds a purso::EntryFilter from their state each time Filter() is
 * called; no copy is kept. A change by the user runs its handler from ConnectChanges and restarts
 * settle_, whose timeout emits FilterChanged. The range box and the two pickers set each other, so
 * settingDates_ and signal blockers stop one from answering the other. ShowRange emits at once,
 * without the timer.
 */
#include "ui/entries_filter_bar.h"

#include "common/core/numbers.h"
#include "platform/widgets/datepicker.h"
#include "store/ledger.h"
#include "ui/item_choice_box.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <array>

using namespace Qt::Literals::StringLiterals;

namespace {

// The values double as indexes of RangeComboBox: DateTyped and ShowRange cast Custom to one, and
// ChosenRange looks the index up in kQuickRanges. Both orders must stay the same.
enum class QuickRange { ThisMonth, LastMonth, ThisYear, LastYear, Last12Months, All, Custom };

struct QuickRangeChoice {
    QuickRange Range;
    const char16_t* Caption;
};

constexpr std::array<QuickRangeChoice, 7> kQuickRanges{{
    {QuickRange::ThisMonth, u"本月"},
    {QuickRange::LastMonth, u"上月"},
    {QuickRange::ThisYear, u"今年"},
    {QuickRange::LastYear, u"去年"},
    {QuickRange::Last12Months, u"近 12 个月"},
    {QuickRange::All, u"全部"},
    {QuickRange::Custom, u"自定义"},
}};

struct Days {
    QDate From, To;
};

QDate FirstOfMonth(const QDate& day) {
    return {day.year(), day.month(), 1};
}

// Ends on the day before the next period begins, so month lengths and leap years need no table:
// 2024-02-01 and 1 month give 2024-03-01 less a day, 2024-02-29. first must be the first of a
// month.
Days WholeMonths(const QDate& first, int months) {
    return {first, first.addMonths(months).addDays(-1)};
}

// Whole calendar months and years, the day of today included; "近 12 个月"
// is this month and the eleven before it.
Days DaysOf(QuickRange range, const QDate& today) {
    const QDate month = FirstOfMonth(today);
    const QDate year(today.year(), 1, 1);
    switch (range) {
    case QuickRange::ThisMonth:
        return WholeMonths(month, 1);
    case QuickRange::LastMonth:
        return WholeMonths(month.addMonths(-1), 1);
    case QuickRange::ThisYear:
        return WholeMonths(year, 12);
    case QuickRange::LastYear:
        return WholeMonths(year.addYears(-1), 12);
    case QuickRange::Last12Months:
        // With today 2025-03-15, eleven months before 2025-03-01 is 2024-04-01, and twelve whole
        // months from there end on 2025-03-31.
        return WholeMonths(month.addMonths(-11), 12);
    case QuickRange::All:
    case QuickRange::Custom:
        break;
    }
    return {};
}

// An index of -1, nothing chosen, counts as the first choice, 本月.
QuickRange ChosenRange(const QComboBox* box) {
    return kQuickRanges[static_cast<std::size_t>(std::max(0, box->currentIndex()))].Range;
}

QLabel* CaptionFor(QWidget* control, const QString& caption) {
    auto* label = new QLabel(caption, control->parentWidget());
    label->setBuddy(control);
    return label;
}

// The edit owns the validator. Every part of the pattern is optional, so a lone minus sign or
// point passes too; AmountIn decides whether the text is a number.
QLineEdit* AmountEdit(QWidget* parent, const char* name, const QString& accessible) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setAccessibleName(accessible);
    // Amounts as the entry pages take them: up to 10^12, a few decimals.
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(u"-?\\d{0,12}(\\.\\d{0,3})?"_s), edit));
    edit->setMaximumWidth(90);
    return edit;
}

// An empty box, or text that TryStrToFloat refuses, gives no value rather than 0, so an amount not
// entered differs from a typed 0.
std::optional<double> AmountIn(const QLineEdit* edit) {
    double value = 0;
    if (edit->text().isEmpty() || !TryStrToFloat(edit->text(), value)) return std::nullopt;
    return value;
}

// An empty type means both. An item found under 收入 and 支出 is offered once, at its place among the
// 收入 items, since removeDuplicates keeps the first.
QStringList CatalogueItems(const QString& type) {
    if (!type.isEmpty()) return SZItemNames(type);
    QStringList items = SZItemNames(u"收入"_s) + SZItemNames(u"支出"_s);
    items.removeDuplicates();
    return items;
}

} // namespace

EntriesFilterBar::EntriesFilterBar(QWidget* parent)
    : QWidget(parent), RangeComboBox(new QComboBox(this)),
      FromDatePicker(new TDateTimePicker(this)), ToDatePicker(new TDateTimePicker(this)),
      TypeComboBox(new QComboBox(this)), ItemsComboBox(new ItemChoiceBox(this)),
      TextEdit(new QLineEdit(this)),
      MinAmountEdit(AmountEdit(this, "MinAmountEdit", u"最低金额"_s)),
      MaxAmountEdit(AmountEdit(this, "MaxAmountEdit", u"最高金额"_s)) {
    setObjectName(u"EntriesFilterBar"_s);
    for (const QuickRangeChoice& choice : kQuickRanges)
        RangeComboBox->addItem(QString::fromUtf16(choice.Caption));
    TypeComboBox->addItems({u"全部"_s, u"收入"_s, u"支出"_s});
    TextEdit->setPlaceholderText(u"备注、项目或单号"_s);
    TextEdit->setClearButtonEnabled(true);
    const std::array<std::pair<QWidget*, const char16_t*>, 6> names{{
        {RangeComboBox, u"日期范围"},
        {FromDatePicker, u"起始日期"},
        {ToDatePicker, u"截止日期"},
        {TypeComboBox, u"收支类型"},
        {ItemsComboBox, u"收支项目"},
        {TextEdit, u"包含文字"},
    }};
    // Matched to names by position: entry i of both arrays must be the same control.
    const std::array<const char*, 6> objectNames{"RangeComboBox", "FromDatePicker", "ToDatePicker",
                                                 "TypeComboBox",  "ItemsComboBox",  "TextEdit"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        names[i].first->setObjectName(QString::fromLatin1(objectNames[i]));
        names[i].first->setAccessibleName(QString::fromUtf16(names[i].second));
    }
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMsecs);
    connect(&settle_, &QTimer::timeout, this, &EntriesFilterBar::FilterChanged);
    LayOut();
    // The box already stands at its first choice, 本月, so this fills the pickers with the current
    // month. It and LoadItems run before ConnectChanges, so the starting state emits no
    // FilterChanged.
    RangeChosen();
    LoadItems();
    ConnectChanges();
}

void EntriesFilterBar::LayOut() {
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    auto* dates = new QHBoxLayout;
    dates->addWidget(CaptionFor(RangeComboBox, u"日期"_s));
    dates->addWidget(RangeComboBox);
    dates->addWidget(FromDatePicker);
    dates->addWidget(CaptionFor(ToDatePicker, u"至"_s));
    dates->addWidget(ToDatePicker);
    dates->addSpacing(12);
    dates->addWidget(CaptionFor(TypeComboBox, u"类型"_s));
    dates->addWidget(TypeComboBox);
    dates->addSpacing(12);
    dates->addWidget(CaptionFor(ItemsComboBox, u"项目"_s));
    dates->addWidget(ItemsComboBox, 1);
    auto* texts = new QHBoxLayout;
    texts->addWidget(CaptionFor(TextEdit, u"包含"_s));
    texts->addWidget(TextEdit, 1);
    texts->addSpacing(12);
    texts->addWidget(CaptionFor(MinAmountEdit, u"金额"_s));
    texts->addWidget(MinAmountEdit);
    texts->addWidget(CaptionFor(MaxAmountEdit, u"至"_s));
    texts->addWidget(MaxAmountEdit);
    rows->addLayout(dates);
    rows->addLayout(texts);
    ItemsComboBox->setMinimumWidth(120);
    // Each call places its second control after its first, so the chain is built from start to
    // end.
    setTabOrder(RangeComboBox, FromDatePicker);
    setTabOrder(FromDatePicker, ToDatePicker);
    setTabOrder(ToDatePicker, TypeComboBox);
    setTabOrder(TypeComboBox, ItemsComboBox);
    setTabOrder(ItemsComboBox, TextEdit);
    setTabOrder(TextEdit, MinAmountEdit);
    setTabOrder(MinAmountEdit, MaxAmountEdit);
}

void EntriesFilterBar::ConnectChanges() {
    // start() on a running timer begins the pause again: changes at 0, 100 and 200 ms give one
    // FilterChanged, at about 450 ms.
    const auto settle = [this] { settle_.start(); };
    connect(RangeComboBox, &QComboBox::currentIndexChanged, this, [this, settle] {
        RangeChosen();
        settle();
    });
    connect(FromDatePicker, &TDateTimePicker::Change, this, [this, settle] {
        DateTyped();
        settle();
    });
    connect(ToDatePicker, &TDateTimePicker::Change, this, [this, settle] {
        DateTyped();
        settle();
    });
    connect(TypeComboBox, &QComboBox::currentIndexChanged, this, [this, settle] {
        // LoadItems keeps the items box silent, so the settle() after it also reports any change
        // in the checked items.
        TypeChosen();
        settle();
    });
    connect(ItemsComboBox, &ItemChoiceBox::CheckedItemsChanged, this, settle);
    for (QLineEdit* edit : {TextEdit, MinAmountEdit, MaxAmountEdit})
        connect(edit, &QLineEdit::textChanged, this, settle);
}

// A quick choice sets the two dates; "全部" leaves them as they were, unused.
void EntriesFilterBar::RangeChosen() {
    const QuickRange range = ChosenRange(RangeComboBox);
    const bool dated = range != QuickRange::All;
    FromDatePicker->setEnabled(dated);
    ToDatePicker->setEnabled(dated);
    if (range == QuickRange::All || range == QuickRange::Custom) return;
    // Today is read when the choice is made; the dates do not move on at midnight.
    const Days days = DaysOf(range, DateTimeToDate(Date()));
    // Without the flag, a Change from either picker would reach DateTyped and turn the quick
    // choice into 自定义.
    settingDates_ = true;
    FromDatePicker->SetDateTime(DateToDateTime(days.From));
    ToDatePicker->SetDateTime(DateToDateTime(days.To));
    settingDates_ = false;
}

// A date the user sets makes the range the user's own.
void EntriesFilterBar::DateTyped() {
    if (settingDates_) return;
    // Blocked so that RangeChosen does not run: a picker the user can edit is enabled already, and
    // the settle() after this call starts the pause.
    const QSignalBlocker quiet(RangeComboBox);
    RangeComboBox->setCurrentIndex(static_cast<int>(QuickRange::Custom));
}

void EntriesFilterBar::TypeChosen() {
    LoadItems();
}

void EntriesFilterBar::LoadItems() {
    const QString type = TypeComboBox->currentIndex() > 0 ? TypeComboBox->currentText() : QString();
    // Blocked, so a call from outside brings no FilterChanged, even if the checked items differ
    // afterwards.
    const QSignalBlocker quiet(ItemsComboBox);
    ItemsComboBox->SetItems(CatalogueItems(type));
}

void EntriesFilterBar::ShowRange(const QDate& from, const QDate& to) {
    {
        const QSignalBlocker quietRange(RangeComboBox);
        RangeComboBox->setCurrentIndex(static_cast<int>(QuickRange::Custom));
        settingDates_ = true;
        FromDatePicker->SetDateTime(DateToDateTime(from));
        ToDatePicker->SetDateTime(DateToDateTime(to));
        settingDates_ = false;
        // The blocked box did not call this. It enables the pickers if 全部 had disabled them, and
        // returns before touching the dates, as the range is 自定义.
        RangeChosen();
    }
    // A pause still running would emit a second FilterChanged. The change that started it is not
    // lost, since Filter() reads the controls afresh.
    settle_.stop();
    emit FilterChanged();
}

purso::EntryFilter EntriesFilterBar::Filter() const {
    purso::EntryFilter filter;
    filter.AllDates = ChosenRange(RangeComboBox) == QuickRange::All;
    // Filled in under 全部 too, from the disabled pickers; AllDates marks the two dates as unused.
    filter.From = FromDatePicker->Date();
    filter.To = ToDatePicker->Date();
    if (TypeComboBox->currentIndex() > 0) filter.Type = TypeComboBox->currentText();
    filter.Items = ItemsComboBox->CheckedItems();
    filter.Text = TextEdit->text();
    filter.MinAmount = AmountIn(MinAmountEdit);
    filter.MaxAmount = AmountIn(MaxAmountEdit);
    return filter;
}
