/*
 * Copies text into a cell's string while checking it one UTF-8 sequence at a time. Malformed
 * bytes, surrogates, U+FFFE and U+FFFF become U+FFFD, line ends become LF, and text over
 * kLongestCellText ends in an ellipsis. The caller's XlsxTextChanges counts the replacements and
 * cuts.
 */
#include "exchange/xlsx_cell_text.h"

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";    // U+2026

// The length of the UTF-8 sequence at text[at] and its code point; 0 when
// the bytes there are no well-formed sequence (overlong forms included).
std::size_t Sequence(std::string_view text, std::size_t at, char32_t& point) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    char32_t smallest = 0;
    if (lead < 0x80) {
        point = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        point = lead & 0x1F;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        point = lead & 0x0F;
        smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        point = lead & 0x07;
        smallest = 0x10000;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        // Each further byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC.
        point = point << 6 | (byte(at + i) & 0x3F);
    }
    return point < smallest || point > 0x10FFFF ? 0 : length;
}

bool XmlCharacter(char32_t point) {
    return !(point >= 0xD800 && point <= 0xDFFF) && point != 0xFFFE && point != 0xFFFF;
}

} // namespace

void AssignXlsxCellText(std::string& cell, std::string_view text, XlsxTextChanges& changes) {
    // The text must not point into cell, which is emptied before the text is read.
    cell.clear();
    std::size_t units = 0; // UTF-16 units written
    std::size_t kept = 0;  // cell's size when it last had room for the ellipsis
    for (std::size_t at = 0; at < text.size();) {
        char32_t point = 0;
        std::size_t length = Sequence(text, at, point);
        std::string_view piece = text.substr(at, length);
        if (length == 0 || !XmlCharacter(point)) {
            ++changes.Replaced;
            piece = kReplacement;
            point = 0xFFFD;
            // After a malformed byte, reading resumes at the next one, so good characters behind
            // it survive.
            length = length == 0 ? 1 : length;
        }
        at += length;
        if (point == '\r') {
            // The LF is written on the next turn, so CR LF gives one line end.
            if (at < text.size() && text[at] == '\n') continue;
            piece = "\n";
        }
        // With a limit of 5, "abcdef" is cut back to "abcd" and the ellipsis makes five.
        if (units + 1 <= kLongestCellText) kept = cell.size();
        units += point > 0xFFFF ? 2 : 1;
        if (units > kLongestCellText) {
            cell.resize(kept);
            cell += kEllipsis;
            ++changes.Cut;
            return;
        }
        cell += piece;
    }
}
