#include "exchange/bill_text.h"

#include "common/core/errors.h"

#include <QStringDecoder>

namespace {

bool TryDecode(QStringDecoder&& decoder, const QByteArray& bytes, QString& text) {
    if (!decoder.isValid()) return false;
    text = decoder.decode(bytes);
    return !decoder.hasError();
}

} // namespace

BillText DecodeBillText(const QByteArray& bytes) {
    BillText result;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        if (TryDecode(QStringDecoder(QStringDecoder::Utf8), bytes.mid(3), result.Text))
            return result;
        throw EConvertError(QStringLiteral("文件以 UTF-8 标记开头，但内容不是 UTF-8 文本"));
    }
    if (TryDecode(QStringDecoder(QStringDecoder::Utf8), bytes, result.Text)) return result;
    result.Encoding = BillEncoding::Gb18030;
    if (TryDecode(QStringDecoder("GB18030"), bytes, result.Text)) return result;
    throw EConvertError(QStringLiteral("文件既不是 UTF-8 也不是 GB18030 文本"));
}
