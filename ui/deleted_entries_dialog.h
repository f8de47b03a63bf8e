#pragma once
// "已删除的记录": every deletion kept (the last 90 days), newest first, with
// when it was made and the entry; the rows chosen are restored on "恢复".
#include "store/deleted_entries.h"

#include <QDialog>

class QTableWidget;

class TDeletedEntriesDialog : public QDialog {
    Q_OBJECT
public:
    explicit TDeletedEntriesDialog(const QList<purso::DeletedEntry>& kept,
                                   QWidget* parent = nullptr);

    // The kept deletions of the rows selected when "恢复" was pressed, in the
    // list's order.
    QList<qint64> ChosenIds() const;

private:
    QList<purso::DeletedEntry> kept_;
    QTableWidget* table_ = nullptr;
};
