#pragma once
// RFC 4180 records: fields split at commas, quoted fields may hold commas,
// doubled quotes and line breaks; records end at CR LF, LF or CR.
#include "exchange/sheet_rows.h"

#include <QString>
#include <functional>

// Text read forward one character at a time, from a whole text or from
// pieces handed on as they are decoded.
class TextCursor {
public:
    explicit TextCursor(QStringView text) : view_(text) {}
    explicit TextCursor(std::function<bool(QString&)> pieces) : pieces_(std::move(pieces)) {}

    bool AtEnd() {
        while (pos_ >= view_.size()) {
            if (!pieces_ || !pieces_(piece_)) return true;
            view_ = piece_;
            pos_ = 0;
        }
        return false;
    }
    QChar Peek() const { return view_[pos_]; } // only when not AtEnd()
    QChar Take() { return view_[pos_++]; }     // only when not AtEnd()
    // Whether the next character is c, taking it if so.
    bool TakeIf(QChar c) {
        if (AtEnd() || Peek() != c) return false;
        ++pos_;
        return true;
    }

private:
    std::function<bool(QString&)> pieces_;
    QString piece_;
    QStringView view_;
    qsizetype pos_ = 0;
};

// Hands the records of text to the sink as each ends, numbering lines from
// firstLine. A quote that is never closed fails with EConvertError naming the
// line where its field began; so does a record of more fields than a sheet
// has columns.
void ReadCsv(TextCursor& text, const SheetRowSink& sink, qsizetype firstLine = 1);
void ReadCsv(QStringView text, const SheetRowSink& sink, qsizetype firstLine = 1);
// Every record of text.
SheetRows ReadCsv(QStringView text, qsizetype firstLine = 1);
