// Voucher numbers: prefix, "yymmdd", then the day's three-digit sequence.
#include "common/core/numbers.h"
#include "store/ledger.h"
#include "store/shared_query.h"

namespace {
constexpr int kLastSequence = 999;
constexpr int kSequenceStart = 8; // 0-based: the sequence follows the 8-character day key
constexpr int kSequenceWidth = 3;
} // namespace

QString NewDH(const QString& prefix, TDateTime date) {
    const QString dayKey = prefix + FormatYYMMDD(date);
    TADOQuery& query = PrepareShared(
        {QStringLiteral("select * from Base_SZ where mid(dh,1,8)=:dh order by dh desc")});
    BindText(query, QStringLiteral("dh"), dayKey);
    query.Open();
    if (query.IsEmpty()) return dayKey + QStringLiteral("001");
    // Descending text order puts the day's highest sequence first.
    const QString highest = query.FieldByName(QStringLiteral("dh")).AsString();
    const int last = StrToInt(highest.mid(kSequenceStart, kSequenceWidth));
    if (last >= kLastSequence) return QString();
    return dayKey + QString::number(last + 1).rightJustified(kSequenceWidth, u'0');
}
