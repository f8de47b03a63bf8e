/*
 * Keeps a libxlsxwriter workbook from the opening of an export's temporary file until its close,
 * and turns the library's errors into the export's. The constructor opens the book, then the sheet
 * and the properties are added to it. Close gives the book up to the library and leaves book_
 * null, so the destructor frees only a book that was never closed.
 */
#include "exchange/xlsx_workbook.h"

#include "common/core/errors.h"
#include "exchange/export_file.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <utility>

namespace {

lxw_workbook* OpenWorkbook(ExportFile& file, bool constantMemory) {
    file.HandOver();
    const QByteArray path = QFile::encodeName(file.TempPath());
    lxw_workbook_options options{};
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* book = workbook_new_opt(path.constData(), &options);
    if (!book) file.Fail(errno);
    return book;
}

} // namespace

XlsxWorkbook::XlsxWorkbook(ExportFile& file, bool constantMemory)
    : file_(file), book_(OpenWorkbook(file, constantMemory)) {}

XlsxWorkbook::~XlsxWorkbook() {
    if (!book_) return;
    if (sheet_ && sheet_->optimize_tmpfile) {
        std::fclose(sheet_->optimize_tmpfile);
        // Cleared before the free below, as the sheet still belongs to the workbook and would keep
        // pointers to a closed stream.
        sheet_->optimize_tmpfile = sheet_->file = nullptr;
    }
    lxw_workbook_free(book_);
}

// In constant-memory mode the sheet's rows go to a temporary file of the system's.
lxw_worksheet* XlsxWorkbook::AddSheet(const char* name) {
    sheet_ = workbook_add_worksheet(book_, name);
    if (!sheet_) file_.Fail(errno);
    return sheet_;
}

void XlsxWorkbook::SetProperties(const QString& title, const QString& subject) {
    // Named copies, since the library takes plain char pointers that must stay valid through the
    // call below.
    QByteArray titleText = title.toUtf8();
    QByteArray subjectText = subject.toUtf8();
    lxw_doc_properties document{};
    document.title = titleText.data();
    document.subject = subjectText.data();
    workbook_set_properties(book_, &document);
}

void XlsxWorkbook::Check(lxw_error error) const {
    if (error != LXW_NO_ERROR)
        throw Exception(ExportFailure(QString::fromUtf8(lxw_strerror(error)), file_.Target()));
}

void XlsxWorkbook::Close() {
    // A value left by an earlier call would otherwise be reported as the cause of this close
    // failing.
    errno = 0;
    // The library frees the workbook even when closing fails, so book_ is emptied first to keep
    // the destructor from freeing it again.
    const lxw_error closed = workbook_close(std::exchange(book_, nullptr));
    if (closed == LXW_NO_ERROR) return;
    if (errno != 0) file_.Fail(errno);
    Check(closed);
}
