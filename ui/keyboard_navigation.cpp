#include "ui/keyboard_navigation.h"

#include "platform/widgets/dialogs.h"
#include "platform/widgets/queued_handlers.h"
#include "ui/FMain.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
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

// What an entry page holds that the user typed, and its save button.
struct EntryInputs {
    const QWidget* sheet;
    const QLineEdit* amount;
    QPlainTextEdit* remark;
    QAbstractButton* save;
};

QList<EntryInputs> EntryPages(const TMainForm& form) {
    return {{form.TabSheet1, form.SRJEEdit, form.SRRemarkMemo, form.SRSaveButton},
            {form.TabSheet2, form.ZCJEEdit, form.ZCRemarkMemo, form.ZCSaveButton}};
}

// The entry page on view, if one is.
const EntryInputs* EntryPageOnView(const TMainForm& form, const QList<EntryInputs>& pages) {
    if (!form.PageControl1->isVisible()) return nullptr;
    for (const EntryInputs& page : pages)
        if (form.PageControl1->currentWidget() == page.sheet) return &page;
    return nullptr;
}

bool HoldsTypedInput(const EntryInputs& page) {
    return !page.amount->text().isEmpty() || !page.remark->document()->isEmpty();
}

bool IsEnter(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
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

const QString kDropTypedInput = QStringLiteral("放弃未保存的输入？");

class KeyboardNavigation : public QObject {
public:
    explicit KeyboardNavigation(TMainForm& form)
        : QObject(&form), form_(form), entryPages_(EntryPages(form)),
          escapes_(new EscapeWatcher(this)), questions_(new QueuedHandlers(this)) {
        const QList<QAbstractButton*> buttons = PageButtons(form);
        // The digits reach nine pages.
        for (int i = 0; i < buttons.size() && i < 9; ++i)
            AddPageButton(buttons[i], i + 1);
        TakeKeyboardFocus(form.SpeedButton7);
        connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), &form), &QShortcut::activated,
                form.SpeedButton7, &QAbstractButton::click);
        connect(new QShortcut(QKeySequence(Qt::Key_Escape), &form), &QShortcut::activated, this,
                [this] {
                    if (EscClosesPage()) LeaveAfterAsking([this] { form_.Image2->Click(); });
                });
        connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), &form), &QShortcut::activated,
                this, [this] { SaveEntryOnView(); });
        for (const EntryInputs& page : entryPages_) {
            page.save->setToolTip(page.save->text() + QStringLiteral(" (Ctrl+S)"));
            page.remark->installEventFilter(this);
        }
    }

protected:
    // Enter on a focused navigation button presses it, as Space does; both
    // count as the keyboard's, a mouse press on the button as the mouse's.
    // Ctrl+Enter in a remark saves the entry; a plain Enter stays a new line.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) keyboardPress_ = nullptr;
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (qobject_cast<QPlainTextEdit*>(watched)) {
            if (!IsEnter(key) || !(key->modifiers() & Qt::ControlModifier)) return false;
            SaveEntryOnView();
            return true;
        }
        // Checked, not assumed: a button being destroyed is no button any more.
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button) return false;
        const bool space = key->key() == Qt::Key_Space;
        if (space && !TypedInputOnView()) {
            keyboardPress_ = button; // the click follows on the key's release
            return false;
        }
        if (!space && !IsEnter(key)) return false;
        // Held back while typed input is asked about: the button is pressed
        // once the answer is "是".
        LeaveAfterAsking([this, button] { ClickByKeyboard(button); });
        return true;
    }

private:
    bool TypedInputOnView() const {
        const EntryInputs* page = EntryPageOnView(form_, entryPages_);
        return page && HoldsTypedInput(*page);
    }

    // A key that would leave an entry page holding an amount or a remark the
    // user typed asks first ("否" keeps it all); the mouse on the navigation
    // bar resets the page as it always has.
    template <class F> void LeaveAfterAsking(F leave) {
        if (!TypedInputOnView()) return leave();
        questions_->Post([leave] {
            if (AskYesNo(kDropTypedInput)) leave();
        });
    }

    // "保存" of the entry page on view, as its click: the same checks and
    // boxes, and the focus left where the save leaves it.
    void SaveEntryOnView() {
        if (const EntryInputs* page = EntryPageOnView(form_, entryPages_)) page->save->click();
    }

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
                [this, button] { LeaveAfterAsking([this, button] { ClickByKeyboard(button); }); });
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
    const QList<EntryInputs> entryPages_;
    QAbstractButton* keyboardPress_ = nullptr; // the button the keyboard is pressing
    EscapeWatcher* escapes_;
    QueuedHandlers* questions_; // the question before leaving typed input
};

} // namespace

void InstallKeyboardNavigation(TMainForm& form) {
    new KeyboardNavigation(form);
}
