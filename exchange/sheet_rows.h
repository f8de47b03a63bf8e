#pragma once
// Rows of a table read from a bill file: each row's cells as text, with the
// line (CSV) or row number (XLSX) where it starts, so messages can point at it.
// A row keeps only the cells it has: a sheet's cell far to the right costs
// one cell, not the empty ones before it.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

struct SheetCell {
    qsizetype Column = 0; // 0-based
    QString Text;
};

struct SheetRow {
    qsizetype Line = 0;
    QList<SheetCell> Cells; // in column order

    // Sets a cell; a column given again replaces the earlier text.
    void Set(qsizetype column, QString text);
    // The text at a column; empty where the row has no cell.
    QString Cell(qsizetype column) const;
    // Every column up to the last cell, empty ones included.
    QStringList Texts() const;
    bool Blank() const; // nothing but blanks in it
};
using SheetRows = QList<SheetRow>;

// Takes the rows as they are read, one at a time; false stops the reading.
using SheetRowSink = std::function<bool(SheetRow&&)>;

// The widest sheet a spreadsheet holds (column XFD), and its longest.
constexpr qsizetype kSheetColumns = 16384;
constexpr qsizetype kSheetRows = 1048576;
