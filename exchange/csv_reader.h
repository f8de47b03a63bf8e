#pragma once
// RFC 4180 records: fields split at commas, quoted fields may hold commas,
// doubled quotes and line breaks; records end at CR LF, LF or CR.
#include "exchange/sheet_rows.h"

#include <QString>

// Hands the records of text to the sink as each ends, numbering lines from
// firstLine. A quote that is never closed fails with EConvertError naming the
// line where its field began; so does a record of more fields than a sheet
// has columns.
void ReadCsv(QStringView text, const SheetRowSink& sink, qsizetype firstLine = 1);
// Every record of text.
SheetRows ReadCsv(QStringView text, qsizetype firstLine = 1);
