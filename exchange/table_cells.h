#pragma once
// The cells of a table the user maps ("通用表格"): dates in the format the
// user names, times, and amounts with a sign or in a column of their own.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>
#include <vector>

// The date formats a person chooses among: "yyyy-MM-dd", "yyyy/M/d",
// "yyyyMMdd", … ("M" and "d" take one or two digits, "MM" and "dd" two).
const QStringList& TableDateFormats();

// A date in one format, with a time after it or none ("2026-11-15",
// "2026-11-15 08:10", "2026-11-15 08:10:00"); a workbook's serial date is
// taken whatever the format. Read without the general parser: a table has
// many thousand rows.
// A cell's day, and its time where it gives one.
struct TableDay {
    QDate Day;
    std::optional<QTime> Time;
};

class TableDateReader {
public:
    explicit TableDateReader(const QString& format);
    std::optional<TableDay> Read(QStringView text) const;

private:
    enum class Part { Year, Month, Day, Literal };
    struct Piece {
        Part Kind = Part::Literal;
        qsizetype Digits = 0; // exactly this many; 0: one or two
        QChar Literal;
    };
    std::vector<Piece> pieces_;
};

// "8:05", "08:05:30", "080530", or a workbook's fraction of a day.
std::optional<QTime> ReadTableTime(QStringView text);

// A spreadsheet serial date: days since 1899-12-30, the fraction the time.
std::optional<QDateTime> SpreadsheetSerialTime(const QString& text);

// An amount as a bank writes it: a sign before it or none, thousands apart
// by commas, a currency sign ("-1,234.50", "+12", "¥8.00"). Zero reads as
// zero; Problem tells why a text is no amount.
struct SignedAmount {
    double Value = 0;
    QString Problem;
};
SignedAmount ReadSignedAmount(QStringView text);
