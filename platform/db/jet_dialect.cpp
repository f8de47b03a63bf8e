#include "platform/db/jet_dialect.h"

#include <QRegularExpression>
#include <functional>

namespace {

bool IsNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

// Length of the quoted literal or bracketed name that starts at i, or 0 when
// text[i] opens none. An unterminated one runs to the end.
qsizetype QuotedLength(const QString& text, qsizetype i) {
    const QChar open = text[i];
    QChar close;
    if (open == u'\'' || open == u'"')
        close = open;
    else if (open == u'[')
        close = u']';
    else
        return 0;
    const qsizetype end = text.indexOf(close, i + 1);
    return end < 0 ? text.size() - i : end - i + 1;
}

// Calls visit(i) for each position outside literals; visit returns how many
// characters it consumed (0 to copy one character as it is).
void WalkOutsideLiterals(const QString& text, QString* out,
                         const std::function<qsizetype(qsizetype)>& visit) {
    qsizetype i = 0;
    while (i < text.size()) {
        if (const qsizetype quoted = QuotedLength(text, i)) {
            if (out) out->append(QStringView(text).mid(i, quoted));
            i += quoted;
            continue;
        }
        const qsizetype used = visit(i);
        if (used > 0) {
            i += used;
            continue;
        }
        if (out) out->append(text[i]);
        ++i;
    }
}

// "mid" as a whole word followed by "(" (blanks allowed between).
qsizetype MidCallLength(const QString& text, qsizetype i) {
    if (i > 0 && IsNameChar(text[i - 1])) return 0;
    if (QStringView(text).mid(i, 3).compare(u"mid", Qt::CaseInsensitive) != 0) return 0;
    qsizetype j = i + 3;
    while (j < text.size() && text[j].isSpace())
        ++j;
    return j < text.size() && text[j] == u'(' ? j - i + 1 : 0;
}

// Length of the ":name" marker at i, or 0 when there is none.
qsizetype MarkerLength(const QString& text, qsizetype i) {
    if (text[i] != u':') return 0;
    qsizetype j = i + 1;
    while (j < text.size() && IsNameChar(text[j]))
        ++j;
    return j == i + 1 ? 0 : j - i;
}

const QRegularExpression& DateLiteral() {
    static const QRegularExpression re(QStringLiteral("\\G#(\\d{4})-(\\d{1,2})-(\\d{1,2})#"));
    return re;
}

} // namespace

QString TranslateJet(const QString& jet, const JetSpelling& spelling) {
    QString out;
    out.reserve(jet.size());
    WalkOutsideLiterals(jet, &out, [&](qsizetype i) -> qsizetype {
        // A marker is copied whole, so a parameter named like "mid" stays a name.
        if (const qsizetype marker = MarkerLength(jet, i)) {
            out.append(spelling.Marker ? spelling.Marker(jet.mid(i + 1, marker - 1))
                                       : jet.mid(i, marker));
            return marker;
        }
        if (const qsizetype mid = MidCallLength(jet, i)) {
            out.append(QStringLiteral("substr("));
            return mid;
        }
        if (jet[i] == u'#') {
            const auto match = DateLiteral().match(jet, i);
            if (match.hasMatch()) {
                out.append(spelling.DatePrefix +
                           QStringLiteral("'%1-%2-%3'")
                               .arg(match.captured(1), match.captured(2).rightJustified(2, u'0'),
                                    match.captured(3).rightJustified(2, u'0')));
                return match.capturedLength();
            }
        }
        return 0;
    });
    return out;
}

// A select's "for update" takes its rows for the rest of a transaction on a
// server; SQLite's write transaction holds the whole file, so it goes.
QString TranslateJetSql(const QString& jet) {
    static const QRegularExpression forUpdate(QStringLiteral(R"(\s+for\s+update\s*$)"),
                                              QRegularExpression::CaseInsensitiveOption);
    QString sql = TranslateJet(jet, JetSpelling{});
    return sql.remove(forUpdate);
}

QStringList ParameterNames(const QString& jet) {
    QStringList names;
    WalkOutsideLiterals(jet, nullptr, [&](qsizetype i) -> qsizetype {
        const qsizetype length = MarkerLength(jet, i);
        const QString name = jet.mid(i + 1, length - 1);
        if (length > 0 && !names.contains(name, Qt::CaseInsensitive)) names.append(name);
        return length;
    });
    return names;
}
