#include "common/core/errors.h"
#include "platform/db/sqlite_functions.h"

#include <string>

namespace {

// The length of the UTF-8 sequence a lead byte starts; a stray byte counts alone.
int SequenceLength(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

void SpacedCharacters(sqlite3_context* context, int, sqlite3_value** values) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
    const int size = text ? sqlite3_value_bytes(values[0]) : 0;
    std::string spaced;
    spaced.reserve(std::size_t(size) * 2);
    for (int i = 0; i < size;) {
        int length = SequenceLength(static_cast<unsigned char>(text[i]));
        if (i + length > size) length = size - i;
        spaced.append(text + i, std::size_t(length));
        spaced += ' ';
        i += length;
    }
    sqlite3_result_text(context, spaced.data(), int(spaced.size()), SQLITE_TRANSIENT);
}

} // namespace

void AddSpacedCharacters(sqlite3* db) {
    // Direct only: a file's own definitions (a view, a trigger) cannot call it.
    const int rc = sqlite3_create_function_v2(
        db, kSpacedCharactersFunction, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY,
        nullptr, SpacedCharacters, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw EDatabaseError(QStringLiteral("无法登记数据库函数 %1：%2")
                                 .arg(QLatin1StringView(kSpacedCharactersFunction),
                                      QString::fromUtf8(sqlite3_errstr(rc))));
}
