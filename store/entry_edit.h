#pragma once
// Correcting a stored entry: its type, day, item, amount and remark change in
// one transaction, and the balance moves with them.
#include "common/core/dates.h"
#include "common/core/errors.h"
#include "store/szitem.h"

#include <QString>

namespace purso {

// What an entry becomes.
struct EntryChange {
    QString Type;
    TDateTime Date = 0;
    QString Item;
    double Amount = 0;
    QString Remark;
};

struct EditResult {
    QString DH;              // the entry's number after the change
    bool Renumbered = false; // its day or type changed, and with them its number
};

// The entry to be changed is no longer in the ledger (deleted meanwhile,
// here or on another machine).
class EEntryGone : public EDatabaseError {
public:
    EEntryGone() : EDatabaseError(QStringLiteral("该记录已被删除，无法修改。")) {}
};

// The entry numbered dh as stored; EEntryGone when there is none.
TSZItem StoredEntry(const QString& dh);

// Changes the entry numbered dh. The entry as changed is checked by the
// rules every entry is (ValidateEntry: EEntryRefused with the pages'
// message); an entry deleted meanwhile throws EEntryGone. The balance moves
// by the difference; a change of type undoes the old entry's move and makes
// the new one's. The number stays while the day and the type do; otherwise
// the entry takes the next number of its new day and type (NumberEntries),
// and the old day's other numbers stay as they are. On the server the entry's
// row is held while it changes, after the balance, as a save holds it. A
// refusal or a failure stores nothing.
EditResult EditSZ(const QString& dh, const EntryChange& change);

} // namespace purso
