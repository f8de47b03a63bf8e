#pragma once
// The rows a report prints. The engine walks them itself from the first row
// while it lays out the pages, and comes back to single rows while it paints
// them, so that a laid-out page keeps no copy of the data.
#include <QString>

class ReportDataSet {
public:
    virtual ~ReportDataSet() = default;
    virtual void First() = 0;
    virtual bool Eof() const = 0;
    virtual void Next() = 0;
    // The column's default display text on the current row.
    virtual QString DisplayText(const QString& field) const = 0;
    virtual int RecordCount() const = 0;
    virtual void SetRecNo(int row) = 0; // 0-based
};
