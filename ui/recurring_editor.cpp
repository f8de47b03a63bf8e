/*
 * Edits one recurring entry in a dialog built entirely in code. The constructor spreads the given
 * template over the input boxes, and accept gathers them into a copy, checks it and only then
 * replaces the result. The schedule's kind and interval share one box, so the constructor and
 * ScheduleShown translate in opposite directions and must be changed together. Changing the type
 * reloads the items, and changing the kind switches which schedule boxes are visible.
 */
#include "ui/recurring_editor.h"

#include "common/core/numbers.h"
#include "common/core/text.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/keypress.h"
#include "store/entry_rules.h"
#include "store/ledger.h"
#include "ui/editkeyfilter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

// The kinds as the box lists them; "每 N 个月" is monthly with an interval.
enum KindRow { kMonthlyRow, kWeeklyRow, kYearlyRow, kEveryMonthsRow };

// Returns the widget in its own type, so that creating, naming and storing it fit in one
// expression.
template <typename W> W* Named(W* widget, const char* name, const QString& accessible) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setAccessibleName(accessible);
    return widget;
}

QSpinBox* Spin(QWidget* parent, const char* name, const QString& accessible, int last,
               const QString& suffix) {
    auto* spin = Named(new QSpinBox(parent), name, accessible);
    // Starts at 1 for all its uses: months of interval, day and month. A spin box pulls values
    // outside its range to the nearest end, so a month of 0 would show as 1.
    spin->setRange(1, last);
    spin->setSuffix(suffix);
    return spin;
}

QDateEdit* DateBox(QWidget* parent, const char* name, const QString& accessible, QDate day) {
    auto* box = Named(new QDateEdit(day, parent), name, accessible);
    box->setCalendarPopup(true);
    box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return box;
}

// A row of widgets in one line.
QWidget* Line(QWidget* parent, std::initializer_list<QWidget*> widgets) {
    auto* line = new QWidget(parent);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    // Takes up the spare width, so the boxes stay together at the left whichever of them ShowKind
    // hides.
    layout->addStretch();
    return line;
}

} // namespace

TRecurringEditor::TRecurringEditor(const purso::RecurringTemplate& start, bool adding,
                                   QWidget* parent)
    : QDialog(parent), result_(start) {
    setWindowTitle(adding ? QStringLiteral("添加定期收支") : QStringLiteral("修改定期收支"));
    type_ = Named(new QComboBox(this), "RecurringTypeBox", QStringLiteral("类型"));
    type_->addItems({purso::kIncomeType, purso::kExpenseType});
    // A template without a type starts as an expense.
    type_->setCurrentText(start.Type.isEmpty() ? purso::kExpenseType : start.Type);
    item_ = Named(new QComboBox(this), "RecurringItemBox", QStringLiteral("收支项目"));
    amount_ = Named(new QLineEdit(this), "RecurringAmountEdit", QStringLiteral("金额"));
    // When adding, the box stays empty instead of showing the template's amount.
    if (!adding) amount_->setText(FloatToStr(start.Amount));
    // The handler gets the key by reference, so what EditKeyFilter returns replaces the typed
    // character.
    SetOnKeyPress(amount_, [this](char& key) { key = EditKeyFilter(key, amount_); });
    remark_ =
        Named(new QLineEdit(start.Remark, this), "RecurringRemarkEdit", QStringLiteral("备注"));

    const Schedule& when = start.When;
    kind_ = Named(new QComboBox(this), "RecurringKindBox", QStringLiteral("周期"));
    kind_->addItems({QStringLiteral("每月"), QStringLiteral("每周"), QStringLiteral("每年"),
                     QStringLiteral("每 N 个月")});
    every_ =
        Spin(this, "RecurringEverySpin", QStringLiteral("间隔月数"), 120, QStringLiteral(" 个月"));
    every_->setPrefix(QStringLiteral("每 "));
    // An interval of 1 is plain 每月, so the box offers at least 2 to begin with. The user can still
    // turn it down to 1, which ScheduleShown stores just like 每月.
    every_->setValue(std::max(2, when.Interval));
    day_ = Spin(this, "RecurringDaySpin", QStringLiteral("日"), 31, QStringLiteral(" 日"));
    weekday_ = Named(new QComboBox(this), "RecurringWeekdayBox", QStringLiteral("星期"));
    for (const char16_t* name :
         {u"星期一", u"星期二", u"星期三", u"星期四", u"星期五", u"星期六", u"星期日"})
        weekday_->addItem(QString::fromUtf16(name));
    month_ = Spin(this, "RecurringMonthSpin", QStringLiteral("月"), 12, QStringLiteral(" 月"));
    month_->setValue(when.Month);
    const bool weekly = when.Kind == ScheduleKind::Weekly;
    // Day has two meanings: a weekday counted from 1 for a weekly schedule, otherwise a day of the
    // month. A weekly Day of 3 selects index 2, 星期三, and leaves the day box at 1; a monthly Day of
    // 15 goes to the day box and leaves the weekday at 星期一.
    day_->setValue(weekly ? 1 : when.Day);
    weekday_->setCurrentIndex(weekly ? when.Day - 1 : 0);
    // Weekly and yearly are decided by the kind alone; the interval only separates 每月 from 每 N 个月.
    // A monthly schedule with interval 3 therefore opens as 每 N 个月.
    kind_->setCurrentIndex(weekly                              ? kWeeklyRow
                           : when.Kind == ScheduleKind::Yearly ? kYearlyRow
                           : when.Interval > 1                 ? kEveryMonthsRow
                                                               : kMonthlyRow);
    // A template without a valid start date begins today.
    first_ = DateBox(this, "RecurringFirstDate", QStringLiteral("开始日期"),
                     when.First.isValid() ? when.First : DateTimeToDate(Date()));
    hasLast_ = Named(new QCheckBox(QStringLiteral("结束日期"), this), "RecurringHasLastBox",
                     QStringLiteral("有结束日期"));
    hasLast_->setChecked(when.Last.isValid());
    // Without an end date the box is prepared with one year after the start, but that date counts
    // only once the check box is ticked.
    last_ = DateBox(this, "RecurringLastDate", QStringLiteral("结束日期"),
                    when.Last.isValid() ? when.Last : first_->date().addYears(1));
    // The check box was set before toggled is connected, so the starting state has to be given
    // here.
    last_->setEnabled(when.Last.isValid());
    connect(hasLast_, &QCheckBox::toggled, last_, &QWidget::setEnabled);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("类型"), type_);
    form->addRow(QStringLiteral("收支项目"), item_);
    form->addRow(QStringLiteral("金额"), amount_);
    form->addRow(QStringLiteral("备注"), remark_);
    form->addRow(QStringLiteral("周期"), Line(this, {kind_, every_, month_, day_, weekday_}));
    form->addRow(QStringLiteral("开始日期"), first_);
    form->addRow(hasLast_, last_);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("RecurringOKButton"));
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("RecurringCancelButton"));
    // Goes to this class's accept, which may refuse and keep the dialog open; 取消 goes straight to
    // QDialog and leaves the result as it was.
    connect(buttons, &QDialogButtonBox::accepted, this, &TRecurringEditor::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // Connected after the boxes have their starting values, so neither handler runs during the
    // setup; both are called once by hand below.
    connect(type_, &QComboBox::currentIndexChanged, this, [this] { LoadItems(); });
    connect(kind_, &QComboBox::currentIndexChanged, this, [this] { ShowKind(); });
    LoadItems();
    // Must follow LoadItems, which fills the list. An item no longer in it gives index -1, and the
    // box shows no choice.
    item_->setCurrentIndex(item_->findText(start.Item));
    ShowKind();
}

// Refills the items for the type shown and keeps the chosen name if the new list has it too;
// otherwise nothing is selected, so an item of the other type cannot linger.
void TRecurringEditor::LoadItems() {
    const QString chosen = item_->currentText();
    item_->clear();
    item_->addItems(SZItemNames(type_->currentText()));
    item_->setCurrentIndex(item_->findText(chosen));
}

// 每月 N 日, 每周 星期X, 每年 M 月 D 日, 每 N 个月 N 日: the boxes of the kind shown.
void TRecurringEditor::ShowKind() {
    // Hidden boxes keep their values, so switching the kind back and forth loses nothing.
    const int row = kind_->currentIndex();
    every_->setVisible(row == kEveryMonthsRow);
    month_->setVisible(row == kYearlyRow);
    day_->setVisible(row != kWeeklyRow);
    weekday_->setVisible(row == kWeeklyRow);
}

// Reads the boxes back into a schedule, the reverse of the constructor's translation.
Schedule TRecurringEditor::ScheduleShown() const {
    Schedule when;
    const int row = kind_->currentIndex();
    when.Kind = row == kWeeklyRow   ? ScheduleKind::Weekly
                : row == kYearlyRow ? ScheduleKind::Yearly
                                    : ScheduleKind::Monthly;
    // The hidden interval box may still hold a number, so it counts only for 每 N 个月.
    when.Interval = row == kEveryMonthsRow ? every_->value() : 1;
    // Index 2, 星期三, becomes 3 again.
    when.Day = row == kWeeklyRow ? weekday_->currentIndex() + 1 : day_->value();
    // Stored for every kind, though its box is visible only for 每年.
    when.Month = month_->value();
    when.First = first_->date();
    // Unticked, Last stays as a new Schedule has it, whatever date the disabled box shows.
    if (hasLast_->isChecked()) when.Last = last_->date();
    return when;
}

// Closes the dialog only when the amount can be read and CheckRecurring raises no objection. After
// either kind of exception it shows the message and returns, with the dialog open and the result
// unchanged.
void TRecurringEditor::accept() {
    // Starting from a copy keeps whatever the template holds that has no box here.
    purso::RecurringTemplate edited = result_;
    edited.Type = type_->currentText();
    edited.Item = Trim(item_->currentText());
    edited.Remark = remark_->text();
    edited.When = ScheduleShown();
    try {
        // The type must be set by now, since it decides which texts the amount is read with.
        edited.Amount = purso::ReadEntryAmount(amount_->text(), purso::EntryTextsOf(edited.Type));
        purso::CheckRecurring(edited);
    } catch (const purso::EEntryRefused& refusal) {
        ShowMessage(refusal.Message());
        // The focus goes to the refused field, with the amount selected so that typing replaces
        // it. A refusal over another field leaves the focus alone.
        if (refusal.Field() == purso::EntryField::Amount) {
            amount_->selectAll();
            amount_->setFocus();
        } else if (refusal.Field() == purso::EntryField::Item) {
            item_->setFocus();
        }
        return;
    } catch (const EConvertError& problem) {
        ShowMessage(problem.Message());
        return;
    }
    // Reached only when nothing was thrown, so the result is never half edited.
    result_ = edited;
    QDialog::accept();
}
