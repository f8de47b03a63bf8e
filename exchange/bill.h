#pragma once
// A bill file as the import sees it: the rows that become entries, and the
// rows left out, counted by reason.
#include "exchange/bill_rows.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

// Table: any other table, read by a layout the user set once ("通用表格").
enum class BillSource { Alipay, WeChat, Purso, Table };

// The name a source is recorded under in the ledger's import records.
QString BillSourceKey(BillSource source);

// The longest remark an imported row brings.
constexpr qsizetype kLongestRemark = 200;

// A row's remark: the other party and the goods (or the table's remark),
// those given joined by " / ", cut to kLongestRemark.
QString BillRemark(const QString& counterparty, const QString& goods);

struct BillEntry {
    qsizetype Line = 0; // where the row stands in the file
    QDate Day;
    QString Type;     // "收入" or "支出"
    QString Category; // the source's own category: what the user maps to an item
    QString Remark;
    // What the rules read: the other party and the goods, empty where the
    // source wrote none ("/" in WeChat's bills).
    QString Counterparty;
    QString Goods;
    double Amount = 0;
    // Identifies the row across overlapping statements of one source: order
    // numbers alone repeat (masked samples), so time and amount join them.
    QString Key;
    QString Voucher; // our own export's 收支单号; empty for the apps' rows
};

// A row left out, as the import's preview lists it: where it stands, what
// could be read of its day and amount, and why.
struct SkippedRow {
    qsizetype Line = 0;
    QDate Day;                    // invalid when the row's time cannot be read
    std::optional<double> Amount; // unset when its amount cannot be read
    QString Reason;
};

struct Bill {
    BillSource Source = BillSource::Purso;
    BillRows Entries;
    QList<std::pair<QString, qsizetype>> Skipped; // reason and count, in the order first met
    QStringList Unreadable;                       // "第 57 行：金额“abc”不是数字"
    QList<SkippedRow> SkippedRows;                // every row left out, unreadable ones too

    // Counts the row under its reason and lists it.
    void Skip(SkippedRow row);
};
