#pragma once
// Amounts are decimals held in doubles. Added up as doubles they pick up
// binary noise: ten thousand amounts in whole cents can end 1e-13 away from
// their sum, which shows in 15 digits ("-6.00000000000011"). A running
// balance must read as the decimal sum of what was added to it.

// a + b as the decimals that a and b show (15 significant digits) add up:
// the double sum rounded to the finer of their decimal places. A sum that
// needs more digits than a double holds is the nearest double to it, and a
// sum beyond the finite doubles is what a + b gives.
namespace purso {
double DecimalSum(double a, double b);
} // namespace purso
