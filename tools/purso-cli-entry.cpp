// What add and edit read of an entry from their options, checked as the
// entry pages check what is typed into them.
#include "common/core/text.h"
#include "store/ledger.h"
#include "tools/purso-cli.h"

#include <QRegularExpression>

namespace {

// The amount box takes only digits and one decimal point (EditKeyFilter):
// an amount the window could not be given is not taken here either.
bool TypableAmount(const QString& amount) {
    static const QRegularExpression typable(QStringLiteral("^[0-9]*\\.?[0-9]*$"));
    return typable.match(amount).hasMatch();
}

} // namespace

const purso::EntryTexts& TypeOption(const QString& type) {
    try {
        return purso::EntryTextsOf(type);
    } catch (const purso::EEntryRefused&) {
        throw UsageError(QStringLiteral("--type 只能是“收入”或“支出”，不能是“%1”").arg(type));
    }
}

double AmountOption(const QString& text, const purso::EntryTexts& kind) {
    const QString amount = Trim(text);
    if (!TypableAmount(amount))
        throw EConvertError(
            QStringLiteral("金额“%1”无效，只能由数字和一个小数点组成。").arg(amount));
    return purso::ReadEntryAmount(amount, kind);
}

// A NUL or an escape sequence in a remark would cut or steer what lists it.
QString RemarkOption(QString remark) {
    remark.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(u'\n', QStringLiteral("\r\n"));
    purso::StripStrayControls(remark);
    return remark;
}

void CheckCatalogued(const QString& item, const purso::EntryTexts& kind) {
    if (!SZItemExists(item, kind.type))
        throw EConvertError(
            QStringLiteral("没有%1项目“%2”，请先在收支项目设置中添加（或用 purso-cli item add）。")
                .arg(kind.type, item));
}
