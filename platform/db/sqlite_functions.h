#pragma once
// The functions of our own that every SQLite handle of the program knows, so
// that a statement adds up amounts as the rest of the program does.
#include <sqlite3.h>

// decimal_total(x): the aggregate that adds x up as purso::DecimalTotal
// (common/core/decimal_total.h) does: each amount as the decimal its text
// shows, the sum exact; null over no rows or only nulls, as sum() is.
inline constexpr const char* kDecimalTotalFunction = "decimal_total";
void AddDecimalTotal(sqlite3* db);

// spaced_characters(text): the text with a space after each of its
// characters, so that the file's text index (an FTS5 table with the unicode61
// tokenizer, which takes a run of letters as one word) holds each character
// as a word of its own and finds a text of any length as a phrase. A null is
// the empty text. (spaced_characters.cpp)
inline constexpr const char* kSpacedCharactersFunction = "spaced_characters";
void AddSpacedCharacters(sqlite3* db);
