#include "common/editkeyfilter.h"

#include <QLineEdit>

namespace {
constexpr char kBackspace = 8;
}

char EditKeyFilter(char key, QLineEdit* edit) {
    // The whole text counts, not the selection: a selected lone "." still blocks another.
    if (key == '.') return edit->text().contains(u'.') ? 0 : key;
    if (key == kBackspace || (key >= '0' && key <= '9')) return key;
    return 0;
}
