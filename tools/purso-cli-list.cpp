// The entries of a range and their totals: a table for people (aligned by
// display width, a Chinese character taking two columns), CSV or JSON for
// programs; narrowed and ordered as the window 收支明细 does, by the same
// filter (store/entry_search.h).
#include "common/core/numbers.h"
#include "store/entry_rules.h"
#include "store/entry_search.h"
#include "store/listing.h"
#include "tools/purso-cli.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// Checks every option, opens the ledger for reading, fetches one filtered and sorted listing and
// prints it in one of three formats. Table and CSV share rows made of these headers followed by
// the Fields of each entry; JSON is built from the entries themselves. Only the table flattens
// line breaks and escapes control characters, so programs reading CSV or JSON get the stored text.
// The column order is shared: Fields must follow kHeaders, JsonListing picks fields by position,
// and RunList takes the last column as the remark.
const QStringList kHeaders{QStringLiteral("收支单号"), QStringLiteral("日期"),
                           QStringLiteral("收支类型"), QStringLiteral("收支项目"),
                           QStringLiteral("收支金额"), QStringLiteral("备注")};

QStringList Fields(const ListedEntry& entry) {
    QStringList fields;
    // The entry holds string views, which need not end in a null character, so the size is passed
    // along. The QString made from each is a copy that no longer depends on the listing.
    for (std::string_view field :
         {entry.DH, entry.Date, entry.Type, entry.Item, entry.Amount, entry.Remark})
        fields << QString::fromUtf8(field.data(), static_cast<qsizetype>(field.size()));
    return fields;
}

// A remark's line breaks would break the table's rows.
QString OneLine(QString text) {
    // "\r\n" goes first so that a Windows line break becomes one space. A lone "\r" is left for
    // Visible, which shows it as "\x0D".
    return text.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\n', u' ');
}

// A control character reaching the terminal would be run by it (an escape
// sequence moves the cursor, recolours, retitles the window), so the table
// shows each as an escape: "\t", "\x1B", "\u009B".
QString Visible(const QString& text) {
    const auto control = [](QChar c) {
        // Covers the codes below space, then DEL (0x7F) together with the C1 controls up to 0x9F.
        // Chinese text lies far above these ranges and passes unchanged.
        return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F);
    };
    const auto hex = [](QChar c, int digits) {
        return QString::number(c.unicode(), 16).toUpper().rightJustified(digits, u'0');
    };
    if (std::none_of(text.begin(), text.end(), control)) return text;
    QString shown;
    for (const QChar c : text) {
        if (!control(c))
            shown += c;
        else if (c == u'\t')
            shown += QStringLiteral("\\t");
        else if (c.unicode() < 0x80)
            shown += QStringLiteral("\\x") + hex(c, 2);
        else
            shown += QStringLiteral("\\u") + hex(c, 4);
    }
    return shown;
}

void PrintTable(const std::vector<QStringList>& rows) {
    // One slot per header, so no row may have more fields than kHeaders. The header row is among
    // the rows measured, which keeps a column at least as wide as its title.
    std::vector<qsizetype> widths(static_cast<size_t>(kHeaders.size()), 0);
    for (const QStringList& row : rows)
        for (qsizetype i = 0; i < row.size(); ++i)
            widths[static_cast<size_t>(i)] =
                std::max(widths[static_cast<size_t>(i)], DisplayWidth(row[i]));
    for (const QStringList& row : rows) {
        QString line;
        // The last column is not padded, so lines carry no trailing spaces and a long remark does
        // not widen the other rows.
        for (qsizetype i = 0; i < row.size(); ++i)
            line += i + 1 == row.size() ? row[i]
                                        : PaddedToWidth(row[i], widths[static_cast<size_t>(i)]) +
                                              QStringLiteral("  ");
        PrintOut(line);
    }
}

QString CsvField(const QString& field) {
    // A field is quoted only when a comma, quote or line break would be misread. Inner quotes are
    // doubled: 5" becomes "5""". Line breaks stay inside the quotes, so one record may span
    // several lines.
    if (!field.contains(u',') && !field.contains(u'"') && !field.contains(u'\n') &&
        !field.contains(u'\r'))
        return field;
    return u'"' + QString(field).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}

void PrintCsv(const std::vector<QStringList>& rows) {
    for (const QStringList& row : rows) {
        QStringList fields;
        for (const QString& field : row)
            fields << CsvField(field);
        PrintOut(fields.join(u','));
    }
}

QJsonObject JsonListing(const ListedEntries& entries, const DayRange& range,
                        const CentTotals& totals) {
    // Stays an empty array when nothing matches; the dates and totals are still written, so a
    // reader finds the same keys either way.
    QJsonArray rows;
    for (int i = 0; i < entries.Count(); ++i) {
        const ListedEntry entry = entries.At(i);
        const QStringList fields = Fields(entry);
        rows.append(QJsonObject{{QStringLiteral("dh"), fields[0]},
                                {QStringLiteral("date"), fields[1]},
                                {QStringLiteral("type"), fields[2]},
                                {QStringLiteral("item"), fields[3]},
                                {QStringLiteral("amount"), ListedAmount(entry.Amount)},
                                {QStringLiteral("remark"), fields[5]}});
    }
    return QJsonObject{{QStringLiteral("from"), FormatYMD(range.From)},
                       {QStringLiteral("to"), FormatYMD(range.To)},
                       {QStringLiteral("entries"), rows},
                       {QStringLiteral("income"), totals.Income},
                       {QStringLiteral("expense"), totals.Expense}};
}

void AddFilterOptions(CommandParser& parser) {
    parser.Add(ValueOption(QStringLiteral("type"), QStringLiteral("只列出该类型：收入或支出。"),
                           QStringLiteral("类型")));
    parser.Add(ValueOption(QStringLiteral("item"),
                           QStringLiteral("只列出该项目；可给多次，列出其中任一项目。"),
                           QStringLiteral("项目")));
    parser.Add(ValueOption(QStringLiteral("text"),
                           QStringLiteral("只列出备注或项目含有该文字、或单号以它开头的记录。"),
                           QStringLiteral("文字")));
    parser.Add(ValueOption(QStringLiteral("min"), QStringLiteral("金额下限（含），精确到分。"),
                           QStringLiteral("金额")));
    parser.Add(ValueOption(QStringLiteral("max"), QStringLiteral("金额上限（含），精确到分。"),
                           QStringLiteral("金额")));
    parser.Add(
        ValueOption(QStringLiteral("sort"),
                    QStringLiteral("排序：date（日期，默认）、amount（金额）或 item（项目）；"
                                   "相同的按日期、单号。"),
                    QStringLiteral("顺序")));
    parser.Add(QCommandLineOption(QStringLiteral("desc"), QStringLiteral("按 --sort 倒序排列。")));
}

std::optional<double> AmountOption(const CommandParser& parser, const QString& name) {
    // No value means no limit, which differs from 0, a limit of its own.
    if (!parser.IsSet(name)) return std::nullopt;
    const QString text = parser.Value(name).trimmed();
    bool ok = false;
    const double amount = text.toDouble(&ok);
    if (!ok || !std::isfinite(amount))
        throw UsageError(QStringLiteral("--%1 的金额“%2”不是数字").arg(name, text));
    return amount;
}

purso::EntryFilter FilterOptions(const CommandParser& parser, const DayRange& range) {
    purso::EntryFilter filter;
    // Must be off for the two dates below to count. A list without --from or --to is therefore
    // still limited to RangeOptions' default days.
    filter.AllDates = false;
    filter.From = range.From;
    filter.To = range.To;
    if (parser.IsSet(QStringLiteral("type"))) {
        filter.Type = parser.Value(QStringLiteral("type"));
        purso::EntryTextsOf(filter.Type); // "收入" or "支出", else refused
    }
    filter.Items = parser.Values(QStringLiteral("item"));
    filter.Text = parser.Value(QStringLiteral("text"));
    filter.MinAmount = AmountOption(parser, QStringLiteral("min"));
    filter.MaxAmount = AmountOption(parser, QStringLiteral("max"));
    return filter;
}

purso::EntrySort SortOptions(const CommandParser& parser) {
    static const QMap<QString, purso::EntrySortKey> keys{
        {QStringLiteral("date"), purso::EntrySortKey::Date},
        {QStringLiteral("amount"), purso::EntrySortKey::Amount},
        {QStringLiteral("item"), purso::EntrySortKey::Item}};
    purso::EntrySort sort;
    // Set before the early return, so --desc also works without --sort and reverses the default
    // order.
    sort.Descending = parser.IsSet(QStringLiteral("desc"));
    if (!parser.IsSet(QStringLiteral("sort"))) return sort;
    const QString name = parser.Value(QStringLiteral("sort"));
    if (!keys.contains(name))
        throw UsageError(QStringLiteral("未知的排序“%1”，可用 date、amount、item").arg(name));
    sort.Key = keys.value(name);
    return sort;
}

} // namespace

int RunList(const QString& programDir, const QStringList& arguments) {
    CommandParser parser(
        QStringLiteral(
            "purso-cli list [--from 日期] [--to 日期] [--type 收入|支出] [--item 项目 ...] "
            "[--text 文字] [--min 金额] [--max 金额] [--sort date|amount|item [--desc]] "
            "[--format table|csv|json]"),
        QStringLiteral(
            "列出一段日期内的收支记录，与查询页所列相同，并给出合计收入和合计支出；"
            "可按类型、项目、文字、金额筛选，按日期、金额或项目排序，与“收支明细”相同。"),
        QStringLiteral(
            "  purso-cli list\n"
            "  purso-cli list --from 2024-03-01 --to 2024-03-31\n"
            "  purso-cli list --from 2024-01-01 --to 2024-12-31 --format csv > 2024.csv\n"
            "  purso-cli list --format json | jq '.income'\n"
            "  purso-cli list --from 2024-01-01 --text 电费 --sort amount --desc\n"
            "  purso-cli list --type 支出 --item 餐饮 --item 交通 --min 10 --max 200"));
    AddRangeOptions(parser);
    AddFilterOptions(parser);
    parser.Add(ValueOption(QStringLiteral("format"),
                           QStringLiteral("输出格式：table（表格，默认）、csv 或 json。"),
                           QStringLiteral("格式")));
    if (!parser.Parse(arguments)) return kExitDone;
    parser.Positionals(0);
    // Format, range, filter and sort are all settled before the session opens, so a mistyped
    // option fails without opening the ledger.
    const QString format = parser.IsSet(QStringLiteral("format"))
                               ? parser.Value(QStringLiteral("format"))
                               : QStringLiteral("table");
    if (format != QStringLiteral("table") && format != QStringLiteral("csv") &&
        format != QStringLiteral("json"))
        throw UsageError(QStringLiteral("未知的输出格式“%1”，可用 table、csv、json").arg(format));
    const DayRange range = RangeOptions(parser);
    const purso::EntryFilter filter = FilterOptions(parser, range);
    const purso::EntrySort sort = SortOptions(parser);

    const LedgerSession session(programDir, LedgerAccess::Read);
    const std::shared_ptr<const Listing> listing = purso::ListFiltered(filter, sort);
    // Refers into the object listing owns, and the entries hand out views of text, so listing has
    // to stay alive until the rows are built.
    const ListedEntries& entries = *listing;
    const ListedTotals sums = listing->Totals();
    if (format == QStringLiteral("json")) {
        PrintOut(QString::fromUtf8(
            QJsonDocument(JsonListing(entries, range, RoundedTotals(sums))).toJson()));
        return kExitDone;
    }
    std::vector<QStringList> rows{kHeaders};
    for (int i = 0; i < entries.Count(); ++i)
        rows.push_back(Fields(entries.At(i)));
    // Leaves before the clean-up for the table and prints no totals, so after the header each CSV
    // record is one entry.
    if (format == QStringLiteral("csv")) {
        PrintCsv(rows);
        return kExitDone;
    }
    for (QStringList& row : rows) {
        // OneLine must run before Visible, which would otherwise turn the line break into a
        // literal "\x0A". Both run before PrintTable, since escapes lengthen the text and the
        // widths must be measured on what is shown.
        row.last() = OneLine(row.last());
        for (QString& field : row)
            field = Visible(field);
    }
    PrintTable(rows);
    PrintOut(QString());
    PrintOut(QStringLiteral("合计收入：") + TotalText(sums.Income));
    PrintOut(QStringLiteral("合计支出：") + TotalText(sums.Expense));
    return kExitDone;
}
