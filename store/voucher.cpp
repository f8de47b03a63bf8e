// Voucher numbers: prefix, "yymmdd", then the day's three-digit sequence.
#include "store/voucher.h"

#include "common/core/errors.h"
#include "common/core/numbers.h"
#include "store/entry_rules.h"
#include "store/ledger.h"
#include "store/shared_query.h"
#include "store/statements.h"

#include <QStringList>
#include <algorithm>
#include <map>
#include <set>
#include <string_view>

namespace {
constexpr int kSequenceStart = 8; // 0-based: the sequence follows the 8-character day key
constexpr int kSequenceWidth = 3;

// The three digits after the day key, read straight off the stored bytes;
// anything else there takes StrToInt, so that it fails as StrToInt fails.
int SequenceOf(const TField& dh) {
    const std::string_view stored = dh.Utf8();
    const bool plain = stored.size() == std::size_t{kSequenceStart} + kSequenceWidth &&
                       stored.find_first_not_of("0123456789", kSequenceStart) == stored.npos;
    if (!plain) return StrToInt(dh.AsString().mid(kSequenceStart, kSequenceWidth));
    int sequence = 0;
    for (const char digit : stored.substr(kSequenceStart))
        sequence = sequence * 10 + (digit - '0');
    return sequence;
}

// The day key's highest stored sequence, 0 when it has none; the shared
// query is left open on the day's numbers, highest first.
int LastSequence(const QString& dayKey) {
    TADOQuery& query = PrepareShared({purso::statements::kDayNumbers});
    BindText(query, QStringLiteral("dh"), dayKey);
    query.Open();
    if (query.IsEmpty()) return 0;
    // Descending text order puts the day's highest sequence first.
    return SequenceOf(query.FieldByName(QStringLiteral("dh")));
}

QString Numbered(const QString& dayKey, int sequence) {
    const char16_t digits[kSequenceWidth] = {char16_t(u'0' + sequence / 100),
                                             char16_t(u'0' + sequence / 10 % 10),
                                             char16_t(u'0' + sequence % 10)};
    QString number = dayKey;
    return number.append(QStringView(digits, kSequenceWidth));
}

// What the entries of one day key want: how many, and on which dates.
struct KeyDemand {
    QString Type;
    std::set<QString> Dates; // "yyyy-MM-dd", in order
    qsizetype Count = 0;
};

// Dates of two centuries that share the key are named together: it is
// their numbers together that run out.
[[noreturn]] void RefuseRunOut(const QString& dayKey, const KeyDemand& demand, int left,
                               const QString& action) {
    const QString dates =
        QStringList(demand.Dates.begin(), demand.Dates.end()).join(QStringLiteral("、"));
    const QString whose =
        demand.Dates.size() == 1
            ? QStringLiteral("%1 的%2单号不够：当天").arg(dates, demand.Type)
            : QStringLiteral("%1 的%2单号同为 %3…，不够：这几天共").arg(dates, demand.Type, dayKey);
    throw EDatabaseError(QStringLiteral("%1还能编 %2 个，要%3 %4 条，没有%3任何记录")
                             .arg(whose)
                             .arg(left)
                             .arg(action)
                             .arg(demand.Count));
}

} // namespace

QString NewDH(const QString& prefix, TDateTime date) {
    const QString dayKey = prefix + FormatYYMMDD(date);
    const int last = LastSequence(dayKey);
    if (last >= purso::kLastVoucherSequence) return QString();
    return Numbered(dayKey, last + 1);
}

namespace purso {

QString VoucherDayKey(const QString& type, TDateTime day) {
    return EntryTextsOf(type).prefix + FormatYYMMDD(day);
}

struct EntryNumbers::DayKey {
    QString Key;
    KeyDemand Demand;
    int Stored = 0; // the key's last sequence in the ledger
};

EntryNumbers::EntryNumbers() = default;
EntryNumbers::~EntryNumbers() = default;

void EntryNumbers::Add(const QString& type, TDateTime day) {
    const QString key = VoucherDayKey(type, day);
    auto index = keyIndex_.constFind(key);
    if (index == keyIndex_.cend()) {
        index = keyIndex_.insert(key, int(keys_.size()));
        keys_.push_back({key, {type, {}, 0}, 0});
    }
    KeyDemand& demand = keys_[std::size_t(*index)].Demand;
    demand.Dates.insert(FormatYMD(day));
    keyOf_.push_back(*index);
    ordinal_.push_back(int(demand.Count++));
}

void EntryNumbers::Allocate(const QString& action) {
    // In key order, as the refusal of the first key short of numbers names it.
    std::vector<DayKey*> ordered;
    for (DayKey& key : keys_)
        ordered.push_back(&key);
    std::sort(ordered.begin(), ordered.end(),
              [](const DayKey* a, const DayKey* b) { return a->Key < b->Key; });
    for (DayKey* key : ordered) {
        key->Stored = LastSequence(key->Key);
        const int left = std::max(0, kLastVoucherSequence - key->Stored);
        if (key->Demand.Count > left) RefuseRunOut(key->Key, key->Demand, left, action);
    }
}

QString EntryNumbers::Number(qsizetype entry) const {
    const DayKey& key = keys_[std::size_t(keyOf_[std::size_t(entry)])];
    return Numbered(key.Key, key.Stored + ordinal_[std::size_t(entry)] + 1);
}

void NumberEntries(QList<TSZItem>& entries, const QString& action) {
    EntryNumbers numbers;
    for (const TSZItem& entry : entries)
        numbers.Add(entry.SZType, entry.InDate);
    numbers.Allocate(action);
    for (qsizetype i = 0; i < entries.size(); ++i)
        entries[i].DH = numbers.Number(i);
}

} // namespace purso
