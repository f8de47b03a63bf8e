#pragma once
// A total of amounts that carries the rounding error of every addition
// (Neumaier's compensated sum), so that it is the sum of the amounts to
// within the last digit whatever their order or count, and the figure a
// spreadsheet's SUM of the same cells gives: a plain running sum of a few
// amounts with three decimals already lands on the wrong side of a half cent
// now and then.
#include <cmath>

class RunningTotal {
public:
    void Add(double amount) {
        const double sum = sum_ + amount;
        carry_ +=
            std::fabs(sum_) >= std::fabs(amount) ? (sum_ - sum) + amount : (amount - sum) + sum_;
        sum_ = sum;
    }
    double Value() const { return sum_ + carry_; }

private:
    double sum_ = 0;
    double carry_ = 0;
};
