// Budgets in the main window: "预算…" on the data page opens the window
// "预算"; the expense page tells the chosen item's spending against its
// budget for the entry's month, and after a save, a budget it ran over.
#include "common/core/numbers.h"
#include "common/core/text.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/fitted_label.h"
#include "platform/widgets/guard.h"
#include "store/budgets.h"
#include "store/listing.h"
#include "ui/FMain.h"
#include "ui/budget_window.h"

#include <QScreen>

namespace {

QString EntryMonth(TDateTime day) {
    return purso::MonthKey(DateTimeToDate(day));
}

// "“餐饮”本月已超出预算 12.5 元（预算 800 元）。", or for the total
// "本月支出已超出总预算 …"; "" while the month is within the budget.
QString OverrunText(const QString& item, const QString& month) {
    const purso::ItemMonth read = purso::ReadItemMonth(item, month);
    if (!read.Budgeted || read.Spent <= read.Budgeted->Amount) return {};
    const QString over = CentText(read.Spent - read.Budgeted->Amount);
    const QString amount = FloatToStr(read.Budgeted->Amount);
    return item == purso::kTotalBudget
               ? QStringLiteral("本月支出已超出总预算 %1 元（预算 %2 元）。").arg(over, amount)
               : QStringLiteral("“%1”本月已超出预算 %2 元（预算 %3 元）。").arg(item, over, amount);
}

} // namespace

void TMainForm::BudgetsButtonClick() {
    if (!budgetForm_) {
        budgetForm_ = new TBudgetForm(this);
        ConnectGuarded(budgetForm_.data(), &TBudgetForm::BudgetsChanged, this,
                       [this] { ShowZCBudget(); });
        if (const QScreen* screen = this->screen())
            budgetForm_->move(screen->availableGeometry().center() - budgetForm_->rect().center());
    }
    budgetForm_->ShowMonth(DateTimeToDate(Now()));
    budgetForm_->show();
    budgetForm_->raise();
    budgetForm_->activateWindow();
}

void TMainForm::ShowZCBudget() {
    const QString item = Trim(ZCItemComboBox->currentText());
    const QString month = EntryMonth(ZCDateTimePicker->Date());
    const purso::ItemMonth read =
        item.isEmpty() ? purso::ItemMonth{} : purso::ReadItemMonth(item, month);
    ZCBudgetLabel->setVisible(read.Budgeted.has_value());
    if (!read.Budgeted) return;
    ShowWholeText(ZCBudgetLabel,
                  QStringLiteral("本月已用 %1 元 / 预算 %2 元")
                      .arg(CentText(read.Spent), FloatToStr(read.Budgeted->Amount)),
                  Panel1->width() - 4);
}

// Only a save that spent tells: a refund of the item leaves its month lower.
void TMainForm::TellBudgetOverrun(const TSZItem& saved) {
    if (saved.JE <= 0) return;
    const QString month = EntryMonth(saved.InDate);
    QStringList overruns;
    for (const QString& item : {saved.SZItem, purso::kTotalBudget}) {
        const QString text = OverrunText(item, month);
        if (!text.isEmpty()) overruns << text;
    }
    if (!overruns.isEmpty()) ShowMessage(overruns.join(u'\n'));
}
