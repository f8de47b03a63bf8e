/*
 * Keeps a row's cells sorted by column, one to a column: Set upholds that order, which the binary
 * search in Cell and the sizing in Texts depend on.
 */
#include "exchange/sheet_rows.h"

#include "common/core/text.h"

#include <algorithm>

void SheetRow::Set(qsizetype column, QString text) {
    // A first or rightmost cell goes straight to the end without a search.
    if (Cells.isEmpty() || Cells.last().Column < column) {
        Cells.append({column, std::move(text)});
        return;
    }
    const auto at =
        std::lower_bound(Cells.begin(), Cells.end(), column,
                         [](const SheetCell& c, qsizetype col) { return c.Column < col; });
    if (at != Cells.end() && at->Column == column)
        at->Text = std::move(text);
    else
        Cells.insert(at, {column, std::move(text)});
}

QString SheetRow::Cell(qsizetype column) const {
    const auto at =
        std::lower_bound(Cells.begin(), Cells.end(), column,
                         [](const SheetCell& c, qsizetype col) { return c.Column < col; });
    return at != Cells.end() && at->Column == column ? at->Text : QString();
}

QStringList SheetRow::Texts() const {
    QStringList texts;
    if (Cells.isEmpty()) return texts;
    // The last cell has the highest column: cells at columns 0 and 3 give four texts, the middle
    // two empty.
    texts.resize(Cells.last().Column + 1);
    for (const SheetCell& cell : Cells)
        texts[cell.Column] = cell.Text;
    return texts;
}

bool SheetRow::Blank() const {
    return std::all_of(Cells.begin(), Cells.end(),
                       [](const SheetCell& c) { return Trim(c.Text).isEmpty(); });
}
