#pragma once
// What is known of each source's table: the header names that locate its
// columns and the rows that move no money for the household.
#include "exchange/bill.h"

#include <QStringView>
#include <array>
#include <optional>

enum class BillColumn { Time, Direction, Amount, Category, Counterparty, Goods, Status, Order };
constexpr std::size_t kBillColumns = 8;

struct BillLayout {
    BillSource Source;
    std::array<QStringView, kBillColumns> Names; // empty where the source has no such column
    QStringView NeutralDirection;                // 收/支 of rows that are neither
    QStringView NeutralReason;
    std::array<QStringView, 2> SkippedStatuses; // statuses under which no money moved
    bool FromPurso = false; // our own export: guarded texts, totals below the table
};

const std::array<BillLayout, 3>& BillLayouts();

// The layout whose header names all stand in cells, with each column's index.
struct HeaderMatch {
    const BillLayout* Layout = nullptr;
    std::array<qsizetype, kBillColumns> Index{};
};
std::optional<HeaderMatch> MatchHeader(const QStringList& cells);
