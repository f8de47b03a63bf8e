#pragma once
// The text of a bill file. The payment apps write UTF-8 (with or without a
// byte-order mark) or GB18030 without any mark, so the encoding is decided
// from the bytes themselves.
#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <optional>

enum class BillEncoding { Utf8, Gb18030 };

struct BillText {
    QString Text;
    BillEncoding Encoding = BillEncoding::Utf8;
};

// UTF-8 when the bytes start with its byte-order mark (dropped) or are valid
// UTF-8 throughout; GB18030 otherwise. Bytes that are neither fail with
// EConvertError.
BillText DecodeBillText(const QByteArray& bytes);

// "UTF-8", "GB18030": as the window names them.
QString EncodingName(BillEncoding encoding);
// Why the bytes are no text in the encoding (or in either, when none is
// given), as BillTextReader fails.
QString BillTextProblem(const QByteArray& bytes, std::optional<BillEncoding> encoding);

// The same text a piece at a time, so that a large file is never held as
// text whole (its UTF-16 takes up to twice the bytes). The bytes must
// outlive the reader.
class BillTextReader {
public:
    // Decides the encoding as DecodeBillText does, failing as it does; or
    // takes the one given (a UTF-8 mark is still dropped), failing when the
    // bytes are no text in it.
    explicit BillTextReader(const QByteArray& bytes,
                            std::optional<BillEncoding> encoding = std::nullopt);
    BillEncoding Encoding() const { return encoding_; }
    // The next piece of text; false at the end.
    bool Next(QString& piece);

private:
    const QByteArray& bytes_;
    qsizetype pos_ = 0;
    BillEncoding encoding_ = BillEncoding::Utf8;
    QStringDecoder decoder_;
};
