#pragma once
// Decides, key by key, what may be typed into an amount box: digits, backspace
// and one decimal point; anything else becomes character 0 (the key is dropped).
class QLineEdit;

char EditKeyFilter(char key, QLineEdit* edit);
