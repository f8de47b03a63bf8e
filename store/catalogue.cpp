// The item catalogue: names with their type, "收入" or "支出".
#include "store/cleargrid.h"
#include "store/entry_rules.h"
#include "store/grid_rows.h"
#include "store/ledger.h"
#include "store/shared_query.h"
#include "store/statements.h"

#include <QComboBox>

void LoadSZItemList(QComboBox* comboBox, const QString& type) {
    // Emptied before the select, so a failing load leaves no stale list.
    comboBox->clear();
    comboBox->setCurrentIndex(-1);
    comboBox->clearEditText();
    TADOQuery& query = PrepareShared({purso::statements::kItemsOfType});
    BindText(query, QStringLiteral("Type"), type);
    query.Open();
    for (; !query.Eof(); query.Next())
        comboBox->addItem(query.FieldByName(QStringLiteral("Item")).AsString());
    // Adding to an empty box selects the first item; the user picks one instead.
    comboBox->setCurrentIndex(-1);
}

bool SZItemExists(const QString& item, const QString& type) {
    TADOQuery& query = PrepareShared({purso::statements::kFindItem});
    BindText(query, QStringLiteral("Item"), item);
    BindText(query, QStringLiteral("Type"), type);
    query.Open();
    return !query.IsEmpty();
}

void LoadSZItemGrid(TStringGrid* grid) {
    ClearGrid(grid);
    TADOQuery& query = PrepareShared({purso::statements::kAllItems});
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

// A name with a NUL or another stray control would look like another item
// while being none, and would be cut short wherever it is read as C text.
void AddSZItem(const QString& item, const QString& type) {
    purso::CheckItemName(item);
    TADOQuery& query = PrepareShared({purso::statements::kAddItem});
    BindText(query, QStringLiteral("Item"), item);
    BindText(query, QStringLiteral("type"), type);
    query.ExecSQL();
}

void UpdateSZItem(const QString& srcItem, const QString& srcType, const QString& item,
                  const QString& type) {
    purso::CheckItemName(item);
    TADOQuery& query = PrepareShared({purso::statements::kRenameItem});
    BindText(query, QStringLiteral("Item"), item);
    BindText(query, QStringLiteral("Type"), type);
    BindText(query, QStringLiteral("SrcSZItem"), srcItem);
    BindText(query, QStringLiteral("SrcSZType"), srcType);
    query.ExecSQL();
}

void DeleteSZItem(const QString& item, const QString& type) {
    TADOQuery& query = PrepareShared({purso::statements::kDeleteItem});
    BindText(query, QStringLiteral("SZItem"), item);
    BindText(query, QStringLiteral("SZType"), type);
    query.ExecSQL();
}

QStringList SZItemNames(const QString& type) {
    TADOQuery& query = PrepareShared({purso::statements::kItemsOfType});
    BindText(query, QStringLiteral("Type"), type);
    query.Open();
    QStringList names;
    for (; !query.Eof(); query.Next())
        names.append(query.FieldByName(QStringLiteral("Item")).AsString());
    query.Close();
    return names;
}
