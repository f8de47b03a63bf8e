#include "platform/db/parsed_statement.h"

#include "platform/db/jet_dialect.h"

#include <QHash>

namespace {
// Listings put their dates into the text, so texts keep coming; a full memo
// starts over rather than grow.
constexpr qsizetype kRememberedTexts = 64;
} // namespace

ParsedStatement ParseStatement(const QString& jet) {
    static QHash<QString, ParsedStatement> remembered;
    if (const auto found = remembered.constFind(jet); found != remembered.constEnd())
        return found.value();
    if (remembered.size() >= kRememberedTexts) remembered.clear();
    ParsedStatement parsed{TranslateJetSql(jet), ParameterNames(jet)};
    remembered.insert(jet, parsed);
    return parsed;
}
