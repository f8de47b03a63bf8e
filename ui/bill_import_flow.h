#pragma once
// "导入账单…" from the chosen file to the stored entries: a payment app's or
// our own bill, a table remembered by its header, or, for a table no layout
// reads, the "通用表格" mapping first; then the import dialog, from which a
// table's mapping can be changed; the mapping is remembered once the rows
// are stored.
#include <QString>

class QWidget;

// The import's notice, or "" when nothing was imported (cancelled, or a
// file that cannot be read, which the user is told).
QString ImportBillFile(const QString& path, QWidget* parent);
