#pragma once
// The first sheet of an .xlsx workbook as rows of text. Shared and inline
// strings are resolved; numbers stay as the sheet writes them (a time stored
// as a spreadsheet serial date reads "45678.5"). Nothing else of the
// workbook (styles, formulas, further sheets) is interpreted. The sheet is
// read as it inflates and handed on row by row; a cell or row beyond the
// sheet's bounds (XFD1048576) is refused.
#include "exchange/sheet_rows.h"

#include <QByteArray>

// Fails with EConvertError when the file is no readable workbook.
void ReadXlsxFirstSheet(const QByteArray& bytes, const SheetRowSink& sink);
