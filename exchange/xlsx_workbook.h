#pragma once
// A workbook written by libxlsxwriter into an export's temporary file, until
// it is closed: its document properties, the failures of the library told as
// the export's, and the freeing of a workbook dropped unclosed (a cancel, an
// error) together with its sheet's temporary file, which the library's own
// freeing leaves open.
#include <QString>
#include <cstdint>
#include <xlsxwriter.h>

class ExportFile;

// Paper as the statement's: A4, which a sheet names by this number.
inline constexpr std::uint8_t kXlsxA4 = 9;

class XlsxWorkbook {
public:
    // Takes the file over from the export (ExportFile::HandOver) and opens the
    // workbook in it; constant memory writes the rows out as they come.
    XlsxWorkbook(ExportFile& file, bool constantMemory);
    XlsxWorkbook(const XlsxWorkbook&) = delete;
    XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;
    ~XlsxWorkbook();

    lxw_workbook* get() const { return book_; }
    // The one sheet; throws as the export's failure when it cannot be made.
    lxw_worksheet* AddSheet(const char* name);
    void SetProperties(const QString& title, const QString& subject);
    // Throws "导出失败：…" with the library's reason for an error.
    void Check(lxw_error error) const;
    // Writes the workbook out; throws with the system's cause when it fails.
    void Close();

private:
    ExportFile& file_;
    lxw_workbook* book_;
    lxw_worksheet* sheet_ = nullptr;
};
