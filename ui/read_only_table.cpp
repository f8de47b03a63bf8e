/*
 * Loads lists of texts into a table widget, replacing its dimensions, and sets it up for picking
 * whole rows.
 */
#include "ui/read_only_table.h"

#include <QHeaderView>
#include <QTableWidget>

void FillReadOnlyTable(QTableWidget* table, const QStringList& headers,
                       const QList<QStringList>& rows) {
    table->setColumnCount(int(headers.size()));
    table->setHorizontalHeaderLabels(headers);
    table->setRowCount(int(rows.size()));
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setStretchLastSection(true);
    // A row shorter than the headers leaves its last cells without an item.
    for (int row = 0; row < rows.size(); ++row)
        for (int column = 0; column < rows[row].size(); ++column)
            table->setItem(row, column, new QTableWidgetItem(rows[row][column]));
    // Has to follow the filling, as the widths are measured from the cells' contents.
    table->resizeColumnsToContents();
    if (!rows.isEmpty()) table->selectRow(0);
}
