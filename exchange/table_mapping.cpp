/*
 * Converts a TableMapping to compact JSON and back, and builds the signature that identifies a
 * table's header. Both directions walk the same key tables, so a column or a sign rule is written
 * and read under one name. Reading is strict about the result: text that is no JSON object, or a
 * mapping that could not read a table, ends in EConvertError.
 */
#include "exchange/table_mapping.h"

#include "common/core/errors.h"
#include "common/core/text.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <array>

namespace {

const std::array<std::pair<NegativeAmount, const char*>, 3> kNegativeKeys{
    {{NegativeAmount::Expense, "expense"},
     {NegativeAmount::Income, "income"},
     {NegativeAmount::Refund, "refund"}}};

// These names are in texts already saved: after a renaming, an old text would give -1 for that
// column. A new column field needs an entry here to be kept at all.
const std::array<std::pair<qsizetype TableMapping::*, const char*>, 7> kColumnKeys{
    {{&TableMapping::DateColumn, "date"},
     {&TableMapping::TimeColumn, "time"},
     {&TableMapping::AmountColumn, "amount"},
     {&TableMapping::IncomeColumn, "income"},
     {&TableMapping::ExpenseColumn, "expense"},
     {&TableMapping::CounterpartyColumn, "counterparty"},
     {&TableMapping::RemarkColumn, "remark"}}};

QString EncodingKey(std::optional<BillEncoding> encoding) {
    if (!encoding) return {};
    // A missing encoding is written as empty text, which matches neither name on the way back and
    // so stays unset.
    return *encoding == BillEncoding::Utf8 ? QStringLiteral("utf-8") : QStringLiteral("gb18030");
}

[[noreturn]] void NoMapping() {
    throw EConvertError(QStringLiteral("账本中保存的表格设置已损坏"));
}

} // namespace

QString NegativeAmountText(NegativeAmount negative) {
    switch (negative) {
    case NegativeAmount::Expense:
        return QStringLiteral("支出");
    case NegativeAmount::Income:
        return QStringLiteral("收入");
    case NegativeAmount::Refund:
        break;
    }
    return QStringLiteral("退款");
}

QString RefundCategory() {
    return QStringLiteral("退款");
}

QString TableMapping::Problem() const {
    if (DateColumn < 0) return QStringLiteral("请选择日期列");
    // With a signed amount column, the income and expense columns are not looked at.
    if (SignedAmount()) return {};
    if (IncomeColumn < 0 || ExpenseColumn < 0) return QStringLiteral("请选择收入列和支出列");
    if (IncomeColumn == ExpenseColumn) return QStringLiteral("收入列和支出列不能是同一列");
    return {};
}

QString MappingText(const TableMapping& mapping) {
    QJsonObject object{{QStringLiteral("name"), mapping.Name},
                       {QStringLiteral("encoding"), EncodingKey(mapping.Encoding)},
                       {QStringLiteral("dateFormat"), mapping.DateFormat}};
    for (const auto& [member, key] : kColumnKeys)
        object.insert(QLatin1String(key), qint64(mapping.*member));
    for (const auto& [negative, key] : kNegativeKeys)
        if (negative == mapping.Negative)
            object.insert(QStringLiteral("negative"), QLatin1String(key));
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

TableMapping MappingFromText(const QString& text) {
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject()) NoMapping();
    const QJsonObject object = document.object();
    TableMapping mapping;
    mapping.Name = object.value(QStringLiteral("name")).toString();
    const QString encoding = object.value(QStringLiteral("encoding")).toString();
    if (encoding == EncodingKey(BillEncoding::Utf8)) mapping.Encoding = BillEncoding::Utf8;
    if (encoding == EncodingKey(BillEncoding::Gb18030)) mapping.Encoding = BillEncoding::Gb18030;
    mapping.DateFormat = object.value(QStringLiteral("dateFormat")).toString();
    // A missing or non-integer value becomes -1, no column; Problem below then decides whether the
    // mapping can do without it.
    for (const auto& [member, key] : kColumnKeys)
        mapping.*member = object.value(QLatin1String(key)).toInteger(-1);
    const QString negative = object.value(QStringLiteral("negative")).toString();
    // An unknown name leaves the default, Expense.
    for (const auto& [value, key] : kNegativeKeys)
        if (negative == QLatin1String(key)) mapping.Negative = value;
    // MappingText does not make this check, so a mapping with a problem can be written but not
    // read back.
    if (mapping.DateFormat.isEmpty() || !mapping.Problem().isEmpty()) NoMapping();
    return mapping;
}

QString HeaderSignature(const QStringList& cells) {
    QStringList names;
    names.reserve(cells.size());
    for (const QString& cell : cells)
        names.append(Trim(cell).normalized(QString::NormalizationForm_KC).toCaseFolded());
    // Only empty cells at the end go; one in the middle keeps its place, since columns are known
    // by index. "Date ", "", "AMOUNT", "" gives "date", "", "amount".
    while (!names.isEmpty() && names.last().isEmpty())
        names.removeLast();
    return names.join(QChar(0x1F)); // the unit separator, which no header holds
}
