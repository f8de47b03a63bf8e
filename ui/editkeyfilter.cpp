#include "ui/editkeyfilter.h"

#include "platform/widgets/keypress.h"

#include <QLineEdit>

using namespace purso::keys;

char EditKeyFilter(char key, QLineEdit* edit) {
    // The whole text counts, not the selection: a selected lone "." still blocks another.
    if (key == '.') return edit->text().contains(u'.') ? kNone : key;
    if (key == kBackspace || (key >= '0' && key <= '9')) return key;
    return kNone;
}
