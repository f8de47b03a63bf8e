// The connection-string parser: on any text it reads items or refuses the
// text with EDatabaseError, never anything worse; and whatever values are
// written by ConnectionStringValue (or always quoted), they read back as
// written, no value adds an item of its own, the last of a key wins, and keys
// match without regard to case.
#include "common/core/errors.h"
#include "fuzz/fuzz_text.h"
#include "platform/db/connection_string.h"

#include <QList>
#include <QPair>

namespace {

// Keys: no "=", ";", '"', not empty and no blanks around (those are trimmed away).
bool UsableKey(const QString& key) {
    return !key.isEmpty() && key == key.trimmed() && !key.contains(u'=') && !key.contains(u';') &&
           !key.contains(u'"');
}

// Upper case for ASCII letters only: Unicode's special cases ("ß" to "SS")
// are no spelling of a key anyone types.
QString AsciiUpper(QString key) {
    for (QChar& c : key)
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - u'a' + u'A');
    return key;
}

void ParseAnyText(const QString& text) {
    try {
        const ConnectionStringItems items = ConnectionStringItems::Parse(text);
        for (const QString& key : items.Keys())
            FUZZ_CHECK(items.Has(key));
        (void)items.Value(QStringLiteral("Data Source"));
    } catch (const EDatabaseError&) {
        // A malformed quoted value: refused, as it should be.
    }
}

// The same bytes read as "key\x01value\x01key\x01value...".
QList<QPair<QString, QString>> ItemsIn(const QString& text) {
    const QStringList parts = text.split(QChar(1));
    QList<QPair<QString, QString>> items;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        if (UsableKey(parts[i])) items.append({parts[i], parts[i + 1]});
    return items;
}

// Every other item always in quotes, as the database password is written.
QString Written(const QList<QPair<QString, QString>>& items) {
    QStringList written;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const auto& [key, value] = items[i];
        written << key + u'=' +
                       (i % 2 == 0 ? ConnectionStringValue(value)
                                   : u'"' + ConnectionStringQuotedText(value) + u'"');
    }
    return written.join(u';');
}

void CheckRoundTrip(const QList<QPair<QString, QString>>& items) {
    const ConnectionStringItems parsed = ConnectionStringItems::Parse(Written(items));
    QStringList keys;
    for (const auto& item : items)
        keys << item.first;
    FUZZ_CHECK(parsed.Keys() == keys);
    for (qsizetype i = 0; i < items.size(); ++i) {
        bool overridden = false;
        for (qsizetype j = i + 1; j < items.size(); ++j)
            overridden |= items[j].first.compare(items[i].first, Qt::CaseInsensitive) == 0;
        if (overridden) continue;
        FUZZ_CHECK(parsed.Value(items[i].first) == items[i].second);
        FUZZ_CHECK(parsed.Value(AsciiUpper(items[i].first)) == items[i].second);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = FuzzText(data, size);
    ParseAnyText(text);
    try {
        CheckRoundTrip(ItemsIn(text));
    } catch (const EDatabaseError&) {
        FUZZ_CHECK(!"a written connection string was refused");
    }
    return 0;
}
