#pragma once
// The rows of a bill file's table: the header looked for among the first
// rows, then the rows under it handed on one at a time. A CSV is decoded a
// piece at a time; its preamble is read line by line (free text that need
// not be valid CSV), the table as records. A workbook's first sheet is read
// as it inflates.
#include "exchange/bill_text.h"
#include "exchange/sheet_rows.h"

#include <QByteArray>
#include <functional>
#include <optional>

// The header stands within the first rows of a table.
constexpr qsizetype kPreambleLines = 200;

bool LooksLikeWorkbook(const QByteArray& bytes);

// Asked of each of the first kPreambleLines rows until it answers true:
// that row is the header.
using HeaderTest = std::function<bool(const SheetRow&)>;

enum class TableRowsRead {
    Read,     // the header was found and the rows after it were handed on
    NoHeader, // no row passed the test
    NotText,  // a CSV's bytes are no text in the encoding given (or in any, when none is)
};

// Reads the rows after the header into sink. encoding, for a CSV, is the
// one to decode it in; none decides it from the bytes (DecodeBillText).
// A CSV whose table is broken fails with EConvertError naming the line.
TableRowsRead ReadTableRows(const QByteArray& bytes, std::optional<BillEncoding> encoding,
                            const HeaderTest& isHeader, const SheetRowSink& sink);

// The first rows of the file, for a person to find the header among them;
// fails with EConvertError when the bytes are no text in the encoding.
SheetRows FirstTableRows(const QByteArray& bytes, std::optional<BillEncoding> encoding,
                         qsizetype count);

// How many rows a file can hold at most: its line ends for a CSV, none
// known for a workbook (0).
qsizetype MostTableRows(const QByteArray& bytes);
