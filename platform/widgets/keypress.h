#pragma once
// Key-press handlers for edits: the handler sees the typed character (Enter as
// keys::kEnter, backspace as keys::kBackspace) and may replace it;
// keys::kNone swallows the key.
#include <QObject>
#include <functional>

namespace purso::keys {
// The characters a handler sees for the keys that type none, and the one it
// hands back to drop a key.
inline constexpr char kNone = 0;
inline constexpr char kBackspace = 8;
inline constexpr char kEnter = 13;
inline constexpr char kEscape = 27;
} // namespace purso::keys

class QWidget;

using KeyPressHandler = std::function<void(char& key)>;

// Installs handler on the edit; it runs through the guard.
void SetOnKeyPress(QWidget* edit, KeyPressHandler handler);
