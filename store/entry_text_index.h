#pragma once
// The text index of the entries, as the search asks it. On a ledger file it
// is the FTS5 table Base_SZText (store/schema.cpp): keyed by the entry's
// rowid, the voucher number one word, the remark and the item with each
// character a word of its own (Chars) and each pair of characters a word of
// its own (Pairs; spaced_characters). On the server it is the GIN index
// Base_SZ_Text over the characters. A text is then found as the phrase of its
// characters, or on a file of its pairs when it has two or more: any length,
// one character too, whichever language; the index gives every entry holding
// the phrase (letters in any case, punctuation dropped as the tokenizer drops
// it), and the search checks each against the text itself. A file's entries
// added since the index was last filled (the highest rowids, past the
// index's) are read by the search directly until they are indexed together.
#include <QString>

namespace purso {

// The entries added past the index are indexed together once there are this
// many (IndexAddedEntries): FTS5 pays a like cost for each transaction that
// writes to it (its new segment, its structure, some merging) whatever the
// rows, which these share; the search reads the fewer entries past the index
// directly.
inline constexpr int kIndexedTogether = 64;

// Each run of width characters of the text (from each character on) followed
// by a space, as spaced_characters writes the index's words, for the
// tokenizer to read as it reads them.
QString SpacedCharacters(const QString& text, int width = 1);

// Whether the index can find the text: it holds a letter or a digit, which
// the tokenizers keep as words (a text of punctuation only is looked for in
// every entry instead).
bool IndexFinds(const QString& text);

// Whether the text may begin a voucher number ("SR"/"ZC", digits): ASCII
// letters and digits only.
bool MayBeginVoucherNumber(const QString& text);

// The FTS5 query of the file's index for text: the phrase of its characters
// (one) or of its pairs (two or more) in the remark or the item, or, when the
// text may begin a voucher number, a voucher number beginning with it.
QString FileTextQuery(const QString& text);

} // namespace purso
