#include "common/core/dates.h"
#include "common/core/errors.h"
#include "common/core/numbers.h"
#include "platform/db/ado.h"
#include "platform/db/result_set.h"

namespace {

struct Cell {
    ResultSet* result = nullptr;
    int row = -1; // -1: no row to read, every column reads as null
    int column = 0;

    CellKind Kind() const { return row < 0 ? CellKind::Null : result->Kind(row, column); }
    double Value(double (*fromText)(const QString&)) const {
        return row < 0 ? 0 : result->Rows().Value(row, column, fromText);
    }
    QString Text() const { return result->Rows().Text(row, column); }
};

} // namespace

// Past the last row the cursor still reads the last one: a loop that stops on
// Eof() after Next() may still read the fields of the row it stopped on.
static Cell CurrentCell(ResultSet* result, int row, int column) {
    if (!result) return Cell{result, -1, column};
    if (row < result->RowsRead() || result->HasRow(row)) return Cell{result, row, column};
    const int last = result->RowCount() - 1;
    return Cell{result, last, column};
}

QString TField::FieldName() const {
    return query_->result_->ColumnName(column_);
}

bool TField::IsNull() const {
    return CurrentCell(query_->result_.get(), query_->row_, column_).Kind() == CellKind::Null;
}

QString TField::AsString() const {
    const Cell cell = CurrentCell(query_->result_.get(), query_->row_, column_);
    switch (cell.Kind()) {
    case CellKind::Null:
        return {};
    case CellKind::Number:
        return FloatToStr(cell.result->Number(cell.row, column_));
    default:
        return cell.Text();
    }
}

double TField::AsFloat() const {
    return CurrentCell(query_->result_.get(), query_->row_, column_).Value(StrToFloat);
}

TDateTime TField::AsDateTime() const {
    return CurrentCell(query_->result_.get(), query_->row_, column_).Value(ParseYMD);
}

std::string_view TField::Utf8() const {
    const Cell cell = CurrentCell(query_->result_.get(), query_->row_, column_);
    return cell.row < 0 ? std::string_view() : cell.result->Utf8(cell.row, column_);
}

QString TField::DisplayText() const {
    const Cell cell = CurrentCell(query_->result_.get(), query_->row_, column_);
    const DeclaredKind declared = query_->result_->Declared(column_);
    if (cell.Kind() == CellKind::Text && declared == DeclaredKind::Date) {
        try {
            return ShortDateText(ParseYMD(cell.Text()));
        } catch (const EConvertError&) {
            return cell.Text(); // not a date after all: shown as stored
        }
    }
    return AsString();
}
