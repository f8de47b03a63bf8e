#include "platform/widgets/keypress.h"

#include "platform/widgets/guard.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QWidget>
#include <cctype>

namespace {

using namespace purso::keys;
constexpr char kNoKey = kNone;
// The control characters of the clipboard shortcuts.
constexpr char kCopy = 3;
constexpr char kPaste = 22;
constexpr char kCut = 24;
// What a character outside the one-byte range is handed to the handler as: a
// character that no amount filter lets through, so such text is refused.
constexpr char kForeignCharacter = '\x7f';

// The one-byte character a key press produces, or 0 for a key that produces
// none (arrows, Delete, Tab, shortcuts): those never reach the handler.
char CharacterOf(const QKeyEvent& event) {
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return kEnter;
    case Qt::Key_Backspace:
        return kBackspace;
    case Qt::Key_Escape:
        return kEscape;
    default:
        break;
    }
    const bool control = event.modifiers().testFlag(Qt::ControlModifier);
    if (control) {
        switch (event.key()) {
        case Qt::Key_C:
            return kCopy;
        case Qt::Key_V:
            return kPaste;
        case Qt::Key_X:
            return kCut;
        default:
            return kNoKey;
        }
    }
    const QString text = event.text();
    if (text.isEmpty()) return kNoKey;
    const char16_t first = text.front().unicode();
    if (first < 0x20) return kNoKey;
    if (text.size() == 1 && first < 0x80) return static_cast<char>(first);
    return kForeignCharacter;
}

char CharacterOf(QChar c) {
    return c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : kForeignCharacter;
}

// A one-byte character is Latin-1.
QChar TextOf(char key) {
    return QChar::fromLatin1(key);
}

Qt::Key KeyFor(char key) {
    switch (key) {
    case kEnter:
        return Qt::Key_Return;
    case kBackspace:
        return Qt::Key_Backspace;
    case kEscape:
        return Qt::Key_Escape;
    default:
        // Printable ASCII keys share their codes with the upper-case letter.
        return key > 0x20 && key < 0x7f ? static_cast<Qt::Key>(std::toupper(key)) : Qt::Key_unknown;
    }
}

class KeyPressFilter : public QObject {
public:
    KeyPressFilter(QWidget* edit, KeyPressHandler handler)
        : QObject(edit), handler_(std::move(handler)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (replaying_) return false;
        if (event->type() == QEvent::KeyPress)
            return FilterKey(watched, static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::InputMethod)
            return FilterInputMethod(watched, static_cast<QInputMethodEvent*>(event));
        return false;
    }

private:
    // Runs the handler; a handler that fails drops the key, as the key's own
    // processing is cut short by the error.
    char Filtered(char key) {
        char result = key;
        bool finished = false;
        RunGuarded([&] {
            handler_(result);
            finished = true;
        });
        return finished ? result : kNoKey;
    }

    bool FilterKey(QObject* watched, QKeyEvent* event) {
        const char key = CharacterOf(*event);
        if (key == kNoKey) return false;
        const char result = Filtered(key);
        if (result == key) return false;
        if (result != kNoKey) {
            QKeyEvent replacement(QEvent::KeyPress, KeyFor(result), Qt::NoModifier,
                                  QString(TextOf(result)));
            Replay(watched, &replacement);
        }
        return true;
    }

    // Text composed by an input method arrives without key presses; each of
    // its characters goes through the handler like a typed one.
    bool FilterInputMethod(QObject* watched, QInputMethodEvent* event) {
        const QString& commit = event->commitString();
        if (commit.isEmpty()) return false;
        QString kept;
        for (const QChar c : commit) {
            const char key = CharacterOf(c);
            const char result = Filtered(key);
            if (result == key)
                kept += c;
            else if (result != kNoKey)
                kept += TextOf(result);
        }
        if (kept == commit) return false;
        QInputMethodEvent replacement(event->preeditString(), event->attributes());
        replacement.setCommitString(kept, event->replacementStart(), event->replacementLength());
        Replay(watched, &replacement);
        return true;
    }

    void Replay(QObject* watched, QEvent* event) {
        replaying_ = true;
        QCoreApplication::sendEvent(watched, event);
        replaying_ = false;
    }

    KeyPressHandler handler_;
    bool replaying_ = false;
};

} // namespace

void SetOnKeyPress(QWidget* edit, KeyPressHandler handler) {
    // An edit has one key-press handler: a new one replaces the old.
    const QObjectList children = edit->children();
    for (QObject* child : children)
        if (auto* old = dynamic_cast<KeyPressFilter*>(child)) delete old;
    edit->installEventFilter(new KeyPressFilter(edit, std::move(handler)));
}
