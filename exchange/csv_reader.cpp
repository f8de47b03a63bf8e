#include "exchange/csv_reader.h"

#include "common/core/errors.h"

namespace {

// One pass over the text; the state is the record and field being built.
class CsvScanner {
public:
    CsvScanner(QStringView text, qsizetype firstLine) : text_(text), line_(firstLine) {}

    void Records(const SheetRowSink& sink) {
        while (pos_ < text_.size()) {
            row_.Line = line_;
            ReadRecord();
            if (!sink(std::move(row_))) return;
            row_ = {};
        }
    }

private:
    void ReadRecord() {
        for (;;) {
            const bool more = ReadField();
            row_.Cells.append({row_.Cells.size(), std::move(field_)});
            field_.clear();
            if (!more) return;
            if (row_.Cells.size() == kSheetColumns)
                throw EConvertError(
                    QStringLiteral("第 %1 行：超过 %2 列").arg(row_.Line).arg(kSheetColumns));
        }
    }

    // Reads one field; true when a comma follows it, false at the record's end.
    bool ReadField() {
        if (pos_ < text_.size() && text_[pos_] == u'"') ReadQuoted();
        while (pos_ < text_.size()) {
            const QChar c = text_[pos_++];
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
        ++pos_;
        for (;;) {
            if (pos_ >= text_.size())
                throw EConvertError(QStringLiteral("第 %1 行：引号没有结束").arg(startLine));
            const QChar c = text_[pos_++];
            if (c == u'"') {
                if (pos_ < text_.size() && text_[pos_] == u'"') {
                    field_.append(u'"');
                    ++pos_;
                    continue;
                }
                return; // what follows the closing quote up to the comma is kept as it is
            }
            if (c == u'\n' || (c == u'\r' && (pos_ >= text_.size() || text_[pos_] != u'\n')))
                ++line_;
            field_.append(c);
        }
    }

    void EndLine(QChar c) {
        if (c == u'\r' && pos_ < text_.size() && text_[pos_] == u'\n') ++pos_;
        ++line_;
    }

    QStringView text_;
    qsizetype pos_ = 0;
    qsizetype line_;
    SheetRow row_;
    QString field_;
};

} // namespace

void ReadCsv(QStringView text, const SheetRowSink& sink, qsizetype firstLine) {
    CsvScanner(text, firstLine).Records(sink);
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
