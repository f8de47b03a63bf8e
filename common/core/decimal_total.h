#pragma once
// A total of many amounts, the counterpart of DecimalSum (decimal_sum.h) for
// a column of them: the amounts are added up as they are written: each amount is
// taken as the decimal number its shortest text shows (12.345, not the
// binary fraction next to it), the sum is exact, and the total is the double
// nearest to it, as if it had been typed in. So a total never depends on the
// order or the count of its rows, and it is the figure a spreadsheet's SUM of
// the same cells shows; a plain running sum of a few amounts with three
// decimals lands on the other side of a half cent now and then, and a total
// rounded to the cent then disagrees with its own column.
//
// An amount beyond what the exact sum holds (more than 18 decimals, or a sum
// past 10^36 units) turns the total into a compensated binary sum.

namespace purso {

// Wide enough for 10^36 units of 10^-18.
__extension__ typedef __int128 AmountUnits;

class DecimalTotal {
public:
    void Add(double amount);
    double Value() const;

private:
    bool AddExactly(double amount);

    AmountUnits units_ = 0; // the sum in units of 10^-scale_
    int scale_ = 0;
    bool exact_ = true;
    double sum_ = 0; // the compensated sum beside it, for when it is not
    double carry_ = 0;
};

} // namespace purso
