#pragma once
// The text of a bill file. The payment apps write UTF-8 (with or without a
// byte-order mark) or GB18030 without any mark, so the encoding is decided
// from the bytes themselves.
#include <QByteArray>
#include <QString>

enum class BillEncoding { Utf8, Gb18030 };

struct BillText {
    QString Text;
    BillEncoding Encoding = BillEncoding::Utf8;
};

// UTF-8 when the bytes start with its byte-order mark (dropped) or are valid
// UTF-8 throughout; GB18030 otherwise. Bytes that are neither fail with
// EConvertError.
BillText DecodeBillText(const QByteArray& bytes);
