/*
 * Gives bill sources their keys, builds remarks, and keeps the counts by reason in step with the
 * list of skipped rows.
 */
#include "exchange/bill.h"

#include <algorithm>

QString BillSourceKey(BillSource source) {
    switch (source) {
    case BillSource::Alipay:
        return QStringLiteral("alipay");
    case BillSource::WeChat:
        return QStringLiteral("wechat");
    case BillSource::Purso:
        return QStringLiteral("purso");
    case BillSource::Table:
        return QStringLiteral("table");
    }
    return {};
}

QString BillRemark(const QString& counterparty, const QString& goods) {
    if (goods.isEmpty()) return counterparty.left(kLongestRemark);
    if (counterparty.isEmpty()) return goods.left(kLongestRemark);
    // The separator counts towards the limit: 150 + 3 + 100 characters lose the last 53.
    return (counterparty + QStringLiteral(" / ") + goods).left(kLongestRemark);
}

void Bill::Skip(SkippedRow row) {
    const auto counted = std::find_if(Skipped.begin(), Skipped.end(),
                                      [&](const auto& known) { return known.first == row.Reason; });
    if (counted != Skipped.end())
        ++counted->second;
    else
        Skipped.append({row.Reason, 1});
    // The move comes last because the search and a new count still read row.Reason.
    SkippedRows.append(std::move(row));
}
