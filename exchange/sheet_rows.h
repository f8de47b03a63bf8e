#pragma once
// Rows of a table read from a bill file: each row's cells as text, with the
// line (CSV) or row number (XLSX) where it starts, so messages can point at it.
#include <QList>
#include <QStringList>

struct SheetRow {
    qsizetype Line = 0;
    QStringList Cells;
};
using SheetRows = QList<SheetRow>;
