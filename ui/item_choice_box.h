#pragma once
// A drop-down list of the catalogue's items, each with a check box, for
// choosing several at once. A click or Space on an item checks or unchecks it
// and leaves the list open, so that the user can go on choosing; the box shows
// the chosen items, or "全部项目" when none is chosen (none chosen: no item is
// left out).
#include <QComboBox>
#include <QStringList>

class QStandardItemModel;

class ItemChoiceBox : public QComboBox {
    Q_OBJECT
public:
    explicit ItemChoiceBox(QWidget* parent = nullptr);

    // The items to choose from, in this order; those chosen before and still
    // offered stay chosen.
    void SetItems(const QStringList& items);
    QStringList CheckedItems() const;
    void SetChecked(const QString& item, bool checked);
    // What the box shows: the chosen items joined by "、", or "全部项目".
    QString Summary() const;

signals:
    void CheckedItemsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Toggle(int row);

    QStandardItemModel* items_;
};
