/*
 * Answers the report's request for a field of the current row by fetching that entry and matching
 * the field name without regard to case.
 */
#include "report/listing_dataset.h"

#include "common/core/dates.h"
#include "common/core/errors.h"

namespace {

QString Text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// A stored day that is no date after all is shown as stored.
QString DateText(std::string_view ymd) {
    QString text = Text(ymd);
    try {
        return ShortDateText(ParseYMD(text));
    } catch (const EConvertError&) {
        // Declared outside the try, the text is still at hand here.
        return text;
    }
}

} // namespace

QString ListingDataSet::DisplayText(const QString& field) const {
    // Needs row_ below RecordCount(); without a listing that count is 0, so no row may be asked
    // for.
    const ListedEntry entry = listing_->At(row_);
    if (field.compare(u"dh", Qt::CaseInsensitive) == 0) return Text(entry.DH);
    if (field.compare(u"InDate", Qt::CaseInsensitive) == 0) return DateText(entry.Date);
    if (field.compare(u"SZType", Qt::CaseInsensitive) == 0) return Text(entry.Type);
    if (field.compare(u"SZItem", Qt::CaseInsensitive) == 0) return Text(entry.Item);
    if (field.compare(u"JE", Qt::CaseInsensitive) == 0) return Text(entry.Amount);
    if (field.compare(u"remark", Qt::CaseInsensitive) == 0) return Text(entry.Remark);
    throw EDatabaseError(QStringLiteral("字段“%1”不存在").arg(field));
}
