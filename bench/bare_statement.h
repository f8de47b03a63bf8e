#pragma once
// The references for the statement and its preview: the same texts and rules
// as the report, drawn by a plain QPainter loop with the page breaks worked
// out by hand. The rows are read once by raw sqlite3, as the report finds
// them already open on the shared query.
#include <QDate>
#include <QString>
#include <string>
#include <vector>

class QPainter;
struct sqlite3;

struct BareEntry {
    QString DH, SZType, SZItem, Remark;
    QDate InDate;
    double JE = 0;
};

struct BareStatement {
    QString Title, IncomeTotal, ExpenseTotal;
    std::vector<BareEntry> Rows;
};

struct BarePage {
    int Number = 1;
    int FirstRow = 0;
    int RowCount = 0;
    bool Summary = false;
};

std::vector<BareEntry> ReadBareEntries(sqlite3* db, const std::string& sql);
std::vector<BarePage> PaginateBare(int rows);
// dotsPerMm: the painter's device resolution.
void PaintBarePage(QPainter& painter, double dotsPerMm, const BareStatement& statement,
                   const BarePage& page);
// The whole statement into QPdfWriter, A4, page by page.
void WriteBarePdf(const QString& path, const BareStatement& statement,
                  const std::vector<BarePage>& pages);
