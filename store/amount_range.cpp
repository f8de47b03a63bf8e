#include "store/amount_range.h"

#include "common/core/errors.h"
#include "store/shared_query.h"

#include <cmath>

void CheckAmountInRange(double value) {
    if (!std::isfinite(value)) throw ERangeError(QStringLiteral("金额超出范围!"));
}

// The sum is the one the balance statement computes: SQLite adds the same doubles.
void CheckBalanceMoveInRange(double delta) {
    TADOQuery& query = PrepareShared({QStringLiteral("select JE from Base_ZT")});
    query.Open();
    for (query.First(); !query.Eof(); query.Next())
        CheckAmountInRange(query.FieldByName(QStringLiteral("JE")).AsFloat() + delta);
}
