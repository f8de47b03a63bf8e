#pragma once
// "定期收支": the recurring entries' templates, each with its schedule and
// whether it is paused; add, edit, pause and resume, delete.
#include "store/recurring.h"

#include <QDialog>

class QPushButton;
class QTableWidget;

class TRecurringWindow : public QDialog {
    Q_OBJECT
public:
    explicit TRecurringWindow(QWidget* parent = nullptr);

private:
    void Reload();
    // The template of the selected row, or none (after telling the user why).
    const purso::RecurringTemplate* Selected(const QString& missing);
    void AddClick();
    void EditClick();
    void PauseClick();
    void DeleteClick();
    void ShowPauseText();

    QList<purso::RecurringTemplate> templates_;
    QTableWidget* table_ = nullptr;
    QPushButton* pause_ = nullptr;
};
