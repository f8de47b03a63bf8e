#pragma once
// The text index of the entries, as the search asks it. On a ledger file it
// is the FTS5 table Base_SZText (store/schema.cpp): keyed by the entry's
// rowid, the voucher number one word, the remark and the item with each
// character a word of its own (spaced_characters). On the server it is the GIN
// index Base_SZ_Text over the same words. A text is then found as the phrase
// of its characters: any length, one character too, whichever language; the
// index gives every entry holding the phrase (letters in any case, marks
// dropped as the tokenizer drops them), and the search checks each against the
// text itself.
#include <QString>

namespace purso {

// The text as the phrase of its characters, each followed by a space, for the
// tokenizer to read as the index's words are read.
QString SpacedCharacters(const QString& text);

// Whether the index can find the text: it holds a letter or a digit, which
// the tokenizers keep as words (a text of punctuation only is looked for in
// every entry instead).
bool IndexFinds(const QString& text);

// Whether the text may begin a voucher number ("SR"/"ZC", digits): ASCII
// letters and digits only.
bool MayBeginVoucherNumber(const QString& text);

// The FTS5 query of the file's index for text: the phrase in the remark or
// the item, or, when the text may begin a voucher number, a voucher number
// beginning with it.
QString FileTextQuery(const QString& text);

} // namespace purso
