#pragma once
// The listed entries as CSV (RFC 4180): a header row and one record per
// entry, CR LF after every record, a field quoted when it holds a comma, a
// quote or a line break, with its quotes doubled. A text field that a
// spreadsheet would run as a formula (starting with =, +, -, @, TAB or CR)
// gets a leading apostrophe.
#include "exchange/export_progress.h"

class ExportFile;
class ListedEntries;

enum class CsvEncoding {
    Utf8WithBom, // the byte-order mark makes Excel and WPS read it as UTF-8
    Gb18030,     // for older spreadsheet programs
};

// Writes into the file (the caller commits it); false when the progress cancelled it.
bool WriteCsv(const ListedEntries& entries, CsvEncoding encoding, ExportFile& file,
              const ExportProgress& progress = {});
