/*
 * Splits CSV text into rows in a single forward pass. Records loops over ReadRecord, which calls
 * ReadField until a line or the text ends, and each finished row moves to the sink. The sink can
 * stop the pass by returning false, which leaves the cursor just after that record. Characters
 * come through TextCursor, which may fetch a new piece whenever AtEnd is asked.
 */
#include "exchange/csv_reader.h"

#include "common/core/errors.h"

namespace {

// One pass over the text; the state is the record and field being built.
class CsvScanner {
public:
    CsvScanner(TextCursor& text, qsizetype firstLine) : text_(text), line_(firstLine) {}

    void Records(const SheetRowSink& sink) {
        while (!text_.AtEnd()) {
            // Taken before reading, since line breaks in quoted fields move line_ on: the row
            // carries the line it starts at.
            row_.Line = line_;
            ReadRecord();
            if (!sink(std::move(row_))) return;
            row_ = {};
        }
    }

private:
    void ReadRecord() {
        // An empty line gives one empty cell, and "a," at the end of the text gives two cells, the
        // second empty.
        for (;;) {
            const bool more = ReadField();
            row_.Cells.append({row_.Cells.size(), std::move(field_)});
            field_.clear();
            if (!more) return;
            // Checked only after a comma, so a record of exactly kSheetColumns fields passes.
            if (row_.Cells.size() == kSheetColumns)
                throw EConvertError(
                    QStringLiteral("第 %1 行：超过 %2 列").arg(row_.Line).arg(kSheetColumns));
        }
    }

    // Reads one field; true when a comma follows it, false at the record's end.
    bool ReadField() {
        // A quote opens a quoted field only as its first character; in a"b it is kept as text.
        if (text_.TakeIf(u'"')) ReadQuoted();
        while (!text_.AtEnd()) {
            const QChar c = text_.Take();
            if (c == u',') return true;
            if (c == u'\n' || c == u'\r') {
                EndLine(c);
                return false;
            }
            field_.append(c);
        }
        return false;
    }

    void ReadQuoted() {
        const qsizetype startLine = line_;
        for (;;) {
            if (text_.AtEnd())
                throw EConvertError(QStringLiteral("第 %1 行：引号没有结束").arg(startLine));
            const QChar c = text_.Take();
            if (c == u'"') {
                if (text_.TakeIf(u'"')) {
                    field_.append(u'"');
                    continue;
                }
                return; // what follows the closing quote up to the comma is kept as it is
            }
            // CR LF counts as one line: the CR is passed over and the LF counted. AtEnd must come
            // before Peek, as it loads the next piece when the CR ended the last one.
            if (c == u'\n' || (c == u'\r' && (text_.AtEnd() || text_.Peek() != u'\n'))) ++line_;
            field_.append(c);
        }
    }

    void EndLine(QChar c) {
        // TakeIf also finds an LF that opens the next piece, so a split CR LF does not yield an
        // extra empty record.
        if (c == u'\r') text_.TakeIf(u'\n');
        ++line_;
    }

    TextCursor& text_;
    qsizetype line_;
    SheetRow row_;
    QString field_;
};

} // namespace

void ReadCsv(TextCursor& text, const SheetRowSink& sink, qsizetype firstLine) {
    CsvScanner(text, firstLine).Records(sink);
}

void ReadCsv(QStringView text, const SheetRowSink& sink, qsizetype firstLine) {
    TextCursor cursor(text);
    ReadCsv(cursor, sink, firstLine);
}

SheetRows ReadCsv(QStringView text, qsizetype firstLine) {
    SheetRows rows;
    ReadCsv(
        text,
        [&](SheetRow&& row) {
            rows.append(std::move(row));
            return true;
        },
        firstLine);
    return rows;
}
