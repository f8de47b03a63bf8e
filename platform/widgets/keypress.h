#pragma once
// Key-press handlers for edits: the handler sees the typed character (Enter as
// 13, backspace as 8) and may replace it; character 0 swallows the key.
#include <QObject>
#include <functional>

class QWidget;

using KeyPressHandler = std::function<void(char& key)>;

// Installs handler on the edit; it runs through the guard.
void SetOnKeyPress(QWidget* edit, KeyPressHandler handler);
