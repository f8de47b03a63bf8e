/*
 * Turns away NaN and both infinities; finite values pass, negative ones included.
 */
#include "store/amount_range.h"

#include "common/core/errors.h"

#include <cmath>

void CheckAmountInRange(double value) {
    if (!std::isfinite(value)) throw ERangeError(QStringLiteral("金额超出范围!"));
}
