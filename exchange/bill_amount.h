#pragma once
// A bill row's amount as the payment apps write it: a plain decimal in yuan,
// WeChat's with a yen sign before it.
#include <QString>

// The amount, or why the row cannot be taken: a text other than digits with
// at most one point ("1e3" is no amount a bill writes), more than two
// decimals (no payment moves a part of a cent), 10^12 yuan or more (beyond
// what the ledger holds exactly), or nothing above zero (the row's direction
// tells income from expense, never a sign).
struct BillAmount {
    double Value = 0;
    QString Problem; // empty when Value is the amount
};
BillAmount ReadBillAmount(QString text);
