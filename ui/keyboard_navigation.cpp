#include "ui/keyboard_navigation.h"

#include "ui/FMain.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QShortcut>
#include <algorithm>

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

// Esc closes the page area unless the user is typing a remark, where it
// belongs to the text (a box or a popup takes its own Esc before this).
bool EscClosesPage(const TMainForm& form) {
    return form.PageControl1->isVisible() && !QApplication::activePopupWidget() &&
           !QApplication::activeModalWidget() &&
           !qobject_cast<QPlainTextEdit*>(QApplication::focusWidget());
}

class KeyboardNavigation : public QObject {
public:
    explicit KeyboardNavigation(TMainForm& form) : QObject(&form), form_(form) {
        const QList<QAbstractButton*> buttons = PageButtons(form);
        // The digits reach nine pages.
        for (int i = 0; i < buttons.size() && i < 9; ++i)
            AddPageButton(buttons[i], i + 1);
        TakeKeyboardFocus(form.SpeedButton7);
        connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), &form), &QShortcut::activated,
                form.SpeedButton7, &QAbstractButton::click);
        connect(new QShortcut(QKeySequence(Qt::Key_Escape), &form), &QShortcut::activated, this,
                [this] {
                    if (EscClosesPage(form_)) form_.Image2->Click();
                });
    }

protected:
    // Enter on a focused navigation button presses it, as Space does.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        static_cast<QAbstractButton*>(watched)->click();
        return true;
    }

private:
    void AddPageButton(QAbstractButton* button, int number) {
        TakeKeyboardFocus(button);
        const QKeySequence keys(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_0 + number));
        button->setToolTip(button->text() + QStringLiteral(" (") +
                           keys.toString(QKeySequence::PortableText) + u')');
        connect(new QShortcut(keys, &form_), &QShortcut::activated, button, [this, button] {
            byShortcut_ = true;
            button->click();
            byShortcut_ = false;
        });
        // After the button's own handler: a page opened from the keyboard
        // (the shortcut, or the focused button) hands the focus to its first
        // input; a mouse click leaves the focus alone.
        connect(button, &QAbstractButton::clicked, this, [this, button] {
            if (!byShortcut_ && !button->hasFocus()) return;
            if (!form_.PageControl1->isVisible()) return;
            if (QWidget* input = FirstInput(form_, form_.PageControl1->currentWidget()))
                input->setFocus(Qt::TabFocusReason);
        });
    }

    // The Tab key reaches the button; the mouse still leaves the focus where it is.
    void TakeKeyboardFocus(QAbstractButton* button) {
        button->setFocusPolicy(Qt::TabFocus);
        button->installEventFilter(this);
    }

    TMainForm& form_;
    bool byShortcut_ = false;
};

} // namespace

void InstallKeyboardNavigation(TMainForm& form) {
    new KeyboardNavigation(form);
}
