/*
 * Tells which known source a table comes from by its header row. MatchHeader trims the cells and
 * returns the first layout whose named columns are all present, in whatever order and among
 * whatever others.
 */
#include "exchange/bill_layouts.h"

#include "common/core/text.h"

const std::array<BillLayout, 3>& BillLayouts() {
    // Static, because a HeaderMatch keeps a pointer into this array after the call.
    static const std::array<BillLayout, 3> layouts{{
        {BillSource::Alipay,
         {u"交易时间", u"收/支", u"金额", u"交易分类", u"交易对方", u"商品说明", u"交易状态",
          u"交易订单号"},
         u"不计收支",
         u"不计收支",
         {u"交易关闭", u"退款成功"}},
        {BillSource::WeChat,
         {u"交易时间", u"收/支", u"金额(元)", u"交易类型", u"交易对方", u"商品", u"当前状态",
          u"交易单号"},
         u"/",
         u"中性交易",
         {u"已全额退款", u"对方已退还"}},
        {BillSource::Purso,
         {u"日期", u"收支类型", u"收支金额", u"收支项目", {}, u"备注", {}, u"收支单号"},
         {},
         {},
         {},
         true},
    }};
    return layouts;
}

std::optional<HeaderMatch> MatchHeader(const QStringList& cells) {
    QStringList names;
    names.reserve(cells.size());
    for (const QString& cell : cells)
        names.append(Trim(cell));
    for (const BillLayout& layout : BillLayouts()) {
        HeaderMatch match{&layout, {}};
        bool all = true;
        for (std::size_t column = 0; column < kBillColumns && all; ++column) {
            const QStringView name = layout.Names[column];
            // A column the source lacks gets -1 and does not spoil the match; RowReader reads it
            // as an empty cell.
            match.Index[column] = name.isEmpty() ? -1 : names.indexOf(name.toString());
            all = name.isEmpty() || match.Index[column] >= 0;
        }
        if (all) return match;
    }
    return std::nullopt;
}
