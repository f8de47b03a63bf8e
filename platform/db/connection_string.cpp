/*
 * Splits a connection string into key and value pairs and quotes values for writing one. Parse
 * drives an ItemReader whose single position moves forward through the text: ReadKey stops after
 * "=", then ReadValue consumes the value and its separator. Pairs are stored in text order with
 * repeats, and the lookups settle case and precedence afterwards.
 */
#include "platform/db/connection_string.h"

#include "common/core/errors.h"

#include <optional>

namespace {

constexpr QChar kQuote = u'"';
constexpr QChar kSeparator = u';';

// Reads one connection string item after another; a value's text is never
// looked at for ";" or "=" once its quotes have opened.
class ItemReader {
public:
    explicit ItemReader(const QString& text) : text_(text) {}

    bool AtEnd() const { return pos_ >= text_.size(); }

    // The key before "=", or none for an item without "=" (skipped whole).
    std::optional<QString> ReadKey() {
        // A stray piece such as "abc;" yields none with the position past its separator, so Parse
        // goes on with the next item.
        const qsizetype start = pos_;
        while (!AtEnd() && text_[pos_] != u'=' && text_[pos_] != kSeparator)
            ++pos_;
        if (AtEnd() || text_[pos_] == kSeparator) {
            SkipSeparator();
            return std::nullopt;
        }
        const QString key = text_.mid(start, pos_ - start).trimmed();
        ++pos_; // the "="
        return key;
    }

    // Both readers stop at a separator or at the end of the text, which is what lets SkipSeparator
    // step over one character without looking at it.
    QString ReadValue(const QString& key) {
        SkipBlanks();
        QString value = !AtEnd() && text_[pos_] == kQuote ? ReadQuoted(key) : ReadPlain();
        SkipSeparator();
        return value;
    }

private:
    void SkipBlanks() {
        while (!AtEnd() && text_[pos_].isSpace())
            ++pos_;
    }

    void SkipSeparator() {
        if (!AtEnd()) ++pos_;
    }

    // Quotes count as ordinary characters here because the value did not begin with one: a"b stays
    // a"b.
    QString ReadPlain() {
        const qsizetype start = pos_;
        while (!AtEnd() && text_[pos_] != kSeparator)
            ++pos_;
        return text_.mid(start, pos_ - start).trimmed();
    }

    // Starts on the opening quote. For "a""b" the doubled quote adds one quote and skips its twin,
    // the last quote ends the loop, and the value is a"b.
    QString ReadQuoted(const QString& key) {
        QString value;
        for (++pos_;; ++pos_) {
            if (AtEnd())
                throw EDatabaseError(QStringLiteral("连接字符串中“%1”项的引号没有闭合").arg(key));
            if (text_[pos_] != kQuote) {
                value.append(text_[pos_]);
            } else if (pos_ + 1 < text_.size() && text_[pos_ + 1] == kQuote) {
                value.append(kQuote);
                ++pos_;
            } else {
                break;
            }
        }
        ++pos_; // the closing quote
        SkipBlanks();
        if (!AtEnd() && text_[pos_] != kSeparator)
            throw EDatabaseError(
                QStringLiteral("连接字符串中“%1”项的引号后还有多余的字符").arg(key));
        return value;
    }

    // A reference, so the text must outlive the reader.
    const QString& text_;
    qsizetype pos_ = 0;
};

// "=" needs no quotes, since a plain value runs on to the next ";". An empty value needs none
// either.
bool NeedsQuotes(const QString& value) {
    return value.contains(kSeparator) || value.contains(kQuote) || value.trimmed() != value;
}

} // namespace

ConnectionStringItems ConnectionStringItems::Parse(const QString& text) {
    ConnectionStringItems result;
    ItemReader reader(text);
    while (!reader.AtEnd()) {
        const std::optional<QString> key = reader.ReadKey();
        if (!key) continue;
        const QString value = reader.ReadValue(*key);
        // The value of an item without a key, as in "=x;", is still read so that the position
        // moves past it, then dropped.
        if (!key->isEmpty()) result.items_.emplace_back(*key, value);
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

// Tells a key given with an empty value from an absent one, which Value reports alike.
bool ConnectionStringItems::Has(const QString& key) const {
    const QString wanted = key.trimmed();
    for (const auto& item : items_)
        if (item.first.compare(wanted, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QStringList ConnectionStringItems::Keys() const {
    QStringList keys;
    for (const auto& item : items_)
        keys.append(item.first);
    return keys;
}

// For example, a;b becomes "a;b" and a"b becomes "a""b", while ab is returned unchanged.
QString ConnectionStringValue(const QString& value) {
    return NeedsQuotes(value) ? kQuote + ConnectionStringQuotedText(value) + kQuote : value;
}

QString ConnectionStringQuotedText(const QString& value) {
    return QString(value).replace(kQuote, QStringLiteral("\"\""));
}
