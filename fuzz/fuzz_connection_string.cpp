// The connection-string parser: never crashes on any text, and items written
// by the usual rules (value in double quotes, a quote doubled) read back as
// written, the last of a key winning, keys matched without regard to case.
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

QString Quoted(QString value) {
    return u'"' + value.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = FuzzText(data, size);
    const ConnectionStringItems raw = ConnectionStringItems::Parse(text);
    (void)raw.Value(QStringLiteral("Data Source"));
    (void)raw.Has(QStringLiteral("Provider"));

    // The same bytes read as "key\x01value\x01key\x01value...", written out properly.
    const QStringList parts = text.split(QChar(1));
    QList<QPair<QString, QString>> items;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        if (UsableKey(parts[i])) items.append({parts[i], parts[i + 1]});
    QStringList written;
    for (const auto& [key, value] : items)
        written << key + u'=' + Quoted(value);
    const ConnectionStringItems parsed = ConnectionStringItems::Parse(written.join(u';'));
    for (qsizetype i = 0; i < items.size(); ++i) {
        bool overridden = false;
        for (qsizetype j = i + 1; j < items.size(); ++j)
            overridden |= items[j].first.compare(items[i].first, Qt::CaseInsensitive) == 0;
        if (overridden) continue;
        FUZZ_CHECK(parsed.Has(items[i].first));
        FUZZ_CHECK(parsed.Value(items[i].first) == items[i].second);
        FUZZ_CHECK(parsed.Value(AsciiUpper(items[i].first)) == items[i].second);
    }
    return 0;
}
