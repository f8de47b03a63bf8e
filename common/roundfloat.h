#pragma once
// Rounds x to n decimals, half away from zero, on the stored double value of x
// (so 1.005, held just below, rounds to 1). n is 1 to 9 in practice; 0 or less
// rounds to a whole number.
double RoundFloat(int n, double x);
