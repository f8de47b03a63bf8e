#pragma once
// The layouts of tables the user mapped by hand ("通用表格"), Base_TableLayout:
// each under the signature of its header, with the name the user gave it
// and the mapping as the exchange layer writes it.
#include <QList>
#include <QString>

struct TableLayoutRecord {
    QString Signature;
    QString Name;
    QString Mapping;
};

// Every remembered layout, by signature.
QList<TableLayoutRecord> TableLayoutRecords();

// Keeps the layout, replacing the one of the same signature.
void KeepTableLayout(const TableLayoutRecord& layout);
