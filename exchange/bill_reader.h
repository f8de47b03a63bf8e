#pragma once
// Reads a statement downloaded from a payment app, or a CSV that our own
// export wrote, recognised from its content (never from its name).
#include "exchange/bill.h"

#include <QByteArray>
#include <QString>
#include <optional>

// Larger files are refused before they are read.
constexpr qint64 kLargestBillFile = 100LL * 1024 * 1024;

// Fails with EConvertError: "账单文件超过 100 MB，不能导入：NAME",
// "无法识别的账单文件：NAME（可以导入：…）" (no known table in it: the
// message names the kinds that are known) or
// "无法读取账单文件：NAME（reason）" (a known table whose file is broken).
Bill ReadBill(const QString& path);
// The same over the file's bytes; name is what messages call the file.
Bill ReadBillBytes(const QByteArray& bytes, const QString& name);
// The bill, or none when no known table stands in the bytes (a broken known
// table fails as ReadBill does).
std::optional<Bill> ReadKnownBill(const QByteArray& bytes, const QString& name);
// "无法识别的账单文件：NAME（可以导入：…）".
QString UnrecognisedBillText(const QString& name);
// The file's bytes, refused as ReadBill refuses a file it cannot open or
// one over 100 MB.
QByteArray ReadBillFile(const QString& path);
