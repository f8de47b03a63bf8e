#include "platform/db/connection_string.h"

#include <QStringList>

namespace {

// Splits at ";" outside double quotes, so a quoted value may hold ";".
QStringList SplitItems(const QString& text) {
    QStringList items;
    QString current;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == u'"') quoted = !quoted;
        if (c == u';' && !quoted) {
            items.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    items.append(current);
    return items;
}

// A value in double quotes loses them; a doubled quote inside stands for one.
QString UnquoteValue(const QString& raw) {
    QString value = raw.trimmed();
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        return value.mid(1, value.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return value;
}

} // namespace

ConnectionStringItems ConnectionStringItems::Parse(const QString& text) {
    ConnectionStringItems result;
    for (const QString& item : SplitItems(text)) {
        const qsizetype equals = item.indexOf(u'=');
        if (equals < 0) continue;
        const QString key = item.left(equals).trimmed();
        if (key.isEmpty()) continue;
        result.items_.emplace_back(key, UnquoteValue(item.mid(equals + 1)));
    }
    return result;
}

// The last item of a key wins, as a later setting overrides an earlier one.
QString ConnectionStringItems::Value(const QString& key) const {
    const QString wanted = key.trimmed();
    for (auto it = items_.rbegin(); it != items_.rend(); ++it)
        if (it->first.compare(wanted, Qt::CaseInsensitive) == 0) return it->second;
    return {};
}

bool ConnectionStringItems::Has(const QString& key) const {
    const QString wanted = key.trimmed();
    for (const auto& item : items_)
        if (item.first.compare(wanted, Qt::CaseInsensitive) == 0) return true;
    return false;
}
