// The listing the query page shows, for the commands that list or export it.
#include "store/listing.h"
#include "tools/purso-cli.h"

// Declares --from and --to on a command's parser, turns them into a DayRange after parsing, and
// fetches the listing for such a range.
void AddRangeOptions(CommandParser& parser) {
    parser.Add(ValueOption(QStringLiteral("from"),
                           QStringLiteral("起始日期（含），yyyy-MM-dd；默认为本月 1 日。"),
                           QStringLiteral("日期")));
    parser.Add(ValueOption(QStringLiteral("to"),
                           QStringLiteral("截止日期（含），yyyy-MM-dd；默认为今天。"),
                           QStringLiteral("日期")));
}

DayRange RangeOptions(const CommandParser& parser) {
    // Each end has its own default: on 2024-03-15 the range is 2024-03-01 to 2024-03-15, and
    // --from alone still ends today.
    DayRange range{ParseYMD(FormatYM(Now()) + QStringLiteral("-01")), Date()};
    if (parser.IsSet(QStringLiteral("from")))
        range.From = DayOption(parser, QStringLiteral("from"));
    if (parser.IsSet(QStringLiteral("to"))) range.To = DayOption(parser, QStringLiteral("to"));
    return range;
}

std::shared_ptr<const Listing> ListRange(const DayRange& range) {
    return ListSZ({range.From, range.To});
}
