#include "ui/entries_scroller.h"

#include "ui/entries_model.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTableView>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>

namespace {

// The table's own bar, hidden, telling every change of its range, steps and
// value, so that the bar over the selection follows each.
class WindowBar : public QScrollBar {
    Q_OBJECT
public:
    using QScrollBar::QScrollBar;
signals:
    void Changed();

protected:
    void sliderChange(SliderChange change) override {
        QScrollBar::sliderChange(change);
        emit Changed();
    }
};

} // namespace

EntriesScroller::EntriesScroller(QTableView* table, EntriesModel* model, QScrollBar* bar)
    : QObject(table), table_(table), viewport_(table->viewport()), model_(model), bar_(bar) {
    table_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    bar_->setOrientation(Qt::Vertical);
    bar_->setFocusPolicy(Qt::NoFocus);
    auto* inner = new WindowBar(Qt::Vertical, table_);
    table_->setVerticalScrollBar(inner);
    connect(inner, &WindowBar::Changed, this, &EntriesScroller::FollowView);
    connect(bar_, &QScrollBar::valueChanged, this, [this](int top) {
        if (!following_) ScrollTo(top);
    });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        current_ = -1;
        table_->setAccessibleDescription({});
        FollowView();
    });
    connect(table_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &EntriesScroller::CurrentChanged);
    table_->installEventFilter(this);
    viewport_->installEventFilter(this);
    FollowView();
}

// The bar shows where the view's rows are in the whole selection.
void EntriesScroller::FollowView() {
    if (moving_) return;
    const QScrollBar* inner = table_->verticalScrollBar();
    following_ = true;
    bar_->setRange(0, inner->maximum() + model_->SelectionCount() - model_->rowCount());
    bar_->setPageStep(inner->pageStep());
    bar_->setSingleStep(inner->singleStep());
    bar_->setValue(model_->WindowFirst() + inner->value());
    following_ = false;
    bar_->setVisible(bar_->maximum() > 0);
}

void EntriesScroller::ScrollTo(int top) {
    HoldInWindow(top, top + VisibleRows());
    table_->verticalScrollBar()->setValue(top - model_->WindowFirst());
    FollowView();
}

void EntriesScroller::CurrentChanged(const QModelIndex& current) {
    if (!current.isValid()) {
        if (!moving_) current_ = -1;
        return;
    }
    current_ = model_->WindowFirst() + current.row();
    currentColumn_ = current.column();
    // The table tells a screen reader the rows of its window; the place in
    // the whole selection is said here.
    table_->setAccessibleDescription(
        QStringLiteral("第 %1 条，共 %2 条").arg(current_ + 1).arg(model_->SelectionCount()));
}

void EntriesScroller::HoldInWindow(int first, int last) {
    first = std::max(0, first);
    last = std::min(model_->SelectionCount() - 1, last);
    const int windowFirst = model_->WindowFirst();
    if (first >= windowFirst && last < windowFirst + model_->rowCount()) return;
    moving_ = true;
    model_->MoveWindow((first + last) / 2 - EntriesModel::kWindowRows / 2);
    moving_ = false;
    RestoreCurrent();
    FollowView();
}

// Set without scrolling to it: the user scrolled the window back to it.
void EntriesScroller::RestoreCurrent() {
    if (current_ < 0 || table_->currentIndex().isValid()) return;
    const int row = current_ - model_->WindowFirst();
    if (row < 0 || row >= model_->rowCount()) return;
    const bool scrolls = table_->hasAutoScroll();
    table_->setAutoScroll(false);
    table_->selectionModel()->setCurrentIndex(model_->index(row, currentColumn_),
                                              QItemSelectionModel::ClearAndSelect |
                                                  QItemSelectionModel::Rows);
    table_->setAutoScroll(scrolls);
}

void EntriesScroller::SetCurrentPosition(int position, int column) {
    const int count = model_->SelectionCount();
    if (count == 0) return;
    position = std::clamp(position, 0, count - 1);
    HoldInWindow(position - VisibleRows(), position + VisibleRows());
    const QModelIndex index = model_->index(position - model_->WindowFirst(), column);
    table_->setCurrentIndex(index);
    table_->scrollTo(index);
}

int EntriesScroller::VisibleRows() const {
    return std::max(1, table_->verticalScrollBar()->pageStep()) + 1;
}

// The view moves its current row within the window: the window is first
// moved to hold the row the key goes to.
bool EntriesScroller::BeforeKey(const QKeyEvent& key) {
    const int page = VisibleRows();
    const bool control = key.modifiers().testFlag(Qt::ControlModifier);
    switch (key.key()) {
    case Qt::Key_Home:
    case Qt::Key_End:
        // Taken here: the view, given a window that left its current row out,
        // would move from the window's first row.
        if (control) {
            const bool home = key.key() == Qt::Key_Home;
            ScrollTo(home ? 0 : bar_->maximum());
            SetCurrentPosition(home ? 0 : model_->SelectionCount() - 1,
                               home ? 0 : model_->columnCount() - 1);
            return true;
        }
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        break;
    default:
        return false;
    }
    if (current_ >= 0) HoldInWindow(current_ - page, current_ + page);
    return false;
}

bool EntriesScroller::eventFilter(QObject* watched, QEvent* event) {
    if (watched == table_ && event->type() == QEvent::KeyPress) {
        if (BeforeKey(*static_cast<QKeyEvent*>(event))) return true;
    } else if (watched == viewport_ && event->type() == QEvent::Wheel) {
        // Up and down go to the bar over the selection; across stays the table's.
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint delta = wheel->angleDelta();
        if (std::abs(delta.y()) >= std::abs(delta.x()) &&
            !wheel->modifiers().testFlag(Qt::AltModifier)) {
            QCoreApplication::sendEvent(bar_, event);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

#include "entries_scroller.moc"
