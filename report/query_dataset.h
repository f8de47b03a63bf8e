#pragma once
// The report's view of a query: rows walked and revisited by number, each
// column read by name as its default display text.
#include "platform/db/ado.h"
#include "platform/printing/report_dataset.h"

class QueryDataSet : public ReportDataSet {
public:
    explicit QueryDataSet(TADOQuery& query) : query_(query) {}

    // A closed query reads as one without rows.
    void First() override {
        if (query_.Active()) query_.First();
    }
    bool Eof() const override { return !query_.Active() || query_.Eof(); }
    void Next() override { query_.Next(); }
    QString DisplayText(const QString& field) const override {
        return query_.FieldByName(field).DisplayText();
    }
    int RecordCount() const override { return query_.Active() ? query_.RecordCount() : 0; }
    void SetRecNo(int row) override { query_.SetRecNo(row); }

private:
    TADOQuery& query_;
};
