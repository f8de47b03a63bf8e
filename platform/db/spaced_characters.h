#pragma once
// The SQL function spaced_characters(text) of every ledger file connection:
// the text with a space after each of its characters, so that the file's text
// index (an FTS5 table with the unicode61 tokenizer, which takes a run of
// letters as one word) holds each character as a word of its own and finds a
// text of any length as a phrase. A null is the empty text.
struct sqlite3;

// Registers the function on the handle; throws EDatabaseError when SQLite refuses.
void RegisterSpacedCharacters(sqlite3* db);
