// Number reading: never crashes; StrToFloat and TryStrToFloat agree; a failure
// names the text; a number read back from its general format stays the same.
#include "common/core/errors.h"
#include "common/core/numbers.h"
#include "fuzz/fuzz_text.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = FuzzText(data, size);
    double tried = 0;
    const bool valid = TryStrToFloat(text, tried);
    try {
        const double read = StrToFloat(text);
        FUZZ_CHECK(valid);
        FUZZ_CHECK(std::memcmp(&read, &tried, sizeof read) == 0);
    } catch (const EConvertError& error) {
        FUZZ_CHECK(!valid);
        FUZZ_CHECK(error.Message() ==
                   QStringLiteral("'%1' is not a valid floating point value").arg(text));
    }
    if (!valid) return 0;
    // The reader accepts only finite numbers; a text too large is refused.
    FUZZ_CHECK(std::isfinite(tried));
    double again = 0;
    FUZZ_CHECK(TryStrToFloat(FloatToStr(tried), again));
    FUZZ_CHECK(again == tried || std::fabs(again - tried) <= std::fabs(tried) * 1e-14);
    return 0;
}
