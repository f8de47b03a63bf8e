#include "ui/keyboard_navigation.h"

#include "ui/FMain.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QShortcut>
#include <algorithm>
#include <utility>

namespace {

// The buttons that open pages, top to bottom: every navigation button but "退出".
QList<QAbstractButton*> PageButtons(const TMainForm& form) {
    QList<QAbstractButton*> buttons =
        form.Panel8->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly);
    buttons.removeOne(form.SpeedButton7);
    std::sort(buttons.begin(), buttons.end(),
              [](const QAbstractButton* a, const QAbstractButton* b) { return a->y() < b->y(); });
    return buttons;
}

// A page's first input in the window's tab order. A grid is read, not filled
// in: the item page starts at its first button.
QWidget* FirstInput(TMainForm& form, const QWidget* page) {
    for (QWidget* widget = form.nextInFocusChain(); widget != &form;
         widget = widget->nextInFocusChain()) {
        if (page->isAncestorOf(widget) && widget->isVisible() && widget->isEnabled() &&
            (widget->focusPolicy() & Qt::TabFocus) && !qobject_cast<QAbstractItemView*>(widget))
            return widget;
    }
    return nullptr;
}

bool IsEscape(const QEvent* event) {
    return static_cast<const QKeyEvent*>(event)->key() == Qt::Key_Escape;
}

// An open list or calendar closes on the Esc that is first offered to it,
// before the window's shortcut for Esc runs; this remembers whose Esc it was.
class EscapeWatcher : public QObject {
public:
    explicit EscapeWatcher(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }
    // True once after an Esc that a popup or a box was open for.
    bool TakenElsewhere() { return std::exchange(taken_, false); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride && IsEscape(event) &&
            (QApplication::activePopupWidget() || QApplication::activeModalWidget()))
            taken_ = true;
        else if (event->type() == QEvent::KeyRelease && IsEscape(event))
            taken_ = false;
        return false;
    }

private:
    bool taken_ = false;
};

class KeyboardNavigation : public QObject {
public:
    explicit KeyboardNavigation(TMainForm& form)
        : QObject(&form), form_(form), escapes_(new EscapeWatcher(this)) {
        const QList<QAbstractButton*> buttons = PageButtons(form);
        // The digits reach nine pages.
        for (int i = 0; i < buttons.size() && i < 9; ++i)
            AddPageButton(buttons[i], i + 1);
        TakeKeyboardFocus(form.SpeedButton7);
        connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), &form), &QShortcut::activated,
                form.SpeedButton7, &QAbstractButton::click);
        connect(new QShortcut(QKeySequence(Qt::Key_Escape), &form), &QShortcut::activated, this,
                [this] {
                    if (EscClosesPage()) form_.Image2->Click();
                });
    }

protected:
    // Enter on a focused navigation button presses it, as Space does; both
    // count as the keyboard's, a mouse press on the button as the mouse's.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) keyboardPress_ = nullptr;
        if (event->type() != QEvent::KeyPress) return false;
        // Checked, not assumed: a button being destroyed is no button any more.
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button) return false;
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Space:
            keyboardPress_ = button; // the click follows on the key's release
            return false;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            ClickByKeyboard(button);
            return true;
        default:
            return false;
        }
    }

private:
    // Esc closes the page area unless another window (a popup, a box) had it,
    // or the user is typing a remark, where it belongs to the text.
    bool EscClosesPage() {
        return !escapes_->TakenElsewhere() && form_.PageControl1->isVisible() &&
               !QApplication::activePopupWidget() && !QApplication::activeModalWidget() &&
               !qobject_cast<QPlainTextEdit*>(QApplication::focusWidget());
    }

    void AddPageButton(QAbstractButton* button, int number) {
        TakeKeyboardFocus(button);
        const QKeySequence keys(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_0 + number));
        button->setToolTip(button->text() + QStringLiteral(" (") +
                           keys.toString(QKeySequence::PortableText) + u')');
        connect(new QShortcut(keys, &form_), &QShortcut::activated, button,
                [this, button] { ClickByKeyboard(button); });
        // After the button's own handler: a page opened from the keyboard
        // hands the focus to its first input; a click leaves the focus alone.
        connect(button, &QAbstractButton::clicked, this, [this, button] {
            if (keyboardPress_ != button) return;
            keyboardPress_ = nullptr;
            if (!form_.PageControl1->isVisible()) return;
            if (QWidget* input = FirstInput(form_, form_.PageControl1->currentWidget()))
                input->setFocus(Qt::TabFocusReason);
        });
    }

    void ClickByKeyboard(QAbstractButton* button) {
        keyboardPress_ = button;
        button->click();
        keyboardPress_ = nullptr;
    }

    // The Tab key reaches the button; the mouse still leaves the focus where it is.
    void TakeKeyboardFocus(QAbstractButton* button) {
        button->setFocusPolicy(Qt::TabFocus);
        button->installEventFilter(this);
    }

    TMainForm& form_;
    QAbstractButton* keyboardPress_ = nullptr; // the button the keyboard is pressing
    EscapeWatcher* escapes_;
};

} // namespace

void InstallKeyboardNavigation(TMainForm& form) {
    new KeyboardNavigation(form);
}
