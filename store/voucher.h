#pragma once
// Voucher numbers: the type's two-letter prefix, the day as "yymmdd" and the
// day's three-digit sequence. The first eight characters are the day key; each
// key has its own sequence, from 001 to 999. Two centuries share a key
// (1923-05-01 and 2023-05-01 are both 230501), so a key, not a date, is what
// runs out. NewDH (store/ledger.h) gives the next number of one key.
#include "common/core/dates.h"
#include "store/szitem.h"

#include <QHash>
#include <QList>
#include <QString>
#include <vector>

namespace purso {

constexpr int kLastVoucherSequence = 999;

// The prefix ("SR" / "ZC") and "yymmdd" of an entry of the type on the day;
// a type other than income or expense is refused (EEntryRefused).
QString VoucherDayKey(const QString& type, TDateTime day);

// Gives each entry, in order, the next voucher number of its type and day,
// as NewDH would give them one after another were each stored in between.
// Runs inside the caller's transaction once it holds the balance
// (HoldBalance), so that no other save takes a number meanwhile; the caller
// then stores the entries under these numbers in that transaction.
// Before any number is given, a day key whose numbers would run out is
// refused with EDatabaseError naming its dates and the type, how many
// numbers it has left and how many are wanted:
// "2026-11-15 的支出单号不够：当天还能编 1 个，要导入 2 条，没有导入任何记录",
// where action is the caller's verb ("导入").
void NumberEntries(QList<TSZItem>& entries, const QString& action);

// The same numbers for entries told one at a time, kept as two small numbers
// an entry, so that numbering a bill of many rows holds no text per row.
class EntryNumbers {
public:
    EntryNumbers();
    ~EntryNumbers();
    // The next entry's type and day, in the entries' order.
    void Add(const QString& type, TDateTime day);
    // Reads each day key's last stored number, and refuses as NumberEntries does.
    void Allocate(const QString& action);
    // The number of the entry added at that place.
    QString Number(qsizetype entry) const;

private:
    struct DayKey;
    std::vector<DayKey> keys_;
    QHash<QString, int> keyIndex_;
    std::vector<int> keyOf_;   // by entry: its day key
    std::vector<int> ordinal_; // by entry: how many of its key came before it
};

} // namespace purso
