/*
 * Turns the listed entries into CSV bytes. Records gather as UTF-8 in a chunk of about 1 MiB,
 * which CsvSink passes to the file as it is or converted to GB18030. Write results are not looked
 * at here: ExportFile remembers an error and throws it when the caller commits.
 */
#include "exchange/csv_export.h"

#include "common/core/errors.h"
#include "exchange/export_file.h"
#include "store/listing.h"

#include <QStringEncoder>
#include <optional>
#include <string>

namespace {

constexpr std::size_t kChunkBytes = 1 << 20;

// Formula guard and RFC 4180 quoting of one field.
void AppendField(std::string& out, std::string_view field, bool text) {
    const bool guarded = text && !field.empty() &&
                         std::string_view("=+-@\t\r").find(field.front()) != std::string_view::npos;
    const bool quoted = field.find_first_of(",\"\r\n") != std::string_view::npos;
    if (quoted) out += '"';
    // The apostrophe goes inside the quotes, as part of the field: =1,2 becomes "'=1,2".
    if (guarded) out += '\'';
    if (!quoted) {
        out += field;
        return;
    }
    // Going byte by byte is enough: in UTF-8 the bytes of a multi-byte character are all above the
    // ASCII range, so none can look like a quote.
    for (const char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

// The order of the fields must match the header text in WriteCsv.
void AppendRecord(std::string& out, const ListedEntry& entry) {
    AppendField(out, entry.DH, true);
    out += ',';
    AppendField(out, entry.Date, false);
    out += ',';
    AppendField(out, entry.Type, true);
    out += ',';
    AppendField(out, entry.Item, true);
    out += ',';
    AppendField(out, entry.Amount, false);
    out += ',';
    AppendField(out, entry.Remark, true);
    out += "\r\n";
}

// Writes UTF-8 chunks as they are, or through the GB18030 encoder.
class CsvSink {
public:
    CsvSink(ExportFile& file, CsvEncoding encoding) : file_(file) {
        if (encoding == CsvEncoding::Utf8WithBom) {
            file_.write("\xEF\xBB\xBF", 3);
            return;
        }
        encoder_.emplace("GB18030");
        if (!encoder_->isValid())
            throw Exception(QStringLiteral("导出失败：这台电脑不支持 GB18030 编码"));
    }
    void Write(const std::string& utf8) {
        if (!encoder_) {
            file_.write(utf8.data(), qint64(utf8.size()));
            return;
        }
        // Each chunk is converted by itself, so it must end on a whole character; WriteCsv sees to
        // that by sending only whole records.
        const QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
        const QByteArray bytes = encoder_->encode(text);
        file_.write(bytes);
    }

private:
    ExportFile& file_;
    std::optional<QStringEncoder> encoder_;
};

} // namespace

bool WriteCsv(const ListedEntries& entries, CsvEncoding encoding, ExportFile& file,
              const ExportProgress& progress) {
    CsvSink sink(file, encoding);
    std::string chunk = "收支单号,日期,收支类型,收支项目,收支金额,备注\r\n";
    chunk.reserve(kChunkBytes + 4096);
    const int count = entries.Count();
    ProgressTicker ticker(progress, count);
    for (int i = 0; i < count; ++i) {
        AppendRecord(chunk, entries.At(i));
        if (chunk.size() >= kChunkBytes) {
            sink.Write(chunk);
            chunk.clear();
        }
        // On a cancel the current chunk is dropped, but earlier ones have already gone to the
        // file, so the caller must not commit it.
        if (!ticker.Tick(i + 1)) return false;
    }
    // Sends what is left below the limit; with no entries that is the header alone.
    sink.Write(chunk);
    return true;
}
