/*
 * Settles a bill's encoding by a full trial decoding, then hands out its text in pieces. The
 * reader's constructor does the trial and throws when it fails, so Next decodes without checking
 * for errors. DecodeBillText joins the pieces into one text, and BillTextProblem runs the
 * constructor only for the message it may throw.
 */
#include "exchange/bill_text.h"

#include "common/core/errors.h"

namespace {

constexpr qsizetype kPieceBytes = 1 << 20;

// at must not pass the end. The last piece is shorter: 2.5 MiB comes as 1, 1 and 0.5 MiB.
QByteArrayView PieceAt(const QByteArray& bytes, qsizetype at) {
    return {bytes.constData() + at, std::min(kPieceBytes, bytes.size() - at)};
}

QStringDecoder Decoder(BillEncoding encoding) {
    return encoding == BillEncoding::Utf8 ? QStringDecoder(QStringDecoder::Utf8)
                                          : QStringDecoder("GB18030");
}

// Whether the bytes from `from` on are text in the encoding, decoded a piece
// at a time and let go.
bool IsText(const QByteArray& bytes, qsizetype from, BillEncoding encoding) {
    // One decoder serves all pieces, because a cut may fall inside a character: it keeps the first
    // bytes until the next piece brings the rest.
    QStringDecoder decoder = Decoder(encoding);
    if (!decoder.isValid()) return false;
    for (qsizetype at = from; at < bytes.size() && !decoder.hasError(); at += kPieceBytes) {
        const QString piece = decoder.decode(PieceAt(bytes, at));
        Q_UNUSED(piece) // only whether it decodes counts
    }
    return !decoder.hasError();
}

bool StartsWithMark(const QByteArray& bytes) {
    return bytes.startsWith("\xEF\xBB\xBF");
}

} // namespace

BillTextReader::BillTextReader(const QByteArray& bytes, std::optional<BillEncoding> encoding)
    : bytes_(bytes) {
    // With no encoding given, a mark settles on UTF-8. With GB18030 given, the mark is not skipped
    // and the bytes are checked from the first one.
    if (StartsWithMark(bytes) && encoding.value_or(BillEncoding::Utf8) == BillEncoding::Utf8) {
        pos_ = 3;
        if (!IsText(bytes, pos_, BillEncoding::Utf8))
            throw EConvertError(QStringLiteral("文件以 UTF-8 标记开头，但内容不是 UTF-8 文本"));
    } else if (encoding) {
        encoding_ = *encoding;
        if (!IsText(bytes, 0, encoding_))
            throw EConvertError(
                QStringLiteral("文件不是 %1 编码的文本").arg(EncodingName(encoding_)));
    } else if (!IsText(bytes, 0, BillEncoding::Utf8)) {
        encoding_ = BillEncoding::Gb18030;
        if (!IsText(bytes, 0, BillEncoding::Gb18030))
            throw EConvertError(QStringLiteral("文件既不是 UTF-8 也不是 GB18030 文本"));
    }
    // The trials used decoders of their own, so reading starts with a fresh state.
    decoder_ = Decoder(encoding_);
}

bool BillTextReader::Next(QString& piece) {
    if (pos_ >= bytes_.size()) return false;
    piece = decoder_.decode(PieceAt(bytes_, pos_));
    // This may step past the end on the last piece, which the >= test above allows for.
    pos_ += kPieceBytes;
    return true;
}

BillText DecodeBillText(const QByteArray& bytes) {
    BillTextReader reader(bytes);
    BillText result;
    result.Encoding = reader.Encoding();
    QString piece;
    while (reader.Next(piece))
        result.Text += piece;
    return result;
}

QString EncodingName(BillEncoding encoding) {
    return encoding == BillEncoding::Utf8 ? QStringLiteral("UTF-8") : QStringLiteral("GB18030");
}

QString BillTextProblem(const QByteArray& bytes, std::optional<BillEncoding> encoding) {
    try {
        BillTextReader reader(bytes, encoding);
    } catch (const EConvertError& error) {
        return error.Message();
    }
    return {};
}
