#include "platform/db/server_statement_check.h"

#include <QRegularExpression>
#include <QSet>
#include <vector>

namespace {

// A statement as the check reads it: its words outside quoted texts.
struct Word {
    QString Text;      // in lower case
    bool Call = false; // followed by "(", blanks allowed between
};

bool IsNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

// The functions of SQLite's and of Jet's that the server has not, or has
// with another meaning; "mid" the dialect spells. A name not listed may be
// one of the server's own, which a statement written for the server calls.
const QSet<QString>& FunctionsWithoutSpelling() {
    static const QSet<QString> functions{
        // SQLite's
        QStringLiteral("changes"), QStringLiteral("char"), QStringLiteral("hex"),
        QStringLiteral("ifnull"), QStringLiteral("iif"), QStringLiteral("instr"),
        QStringLiteral("last_insert_rowid"), QStringLiteral("likelihood"), QStringLiteral("likely"),
        QStringLiteral("unlikely"), QStringLiteral("printf"), QStringLiteral("quote"),
        QStringLiteral("randomblob"), QStringLiteral("total_changes"), QStringLiteral("typeof"),
        QStringLiteral("unicode"), QStringLiteral("zeroblob"), QStringLiteral("date"),
        QStringLiteral("time"), QStringLiteral("datetime"), QStringLiteral("julianday"),
        QStringLiteral("unixepoch"), QStringLiteral("strftime"), QStringLiteral("group_concat"),
        QStringLiteral("total"),
        // Jet's
        QStringLiteral("nz"), QStringLiteral("len"), QStringLiteral("format"),
        QStringLiteral("cstr"), QStringLiteral("cdbl"), QStringLiteral("clng"),
        QStringLiteral("datevalue"), QStringLiteral("year"), QStringLiteral("month"),
        QStringLiteral("day"), QStringLiteral("ucase"), QStringLiteral("lcase")};
    return functions;
}

// SQLite's own words, which mean nothing on the server.
bool SqliteOnly(const QString& word) {
    static const QSet<QString> words{QStringLiteral("autoincrement"), QStringLiteral("nocase"),
                                     QStringLiteral("glob"), QStringLiteral("rowid"),
                                     QStringLiteral("_rowid_")};
    return words.contains(word) || word.startsWith(QStringLiteral("sqlite_"));
}

const QRegularExpression& DateLiteral() {
    static const QRegularExpression re(QStringLiteral(R"(\G#\d{4}-\d{1,2}-\d{1,2}#)"));
    return re;
}

// Length of the quoted text at i ('...' or, after COLLATE, "..."); an
// unterminated one runs to the end.
qsizetype QuotedLength(const QString& jet, qsizetype i) {
    const qsizetype end = jet.indexOf(jet[i], i + 1);
    return end < 0 ? jet.size() - i : end - i + 1;
}

// The word at i and whether a call follows it.
Word ReadWord(const QString& jet, qsizetype& i) {
    const qsizetype start = i;
    while (i < jet.size() && IsNameChar(jet[i]))
        ++i;
    qsizetype next = i;
    while (next < jet.size() && jet[next].isSpace())
        ++next;
    return {jet.mid(start, i - start).toLower(), next < jet.size() && jet[next] == u'('};
}

// What the character at i begins that the server cannot read, or nothing;
// i moves past what was read.
QString ReadAt(const QString& jet, qsizetype& i, std::vector<Word>& words) {
    const QChar c = jet[i];
    const bool afterCollate = !words.empty() && words.back().Text == QStringLiteral("collate");
    if (c == u'\'' || (c == u'"' && afterCollate)) {
        i += QuotedLength(jet, i);
    } else if (c == u'"') {
        return QStringLiteral("双引号括起的文字，服务器把它读作名字");
    } else if (c == u'[' || c == u'`') {
        return QStringLiteral("括起的名字“%1”").arg(c);
    } else if (c == u'#') {
        const auto match = DateLiteral().match(jet, i);
        if (!match.hasMatch()) return QStringLiteral("日期不是 #yyyy-MM-dd# 的写法");
        i += match.capturedLength();
    } else if (c == u'=' && i + 1 < jet.size() && jet[i + 1] == u'=') {
        return QStringLiteral("比较写作“==”");
    } else if (c == u':' && i + 1 < jet.size() && IsNameChar(jet[i + 1])) {
        for (++i; i < jet.size() && IsNameChar(jet[i]); ++i) {
        }
    } else if (IsNameChar(c)) {
        words.push_back(ReadWord(jet, i));
    } else {
        ++i;
    }
    return {};
}

QString WhyNotStatement(const std::vector<Word>& words, const QString& jet) {
    static const QSet<QString> sqliteOnly{QStringLiteral("replace"), QStringLiteral("attach"),
                                          QStringLiteral("detach")};
    static const QRegularExpression version(
        QStringLiteral(R"(^\s*PRAGMA\s+user_version\s*(=\s*\d+)?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    if (words.empty()) return QStringLiteral("没有语句");
    if (words[0].Text == QStringLiteral("pragma"))
        return version.match(jet).hasMatch() ? QString() : QStringLiteral("SQLite 的设置语句");
    if (sqliteOnly.contains(words[0].Text))
        return QStringLiteral("SQLite 的“%1”语句").arg(words[0].Text);
    if (words[0].Text == QStringLiteral("insert") && words.size() > 1 &&
        words[1].Text == QStringLiteral("or"))
        return QStringLiteral("“insert or”没有写明按哪个唯一键替换");
    return {};
}

QString WhyNotWord(const std::vector<Word>& words, std::size_t at) {
    const Word& word = words[at];
    if (SqliteOnly(word.Text)) return QStringLiteral("SQLite 独有的“%1”").arg(word.Text);
    // A table named like a function ("insert into Day(...)") is no call.
    const bool named = at > 0 && (words[at - 1].Text == QStringLiteral("into") ||
                                  words[at - 1].Text == QStringLiteral("table") ||
                                  words[at - 1].Text == QStringLiteral("on"));
    if (word.Call && !named && FunctionsWithoutSpelling().contains(word.Text))
        return QStringLiteral("服务器没有对应的函数“%1”").arg(word.Text);
    return {};
}

} // namespace

QString WhyServerCannotRun(const QString& jet) {
    std::vector<Word> words;
    for (qsizetype i = 0; i < jet.size();)
        if (QString why = ReadAt(jet, i, words); !why.isEmpty()) return why;
    if (QString why = WhyNotStatement(words, jet); !why.isEmpty()) return why;
    for (std::size_t at = 0; at < words.size(); ++at)
        if (QString why = WhyNotWord(words, at); !why.isEmpty()) return why;
    return {};
}
