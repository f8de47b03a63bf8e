#include "exchange/table_rows.h"

#include "common/core/errors.h"
#include "exchange/csv_reader.h"
#include "exchange/xlsx_reader.h"

namespace {

constexpr qsizetype kLongestHeaderLine = qsizetype{64} * 1024;

// The next line of the text without its end (CR LF, LF or CR); false at the
// text's end. A line longer than any header is passed over and read empty.
bool NextLine(TextCursor& text, QString& line) {
    if (text.AtEnd()) return false;
    line.clear();
    bool tooLong = false;
    while (!text.AtEnd()) {
        const QChar c = text.Take();
        if (c == u'\n') break;
        if (c == u'\r') {
            text.TakeIf(u'\n');
            break;
        }
        if (line.size() < kLongestHeaderLine)
            line.append(c);
        else
            tooLong = true;
    }
    if (tooLong) line.clear();
    return true;
}

// A preamble line as a row; a line with an odd quote is no header and reads empty.
SheetRow LineRow(const QString& line, qsizetype number) {
    try {
        SheetRows rows = ReadCsv(line, number);
        if (!rows.isEmpty()) return std::move(rows.first());
    } catch (const EConvertError&) {
        // free text, not a record
    }
    return {number, {}};
}

bool ReadCsvRows(TextCursor& text, const HeaderTest& isHeader, const SheetRowSink& sink) {
    QString line;
    for (qsizetype number = 1; number <= kPreambleLines && NextLine(text, line); ++number) {
        if (!isHeader(LineRow(line, number))) continue;
        ReadCsv(text, sink, number + 1);
        return true;
    }
    return false;
}

bool ReadWorkbookRows(const QByteArray& bytes, const HeaderTest& isHeader,
                      const SheetRowSink& sink) {
    bool found = false;
    qsizetype preamble = 0;
    ReadXlsxFirstSheet(bytes, [&](SheetRow&& row) {
        if (found) return sink(std::move(row));
        found = isHeader(row);
        return found || ++preamble < kPreambleLines;
    });
    return found;
}

std::optional<BillTextReader> TextReader(const QByteArray& bytes,
                                         std::optional<BillEncoding> encoding) {
    try {
        return std::optional<BillTextReader>(std::in_place, bytes, encoding);
    } catch (const EConvertError&) {
        return std::nullopt;
    }
}

} // namespace

bool LooksLikeWorkbook(const QByteArray& bytes) {
    return bytes.startsWith("PK\x03\x04");
}

TableRowsRead ReadTableRows(const QByteArray& bytes, std::optional<BillEncoding> encoding,
                            const HeaderTest& isHeader, const SheetRowSink& sink) {
    if (LooksLikeWorkbook(bytes))
        return ReadWorkbookRows(bytes, isHeader, sink) ? TableRowsRead::Read
                                                       : TableRowsRead::NoHeader;
    std::optional<BillTextReader> reader = TextReader(bytes, encoding);
    if (!reader) return TableRowsRead::NotText;
    TextCursor text([&](QString& piece) { return reader->Next(piece); });
    return ReadCsvRows(text, isHeader, sink) ? TableRowsRead::Read : TableRowsRead::NoHeader;
}

SheetRows FirstTableRows(const QByteArray& bytes, std::optional<BillEncoding> encoding,
                         qsizetype count) {
    SheetRows rows;
    const HeaderTest collect = [&](const SheetRow& row) {
        rows.append(row);
        return rows.size() >= count; // taken as the header: the reading stops there
    };
    try {
        if (ReadTableRows(bytes, encoding, collect, [](SheetRow&&) { return false; }) ==
            TableRowsRead::NotText)
            throw EConvertError(BillTextProblem(bytes, encoding));
    } catch (const EConvertError&) {
        // A record broken after the rows shown does not hide them; none shown is the file's fault.
        if (rows.isEmpty()) throw;
    }
    return rows;
}

qsizetype MostTableRows(const QByteArray& bytes) {
    return LooksLikeWorkbook(bytes) ? 0 : std::max(bytes.count('\n'), bytes.count('\r'));
}
