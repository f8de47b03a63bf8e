// The Jet dialect: never crashes on any statement text, and the translation
// keeps every parameter marker, so that binding by name still finds them; the
// server's check reads any text to its end.
#include "fuzz/fuzz_text.h"
#include "platform/db/jet_dialect.h"
#include "platform/db/pg_dialect.h"
#include "platform/db/server_statement_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString jet = FuzzText(data, size);
    const QString sqlite = TranslateJetSql(jet);
    const QStringList names = ParameterNames(jet);
    const QStringList translatedNames = ParameterNames(sqlite);
    FUZZ_CHECK(names == translatedNames);
    for (qsizetype i = 0; i < names.size(); ++i) {
        FUZZ_CHECK(!names[i].isEmpty());
        for (qsizetype j = i + 1; j < names.size(); ++j)
            FUZZ_CHECK(names[i].compare(names[j], Qt::CaseInsensitive) != 0);
    }
    if (WhyServerCannotRun(jet).isEmpty()) FUZZ_CHECK(SpellForServer(jet).ParameterNames == names);
    // Text without anything to translate passes unchanged.
    if (!jet.contains(u'#') && !jet.contains(QStringLiteral("mid"), Qt::CaseInsensitive))
        FUZZ_CHECK(sqlite == jet);
    return 0;
}
