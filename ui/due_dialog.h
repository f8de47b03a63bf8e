#pragma once
// "有 N 笔定期收支到期": a row per due occurrence (its day, item and amount,
// which may be changed, and a check box, all checked); "记账" posts the
// checked ones, "跳过" skips them, "以后再说" leaves them due.
#include "store/recurring.h"

#include <QDialog>

class QTableWidget;

class TDueDialog : public QDialog {
    Q_OBJECT
public:
    enum class Choice { Later, Post, Skip };

    explicit TDueDialog(const QList<purso::DueOccurrence>& due, QWidget* parent = nullptr);

    Choice Chosen() const { return choice_; }
    // The checked occurrences, with the amounts as accepted.
    const QList<purso::DueOccurrence>& Checked() const { return checked_; }

private:
    // The checked rows with their amounts read as an entry page reads one;
    // false (the user told, the amount's cell in focus) when one is refused.
    bool ReadChecked();
    void Finish(Choice choice);

    QList<purso::DueOccurrence> due_;
    QList<purso::DueOccurrence> checked_;
    QTableWidget* table_ = nullptr;
    Choice choice_ = Choice::Later;
};
