/*
 * Packs bill entries into fixed records over one UTF-16 pool and unpacks them again. A record
 * keeps where its texts begin and how long each is, so a single text is found by adding up the
 * lengths before it. Text hands out a view of the pool, while operator[] copies, so its entry
 * outlives later changes.
 */
#include "exchange/bill_rows.h"

#include "exchange/bill.h"

#include <algorithm>
#include <numeric>

namespace {

// The order must be that of BillRowText: Pack stores the lengths by position here, while Text and
// Offset look them up by the enum's value.
std::array<const QString*, 5> TextsOf(const BillEntry& entry) {
    return {&entry.Key, &entry.Voucher, &entry.Counterparty, &entry.Goods, &entry.Remark};
}

} // namespace

BillRows::Packed BillRows::Pack(const BillEntry& entry) {
    // Begin is the pool's size before the loop below adds the texts, so the record has to be made
    // first.
    Packed row{entry.Amount,
               qint64(entry.Line),
               entry.Day.toJulianDay(),
               quint32(pool_.size()),
               {},
               shared_.Index(entry.Type),
               shared_.Index(entry.Category)};
    const auto texts = TextsOf(entry);
    for (std::size_t i = 0; i < kTexts; ++i) {
        const QString& text = *texts[i];
        pool_.insert(pool_.end(), text.utf16(), text.utf16() + text.size());
        row.Length[i] = quint32(text.size());
    }
    return row;
}

void BillRows::append(const BillEntry& entry) {
    rows_.push_back(Pack(entry));
}

// The old texts stay in the pool unused: a row is set again only by hand.
void BillRows::Set(qsizetype row, const BillEntry& entry) {
    rows_[std::size_t(row)] = Pack(entry);
}

// With Begin 100 and lengths 3, 0, 5, 2 and 4, Goods starts at 100 + 3 + 0 + 5 = 108 and Remark at
// 110.
quint32 BillRows::Offset(const Packed& row, BillRowText text) const {
    const auto before = row.Length.begin() + std::size_t(text);
    return std::accumulate(row.Length.begin(), before, row.Begin);
}

QString BillRows::Text(qsizetype row, BillRowText text) const {
    const Packed& packed = rows_[std::size_t(row)];
    const quint32 length = packed.Length[std::size_t(text)];
    if (length == 0) return {};
    return QString::fromRawData(reinterpret_cast<const QChar*>(pool_.data()) + Offset(packed, text),
                                qsizetype(length));
}

BillEntry BillRows::operator[](qsizetype row) const {
    // Text's string points into the pool, and a plain QString copy would share that pointer.
    // Building from characters and size copies the units.
    const auto copy = [&](BillRowText text) {
        const QString raw = Text(row, text);
        return QString(raw.constData(), raw.size());
    };
    BillEntry entry;
    entry.Line = Line(row);
    entry.Day = Day(row);
    entry.Type = Type(row);
    entry.Category = Category(row);
    entry.Remark = copy(BillRowText::Remark);
    entry.Counterparty = copy(BillRowText::Counterparty);
    entry.Goods = copy(BillRowText::Goods);
    entry.Amount = Amount(row);
    entry.Key = copy(BillRowText::Key);
    entry.Voucher = copy(BillRowText::Voucher);
    return entry;
}

BillEntry BillRows::last() const {
    return (*this)[size() - 1];
}

BillEntry BillRows::const_iterator::operator*() const {
    return (*rows_)[at_];
}

void BillRows::ShrinkRemark(qsizetype row, const QString& remark) {
    Packed& packed = rows_[std::size_t(row)];
    // Offset adds up only the lengths before the remark, so changing this one moves no text; the
    // freed units stay as a gap.
    quint32& length = packed.Length[std::size_t(BillRowText::Remark)];
    Q_ASSERT(quint32(remark.size()) <= length);
    std::copy(remark.utf16(), remark.utf16() + remark.size(),
              pool_.begin() + Offset(packed, BillRowText::Remark));
    length = quint32(std::min<qsizetype>(remark.size(), length));
}

// keep needs a flag for each row. For rows appended with 10, 4 and 6 units, dropping the second
// moves the third's Begin from 14 to 10 and cuts the pool to 16.
void BillRows::KeepOnly(const std::vector<bool>& keep) {
    std::size_t kept = 0;
    quint32 end = 0;
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        if (!keep[row]) continue;
        Packed packed = rows_[row];
        const quint32 length =
            std::accumulate(packed.Length.begin(), packed.Length.end(), quint32(0));
        if (packed.Begin != end) // the kept texts move towards the pool's start
            std::copy(pool_.begin() + packed.Begin, pool_.begin() + packed.Begin + length,
                      pool_.begin() + end);
        packed.Begin = end;
        end += length;
        rows_[kept++] = packed;
    }
    rows_.resize(kept);
    rows_.shrink_to_fit();
    pool_.resize(end);
    pool_.shrink_to_fit();
}
