#pragma once
// The references for the statement and its preview: the same texts and rules
// as the report, drawn by a plain QPainter loop with the page breaks worked
// out by hand. The rows are read once by raw sqlite3, as the report finds
// them already open on the shared query.
#include <QDate>
#include <QFontMetricsF>
#include <QString>
#include <string>
#include <vector>

class QPainter;
struct sqlite3;

// Draws in millimetres with the statement's font (Arial 9 pt) and thin rules.
class BarePagePainter {
public:
    BarePagePainter(QPainter& painter, double dotsPerMm);
    void Text(double x, double y, const QString& text);
    void RightText(double right, double y, const QString& text);
    void Rule(double x1, double y1, double x2, double y2);

private:
    QPainter& p_;
    double k_;
    QFontMetricsF metrics_;
};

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
