#include "platform/db/jet_dialect.h"

#include "platform/db/sqlite_functions.h"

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

// Length of the "#y-m-d#" literal at i, or 0 when there is none.
qsizetype DateLiteralLength(const QString& text, qsizetype i) {
    if (text[i] != u'#') return 0;
    const auto match = DateLiteral().match(text, i);
    return match.hasMatch() ? match.capturedLength() : 0;
}

// A select's "for update" takes its rows for the rest of a transaction; the
// dialect says how its engine writes that.
const QRegularExpression& TrailingRowLock() {
    static const QRegularExpression forUpdate(QStringLiteral(R"(\s+for\s+update\s*$)"),
                                              QRegularExpression::CaseInsensitiveOption);
    return forUpdate;
}

qsizetype IndexOfName(const QStringList& names, const QString& name) {
    for (qsizetype i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// SQLite writes Jet's markers as they are, "mid" as substr, dates as their
// text (the schema checks them), and has no row lock: its write transaction
// holds the whole file.
class SqliteSpelling final : public SqlDialect {
public:
    QString DateLiteral(const QString& isoDay) const override { return u'\'' + isoDay + u'\''; }
    QString SubstringFunction() const override { return QStringLiteral("substr"); }
    QString RowLock() const override { return {}; }
    QString Marker(const QString& name, qsizetype) const override { return u':' + name; }
    QString Column(const ColumnDefinition& column) const override {
        return column.Name + u' ' + TypeName(column.Type) +
               (column.NotNull ? QStringLiteral(" NOT NULL") : QString()) + Check(column);
    }
    QString Upsert(const QString& table, const QStringList& columns,
                   const QStringList&) const override {
        QStringList markers;
        for (const QString& column : columns)
            markers << u':' + column;
        return QStringLiteral("insert or replace into %1(%2) values(%3)")
            .arg(table, columns.join(u','), markers.join(u','));
    }
    // The day is kept as its "yyyy-MM-dd" text.
    QString MonthOf(const QString& dateColumn) const override {
        return QStringLiteral("cast(substr(%1,6,2) as integer)").arg(dateColumn);
    }
    // Our own aggregate, which each handle is given as it opens (sqlite_functions.h).
    QString DecimalSum(const QString& amounts) const override {
        return QStringLiteral("%1(%2)").arg(QLatin1StringView(kDecimalTotalFunction), amounts);
    }

private:
    static QString TypeName(ColumnType type) {
        switch (type) {
        case ColumnType::CaseFreeText:
            return QStringLiteral("TEXT COLLATE NOCASE");
        case ColumnType::Date:
            return QStringLiteral("DATE");
        case ColumnType::Amount:
            return QStringLiteral("DOUBLE");
        case ColumnType::Identity:
            return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
        case ColumnType::Text:
        case ColumnType::VoucherNumber:
            break;
        }
        return QStringLiteral("TEXT");
    }
    // SQLite keeps what it is given whatever the column's type: a date is
    // 'yyyy-MM-dd' text of a real day (the round trip through julianday,
    // since date() alone passes a day like 2007-02-29 through), an amount a number.
    static QString Check(const ColumnDefinition& column) {
        if (column.Type == ColumnType::Date)
            return QStringLiteral(" CHECK(%1 IS NULL OR (typeof(%1)='text' AND "
                                  "date(julianday(%1)) IS %1))")
                .arg(column.Name);
        if (column.Type == ColumnType::Amount)
            return QStringLiteral(" CHECK(%1 IS NULL OR typeof(%1) IN ('integer','real'))")
                .arg(column.Name);
        return {};
    }
};

} // namespace

const SqlDialect& SqliteDialect() {
    static const SqliteSpelling dialect;
    return dialect;
}

QString TranslateJet(const QString& jet, const SqlDialect& dialect) {
    const QStringList names = ParameterNames(jet);
    QString body = jet;
    const bool locks = body.contains(TrailingRowLock());
    if (locks) body.remove(TrailingRowLock());
    QString out;
    out.reserve(body.size());
    WalkOutsideLiterals(body, &out, [&](qsizetype i) -> qsizetype {
        // A marker is copied whole, so a parameter named like "mid" stays a name.
        if (const qsizetype marker = MarkerLength(body, i)) {
            const QString name = body.mid(i + 1, marker - 1);
            out.append(dialect.Marker(name, IndexOfName(names, name)));
            return marker;
        }
        if (const qsizetype mid = MidCallLength(body, i)) {
            out.append(dialect.SubstringFunction() + u'(');
            return mid;
        }
        if (const qsizetype date = DateLiteralLength(body, i)) {
            const auto match = DateLiteral().match(body, i);
            out.append(dialect.DateLiteral(QStringLiteral("%1-%2-%3")
                                               .arg(match.captured(1),
                                                    match.captured(2).rightJustified(2, u'0'),
                                                    match.captured(3).rightJustified(2, u'0'))));
            return date;
        }
        return 0;
    });
    return locks ? out + dialect.RowLock() : out;
}

QString TranslateJetSql(const QString& jet) {
    return TranslateJet(jet, SqliteDialect());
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
