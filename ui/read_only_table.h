#pragma once
// A table of texts that the user reads and picks whole rows of (the restore
// and the deleted entries dialogs).
#include <QList>
#include <QStringList>

class QTableWidget;

// Gives the table its headers and rows, read-only, selected by rows, the
// columns sized to their texts and the last one stretched; the first row
// selected.
void FillReadOnlyTable(QTableWidget* table, const QStringList& headers,
                       const QList<QStringList>& rows);
