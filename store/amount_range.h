#pragma once
// Amounts and balances are finite numbers. An infinite balance could never be
// shown as a number again nor set back from one, so no statement may store it.

// Throws ERangeError "金额超出范围!" unless value is a finite number.
void CheckAmountInRange(double value);
// The same for every balance row moved by delta. Run inside the transaction
// that moves them, so that no other writer comes between check and move.
void CheckBalanceMoveInRange(double delta);
