/*
 * Recognises a table by the signature of its header row and reads it with the mapping stored under
 * that signature. ReadKnownOrRemembered tries the built-in layouts first and only then
 * FindRememberedTable, which searches the bytes once per candidate encoding. RememberTable stores
 * the layouts that later searches find.
 */
#include "exchange/remembered_tables.h"

#include "common/core/errors.h"
#include "exchange/bill_reader.h"
#include "exchange/table_reader.h"
#include "exchange/table_rows.h"
#include "store/table_layouts.h"

#include <QHash>

namespace {

// The first remembered header among the first rows, read in the encoding.
std::optional<MappedTable> FindIn(const QByteArray& bytes, std::optional<BillEncoding> encoding,
                                  const QHash<QString, TableLayoutRecord>& remembered) {
    std::optional<MappedTable> found;
    // Besides answering whether the row is a remembered header, the test stores the mapping in
    // found, which is how the result leaves ReadTableRows.
    const HeaderTest isRemembered = [&](const SheetRow& row) {
        const auto layout = remembered.constFind(HeaderSignature(row.Texts()));
        if (layout == remembered.cend()) return false;
        found = MappedTable{MappingFromText(layout->Mapping), layout->Signature};
        return true;
    };
    try {
        // Only the header matters here, so the row callback answers false at once. A mapping found
        // before an exception is still returned.
        ReadTableRows(bytes, encoding, isRemembered, [](SheetRow&&) { return false; });
    } catch (const EConvertError&) {
        // a fault under the header is told when the table is read
    }
    return found;
}

} // namespace

std::optional<MappedTable> FindRememberedTable(const QByteArray& bytes) {
    QHash<QString, TableLayoutRecord> remembered;
    // The empty encoding comes first and leaves the choice to the bytes.
    QList<std::optional<BillEncoding>> encodings{std::nullopt};
    for (const TableLayoutRecord& layout : TableLayoutRecords()) {
        remembered.insert(layout.Signature, layout);
        const std::optional<BillEncoding> encoding = MappingFromText(layout.Mapping).Encoding;
        // Each encoding is tried once, however many layouts share it; a workbook gets no encoding
        // but the empty one.
        if (!encodings.contains(encoding) && !LooksLikeWorkbook(bytes)) encodings.append(encoding);
    }
    if (remembered.isEmpty()) return std::nullopt;
    for (const std::optional<BillEncoding>& encoding : encodings)
        if (std::optional<MappedTable> found = FindIn(bytes, encoding, remembered)) return found;
    return std::nullopt;
}

void RememberTable(const MappedTable& table) {
    KeepTableLayout({table.Signature, table.Mapping.Name, MappingText(table.Mapping)});
}

std::optional<KnownBill> ReadKnownOrRemembered(const QByteArray& bytes, const QString& name) {
    if (std::optional<Bill> bill = ReadKnownBill(bytes, name))
        return KnownBill{std::move(*bill), std::nullopt};
    // The table is returned beside the bill so that the caller can tell a remembered layout, while
    // a built-in one leaves it empty.
    const std::optional<MappedTable> table = FindRememberedTable(bytes);
    if (!table) return std::nullopt;
    return KnownBill{ReadTableBill(bytes, name, table->Mapping, table->Signature), table};
}

QString MapInWindowText(const QString& name) {
    return QStringLiteral("无法识别的账单文件：%1。其他银行或信用卡的表格请先在窗口的“数据管理”→"
                          "“导入账单…”中按“通用表格”设置一次各列的含义，以后同样表头的表格即可直接"
                          "导入。")
        .arg(name);
}
