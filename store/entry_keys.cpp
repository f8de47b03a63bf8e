/*
 * Keeps a list of entry keys as one 64-bit integer each and turns them back into rowids or voucher
 * numbers. For the RowId kind the integer is the rowid itself; otherwise a well-formed number is
 * packed into bits, and any other is kept as text in odd_ with its position as the key. Append
 * fills the list, and the other methods read it by position.
 */
#include "store/entry_keys.h"

#include "platform/db/ado.h"
#include "store/shared_query.h"
#include "store/statements.h"

#include <algorithm>
#include <unordered_set>

namespace purso {

namespace {

constexpr qint64 kExpenseBit = qint64(1) << 30; // above nine digits (< 2^30)
constexpr qint64 kOddBit = qint64(1) << 62;
constexpr int kNumberLength = 11;

bool WellFormed(const QString& dh) {
    return dh.size() == kNumberLength &&
           (dh.startsWith(QStringLiteral("SR")) || dh.startsWith(QStringLiteral("ZC"))) &&
           std::all_of(dh.begin() + 2, dh.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

// SR240105001 packs to 240105001 and ZC240105001 to 1073741824 + 240105001 = 1313846825. An odd
// number not in odd_ gives -1, which no packed key equals.
qint64 EntryKeys::Packed(const QString& dh) const {
    if (!WellFormed(dh)) {
        const qsizetype at = odd_.indexOf(dh);
        return at < 0 ? -1 : kOddBit | qint64(at);
    }
    return (dh.startsWith(u'Z') ? kExpenseBit : 0) | dh.mid(2).toLongLong();
}

QString EntryKeys::Unpacked(qint64 key) const {
    if (key & kOddBit) return odd_[qsizetype(key & ~kOddBit)];
    // Padding to nine digits restores leading zeros: 50101001 becomes SR050101001.
    return ((key & kExpenseBit) ? QStringLiteral("ZC") : QStringLiteral("SR")) +
           QStringLiteral("%1").arg(key & ~kExpenseBit, 9, 10, QChar(u'0'));
}

void EntryKeys::Append(const TField& key) {
    if (kind_ == Kind::RowId) {
        keys_.push_back(qint64(key.AsFloat()));
        return;
    }
    const QString dh = key.AsString();
    if (WellFormed(dh)) {
        keys_.push_back(Packed(dh));
    } else {
        // The key is the position the text is about to take, so it must be made before odd_ grows.
        keys_.push_back(kOddBit | qint64(odd_.size()));
        odd_ << dh;
    }
}

QString EntryKeys::Text(int index) const {
    const qint64 key = keys_[std::size_t(index)];
    return kind_ == Kind::RowId ? QString::number(key) : Unpacked(key);
}

void EntryKeys::Bind(TADOQuery& query, const QString& name, int index) const {
    const qint64 key = keys_[std::size_t(index)];
    if (kind_ == Kind::RowId)
        BindFloat(query, name, double(key));
    else
        BindText(query, name, Unpacked(key));
}

// Gives the first position in the list, or -1. On a file several rowids may share the number, so
// all are gathered first and the list's own order decides.
int EntryKeys::IndexOf(TADOQuery& query, const QString& dh) const {
    std::unordered_set<qint64> wanted;
    if (kind_ == Kind::VoucherNumber) {
        wanted.insert(Packed(dh));
    } else {
        Prepare(query, {statements::kRowIdsOfNumber});
        BindText(query, QStringLiteral("day"), dh.left(8));
        BindText(query, QStringLiteral("dh"), dh);
        query.Open();
        for (; !query.Eof(); query.Next())
            wanted.insert(qint64(query.Fields(0).AsFloat()));
        query.Close();
    }
    const auto found =
        std::find_if(keys_.begin(), keys_.end(), [&](qint64 key) { return wanted.count(key) > 0; });
    return found == keys_.end() ? -1 : int(found - keys_.begin());
}

} // namespace purso
