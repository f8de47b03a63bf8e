#pragma once
// The balance line's colours, which the charts give income and expense too.
#include <QColor>

inline QColor IncomeColour() {
    return QColor(0, 128, 0);
}
inline QColor ExpenseColour() {
    return QColor(255, 0, 0);
}
