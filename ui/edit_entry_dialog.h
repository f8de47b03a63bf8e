#pragma once
// "修改收支记录": one stored entry's type, date, item, amount and remark,
// read and checked as the entry pages read and check theirs (EntryPage),
// and saved by purso::EditSZ.
#include "store/szitem.h"
#include "ui/entry_page.h"

#include <QDialog>

class TEditEntryDialog : public QDialog {
    Q_OBJECT
public:
    explicit TEditEntryDialog(const TSZItem& entry, QWidget* parent = nullptr);
    // The entry's number once saved (a new one when its day or type changed).
    const QString& SavedNumber() const { return saved_; }

private:
    void TypeChanged();
    void Save();

    QString dh_;
    QString originalItem_;
    QString originalType_;
    EntryPage page_;
    QComboBox* typeBox_ = nullptr;
    QString saved_;
};

// Opens "修改收支记录" on the entry numbered dh; true when the change was
// saved. An entry no longer stored is told ("该记录已被删除，无法修改。").
bool EditEntryInteractively(QWidget* parent, const QString& dh);
