#pragma once
// Amounts and balances are finite numbers. An infinite balance could never be
// shown as a number again nor set back from one, so no statement may store it.

// Throws ERangeError "金额超出范围!" unless value is a finite number.
void CheckAmountInRange(double value);
