#pragma once
// The "收支明细" table's scroll bar over the whole selection. The model gives
// the view a window of the selection's rows (EntriesModel::kWindowRows); the
// view's own vertical bar, hidden, scrolls within the window, and this bar
// beside the table spans every position of the selection. Scrolling by the
// bar, the wheel or the keys moves the model's window where it is needed, so
// the user scrolls a million rows as one table. The current entry is kept by
// its position in the selection, also while the window leaves it out: the
// next key moves from it, as a table's keys move from its current row.
#include <QAbstractItemView>
#include <QObject>

class QKeyEvent;

class EntriesModel;
class QScrollBar;
class QTableView;

class EntriesScroller : public QObject {
    Q_OBJECT
public:
    // bar takes the place of the table's vertical bar, which is hidden.
    EntriesScroller(QTableView* table, EntriesModel* model, QScrollBar* bar);

    // The current entry's position in the selection, -1 when there is none.
    int CurrentPosition() const { return current_; }
    // Makes the entry at that position current (its row selected, the cell of
    // that column current) and shows it.
    void SetCurrentPosition(int position, int column = 0);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FollowView();
    void ScrollTo(int top);
    void CurrentChanged(const QModelIndex& current);
    // Moves the window, when it is needed, so that the positions from first
    // to last (held within the selection) are its rows.
    void HoldInWindow(int first, int last);
    // The current row again, once the window holds it after leaving it out.
    void RestoreCurrent();
    // Before a key: the window holds the current entry with a page around it;
    // Ctrl+Home and Ctrl+End are taken here (true).
    bool BeforeKey(const QKeyEvent& key);
    int VisibleRows() const;

    QTableView* table_;
    // The table's viewport, kept from the start: the filter sees its events
    // while the table is being destroyed too, when the table can no longer
    // be asked for it.
    QWidget* viewport_;
    EntriesModel* model_;
    QScrollBar* bar_;
    int current_ = -1;
    int currentColumn_ = 0;
    bool moving_ = false;    // the model's window is moving
    bool following_ = false; // the bar is set to follow the view
};
