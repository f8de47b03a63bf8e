/*
 * Looks up stored entries by number, with one query for each distinct day key, and keeps just the
 * rows whose full number was asked for.
 */
#include "store/entries_by_number.h"

#include "common/core/dates.h"
#include "store/shared_query.h"
#include "store/statements.h"

namespace {

constexpr qsizetype kDayKeySize = 8; // prefix and yymmdd

} // namespace

QHash<QString, NumberedEntry> EntriesNumbered(const QSet<QString>& numbers) {
    QSet<QString> days;
    // SR240105001 gives the key SR240105; a number of eight characters or fewer is not looked up
    // and so has no result.
    for (const QString& number : numbers)
        if (number.size() > kDayKeySize) days.insert(number.left(kDayKeySize));
    QHash<QString, NumberedEntry> found;
    for (const QString& day : days) {
        TADOQuery& query = PrepareShared({QStringLiteral(
            "select DH,InDate,SZType,SZItem,JE from Base_SZ where mid(dh,1,8)=:dh")});
        BindText(query, QStringLiteral("dh"), day);
        query.Open();
        for (; !query.Eof(); query.Next()) {
            // Should two rows hold the same number, the one read last replaces the other.
            const QString number = query.Fields(0).AsString();
            if (numbers.contains(number))
                found.insert(number,
                             {FormatYMD(query.Fields(1).AsDateTime()), query.Fields(2).AsString(),
                              query.Fields(3).AsString(), query.Fields(4).AsFloat()});
        }
        query.Close();
    }
    return found;
}
