#pragma once
// "恢复备份": the backups beside the ledger, newest first, each with its
// time, size, number of entries and balance read from the file itself.
#include "store/backup_catalog.h"

#include <QDialog>

class QTableWidget;

class TRestoreDialog : public QDialog {
    Q_OBJECT
public:
    explicit TRestoreDialog(const QList<BackupFile>& backups, QWidget* parent = nullptr);

    // The backup chosen when "恢复" was pressed.
    QString ChosenPath() const;

private:
    QList<BackupFile> backups_;
    QTableWidget* table_ = nullptr;
};
