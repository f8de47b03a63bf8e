#pragma once
// A text as a workbook's cell can hold it. The cell is XML: U+FFFE, U+FFFF
// and surrogates (as well as bytes that are no UTF-8) are not characters
// there and would make the whole sheet unreadable, so each becomes U+FFFD.
// A cell holds at most 32,767 characters: a longer text keeps its first
// 32,766 and ends in "…". A line break is a LF: CR LF and a lone CR become
// one, since a CR would be stored escaped and shown as such by some readers.
#include <string>
#include <string_view>

// What the workbook could not take as it was, for the export's notice.
struct XlsxTextChanges {
    long long Replaced = 0; // characters that became U+FFFD
    long long Cut = 0;      // cells cut to the longest a cell holds
};

constexpr std::size_t kLongestCellText = 32767; // in UTF-16 units, as spreadsheets count

// Writes text (UTF-8) into cell as the workbook takes it, counting the changes.
void AssignXlsxCellText(std::string& cell, std::string_view text, XlsxTextChanges& changes);
