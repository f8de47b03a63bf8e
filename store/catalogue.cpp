// The item catalogue: names with their type, "收入" or "支出".
#include "store/cleargrid.h"
#include "store/grid_rows.h"
#include "store/ledger.h"
#include "store/shared_query.h"

#include <QComboBox>

void LoadSZItemList(QComboBox* comboBox, const QString& type) {
    // Emptied before the select, so a failing load leaves no stale list.
    comboBox->clear();
    comboBox->setCurrentIndex(-1);
    comboBox->clearEditText();
    TADOQuery& query = PrepareShared(
        {QStringLiteral("select Item from Base_SZItem where Type=:Type order by autoid")});
    BindText(query, QStringLiteral("Type"), type);
    query.Open();
    for (; !query.Eof(); query.Next())
        comboBox->addItem(query.FieldByName(QStringLiteral("Item")).AsString());
    // Adding to an empty box selects the first item; the user picks one instead.
    comboBox->setCurrentIndex(-1);
}

bool SZItemExists(const QString& item, const QString& type) {
    TADOQuery& query = PrepareShared(
        {QStringLiteral("select * from Base_SZItem where Item=:Item and Type=:Type")});
    BindText(query, QStringLiteral("Item"), item);
    BindText(query, QStringLiteral("Type"), type);
    query.Open();
    return !query.IsEmpty();
}

void LoadSZItemGrid(TStringGrid* grid) {
    ClearGrid(grid);
    TADOQuery& query = PrepareShared({QStringLiteral("select * from Base_SZItem")});
    query.Open();
    if (!query.IsEmpty()) {
        const TField item = query.FieldByName(QStringLiteral("Item"));
        const TField type = query.FieldByName(QStringLiteral("Type"));
        FillKeyedRows(grid, query, [&](int row) {
            grid->SetCells(1, row, item.AsString());
            grid->SetCells(2, row, type.AsString());
        });
    }
    grid->SetRow(grid->RowCount() - 1);
}

void AddSZItem(const QString& item, const QString& type) {
    TADOQuery& query =
        PrepareShared({QStringLiteral("insert into Base_SZItem(Item,type) values(:Item,:type)")});
    BindText(query, QStringLiteral("Item"), item);
    BindText(query, QStringLiteral("type"), type);
    query.ExecSQL();
}

void UpdateSZItem(const QString& srcItem, const QString& srcType, const QString& item,
                  const QString& type) {
    TADOQuery& query = PrepareShared({QStringLiteral(
        "update Base_SZItem set Item=:Item,Type=:Type where Item=:SrcSZItem and Type=:SrcSZType")});
    BindText(query, QStringLiteral("Item"), item);
    BindText(query, QStringLiteral("Type"), type);
    BindText(query, QStringLiteral("SrcSZItem"), srcItem);
    BindText(query, QStringLiteral("SrcSZType"), srcType);
    query.ExecSQL();
}

void DeleteSZItem(const QString& item, const QString& type) {
    TADOQuery& query = PrepareShared(
        {QStringLiteral("delete from Base_SZItem where Item=:SZItem and Type=:SZType")});
    BindText(query, QStringLiteral("SZItem"), item);
    BindText(query, QStringLiteral("SZType"), type);
    query.ExecSQL();
}

QStringList SZItemNames(const QString& type) {
    TADOQuery& query = PrepareShared(
        {QStringLiteral("select Item from Base_SZItem where Type=:Type order by autoid")});
    BindText(query, QStringLiteral("Type"), type);
    query.Open();
    QStringList names;
    for (; !query.Eof(); query.Next())
        names.append(query.FieldByName(QStringLiteral("Item")).AsString());
    query.Close();
    return names;
}
