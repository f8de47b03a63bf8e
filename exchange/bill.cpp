#include "exchange/bill.h"

QString BillSourceKey(BillSource source) {
    switch (source) {
    case BillSource::Alipay:
        return QStringLiteral("alipay");
    case BillSource::WeChat:
        return QStringLiteral("wechat");
    case BillSource::Purso:
        return QStringLiteral("purso");
    }
    return {};
}

void Bill::Skip(const QString& reason) {
    for (auto& [known, count] : Skipped)
        if (known == reason) {
            ++count;
            return;
        }
    Skipped.append({reason, 1});
}
