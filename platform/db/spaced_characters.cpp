#include "common/core/errors.h"
#include "platform/db/sqlite_functions.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The length of the UTF-8 sequence a lead byte starts; a stray byte counts alone.
int SequenceLength(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

// Each run of width characters, from each character on, followed by a space.
void SpacedCharacters(sqlite3_context* context, int count, sqlite3_value** values) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
    const int size = text ? sqlite3_value_bytes(values[0]) : 0;
    const int width = count > 1 ? sqlite3_value_int(values[1]) : 1;
    std::vector<int> starts;
    for (int i = 0; i < size;) {
        starts.push_back(i);
        i += std::min(SequenceLength(static_cast<unsigned char>(text[i])), size - i);
    }
    starts.push_back(size);
    std::string spaced;
    spaced.reserve(std::size_t(size) * std::size_t(std::max(width, 1) + 1));
    for (std::size_t i = 0; width > 0 && i + std::size_t(width) < starts.size(); ++i) {
        spaced.append(text + starts[i], std::size_t(starts[i + std::size_t(width)] - starts[i]));
        spaced += ' ';
    }
    sqlite3_result_text(context, spaced.data(), int(spaced.size()), SQLITE_TRANSIENT);
}

} // namespace

void AddSpacedCharacters(sqlite3* db) {
    // Direct only: a file's own definitions (a view, a trigger) cannot call it.
    int rc = SQLITE_OK;
    for (int arguments = 1; arguments <= 2 && rc == SQLITE_OK; ++arguments)
        rc = sqlite3_create_function_v2(db, kSpacedCharactersFunction, arguments,
                                        SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY,
                                        nullptr, SpacedCharacters, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw EDatabaseError(QStringLiteral("无法登记数据库函数 %1：%2")
                                 .arg(QLatin1StringView(kSpacedCharactersFunction),
                                      QString::fromUtf8(sqlite3_errstr(rc))));
}
