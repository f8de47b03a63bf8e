#pragma once
// RFC 4180 records: fields split at commas, quoted fields may hold commas,
// doubled quotes and line breaks; records end at CR LF, LF or CR.
#include "exchange/sheet_rows.h"

#include <QString>

// Reads the records of text, numbering lines from firstLine. A quote that is
// never closed fails with EConvertError naming the line where its field began.
SheetRows ReadCsv(QStringView text, qsizetype firstLine = 1);
