#pragma once
// The floor of the grids' references: a listing's rows read by raw sqlite3
// into a plain vector, nothing of ours between.
#include <sqlite3.h>
#include <string>
#include <vector>

struct BareRow {
    std::string DH, InDate, SZType, SZItem, Remark;
    double JE = 0;
};

// The rows of a select of Base_SZ's seven columns in their stored order.
std::vector<BareRow> ReadBareRows(sqlite3* db, const std::string& sql);
