#include "platform/db/sqlite_functions.h"

#include "common/core/decimal_total.h"
#include "common/core/errors.h"

#include <memory>
#include <new>

namespace {

// SQLite hands every group a zeroed block, aligned for 8 bytes only: the
// total (16-byte aligned, for its 128-bit units) is made at the first aligned
// place in it at the group's first amount. DecimalTotal needs no destructor.
struct GroupTotal {
    bool Started;
    purso::DecimalTotal Total;
};
constexpr int kBlockSize = int(sizeof(GroupTotal) + alignof(GroupTotal));

GroupTotal* GroupOf(sqlite3_context* context, int size) {
    void* block = sqlite3_aggregate_context(context, size);
    if (!block) return nullptr;
    std::size_t space = kBlockSize;
    return static_cast<GroupTotal*>(
        std::align(alignof(GroupTotal), sizeof(GroupTotal), block, space));
}

void Step(sqlite3_context* context, int, sqlite3_value** values) {
    if (sqlite3_value_type(values[0]) == SQLITE_NULL) return;
    GroupTotal* group = GroupOf(context, kBlockSize);
    if (!group) return sqlite3_result_error_nomem(context);
    if (!group->Started) group = new (group) GroupTotal{true, {}};
    group->Total.Add(sqlite3_value_double(values[0]));
}

// Asked for no size, SQLite gives the block the steps had, or none.
void Final(sqlite3_context* context) {
    GroupTotal* group = GroupOf(context, 0);
    if (!group || !group->Started) return sqlite3_result_null(context);
    sqlite3_result_double(context, group->Total.Value());
}

} // namespace

void AddDecimalTotal(sqlite3* db) {
    // It reads nothing but its argument, so a file's own definitions may call
    // it too, trusted or not, as they may call sum().
    const int rc = sqlite3_create_function_v2(db, kDecimalTotalFunction, 1,
                                              SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                              nullptr, nullptr, Step, Final, nullptr);
    if (rc != SQLITE_OK)
        throw EDatabaseError(QStringLiteral("无法登记数据库函数 %1：%2")
                                 .arg(QLatin1StringView(kDecimalTotalFunction),
                                      QString::fromUtf8(sqlite3_errstr(rc))));
}
