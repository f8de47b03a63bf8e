#pragma once
// A table that no known layout reads ("通用表格"), read by the mapping the
// user set for its header into a Bill like any other source's.
#include "exchange/bill.h"
#include "exchange/table_mapping.h"

#include <QByteArray>
#include <QString>

// The rows under the first row whose header signature is the one given.
// Each row's key is the table's (its signature's hash), the date, the time,
// the type and amount, the counterparty and the remark, and how many equal
// rows came before it in the file: two equal purchases on one day are two
// entries, and a second import of the file or an overlapping one finds the
// same keys. A row whose date, time or amount does not read is listed as
// unreadable with its line ("第 N 行：交易日期“abc”不是“yyyy-MM-dd”格式的日期").
// Fails with EConvertError "无法读取账单文件：NAME（reason）" when the header is
// not found or the file is broken.
Bill ReadTableBill(const QByteArray& bytes, const QString& name, const TableMapping& mapping,
                   const QString& signature);
