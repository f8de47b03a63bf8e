// Voucher numbers: prefix, "yymmdd", then the day's three-digit sequence.
#include "common/core/numbers.h"
#include "store/ledger.h"
#include "store/shared_query.h"
#include "store/statements.h"

#include <string_view>

namespace {
constexpr int kLastSequence = 999;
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

} // namespace

QString NewDH(const QString& prefix, TDateTime date) {
    const QString dayKey = prefix + FormatYYMMDD(date);
    TADOQuery& query = PrepareShared({purso::statements::kDayNumbers});
    BindText(query, QStringLiteral("dh"), dayKey);
    query.Open();
    if (query.IsEmpty()) return dayKey + QStringLiteral("001");
    // Descending text order puts the day's highest sequence first.
    const int last = SequenceOf(query.FieldByName(QStringLiteral("dh")));
    if (last >= kLastSequence) return QString();
    const int next = last + 1;
    const char16_t digits[kSequenceWidth] = {
        char16_t(u'0' + next / 100), char16_t(u'0' + next / 10 % 10), char16_t(u'0' + next % 10)};
    QString number = dayKey;
    return number.append(QStringView(digits, kSequenceWidth));
}
