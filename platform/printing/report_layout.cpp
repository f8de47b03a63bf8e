/*
 * Lays out a single page on request, from page breaks settled when the maker is built. Page takes
 * the plan for its index, lets a PagePlacer turn bands into items from the top margin down, sets
 * the footer from the paper's bottom and then joins the vertical rules. Although Page is const, it
 * moves the shared dataset and fills the shared width cache, so two calls must not run at once.
 */
#include "platform/printing/report_layout.h"

#include "platform/printing/report_dataset.h"
#include "platform/printing/report_elements.h"

#include <algorithm>
#include <cmath>

namespace {
// In millimetres. Positions are rounded to float, and near 297 mm neighbouring floats lie about
// 0.00003 apart, so borders that should meet can miss by a rounding step.
constexpr float sameLine = 1e-4f;

ReportItem ruleItem(const TQRShape& shape, double left, double top) {
    ReportItem item;
    item.Element = &shape;
    item.Kind = ReportItemKind::Rule;
    item.X = static_cast<float>(left + shape.Left);
    item.Y = static_cast<float>(top + shape.Top);
    // The thickness is forced to an exact 0, whatever the shape holds, because isVerticalRule
    // tells the direction by comparing Width with 0.
    item.Width = static_cast<float>(shape.Shape == TQRShapeType::qrsHorLine ? shape.Width : 0.0);
    item.Height = static_cast<float>(shape.Shape == TQRShapeType::qrsVertLine ? shape.Height : 0.0);
    return item;
}

bool isVerticalRule(const ReportItem& item) {
    return item.Kind == ReportItemKind::Rule && item.Width == 0;
}

// The detail band's column borders overlap those of the band above; one line
// per border and page draws the same picture with far fewer items.
void joinVerticalRules(std::vector<ReportItem>& items) {
    // The stable partition keeps texts and horizontal rules in the order they were placed. Texts
    // are found by the index stored in their item, so moving items about does not disturb them.
    const auto firstRule = std::stable_partition(
        items.begin(), items.end(), [](const ReportItem& item) { return !isVerticalRule(item); });
    std::vector<ReportItem> rules(firstRule, items.end());
    items.erase(firstRule, items.end());
    // Sorting by X and then by top puts rules that can join next to each other.
    std::stable_sort(rules.begin(), rules.end(), [](const ReportItem& a, const ReportItem& b) {
        return a.X != b.X ? a.X < b.X : a.Y < b.Y;
    });
    for (const ReportItem& rule : rules) {
        // Only a vertical rule can be extended; the item before the first one may be a text. Rules
        // at one X from 20 to 30 and from 28 to 36 become one from 20 to 36, 16 high. Taking the
        // larger bottom keeps a short rule inside a long one from shortening it.
        ReportItem* last = items.empty() || !isVerticalRule(items.back()) ? nullptr : &items.back();
        if (last && std::abs(last->X - rule.X) < sameLine && rule.Y <= last->Bottom() + sameLine)
            last->Height = std::max(last->Bottom(), rule.Bottom()) - last->Y;
        else
            items.push_back(rule);
    }
}

std::size_t itemCount(const TQRBand* band) {
    return band ? band->Elements().size() : 0;
}

// Places the bands of one page from the top margin down.
class PagePlacer {
public:
    PagePlacer(const ReportPageSetup& setup, ReportDataSet* dataSet, ReportTextMeter& meter,
               ReportPage& page)
        : setup_(setup), dataSet_(dataSet), meter_(meter), page_(page), y_(setup.TopMargin) {}

    void Place(const TQRBand* band, int row = -1) {
        if (!band) return;
        // The next band starts a full band height lower, however far the elements reach. The
        // footer goes through PlaceAt directly and leaves y_ alone.
        PlaceAt(*band, y_, row);
        y_ += band->Height;
    }

    void PlaceAt(const TQRBand& band, double top, int row) {
        // The row must be set before any text is asked for, as field texts read the current row.
        // With row -1 the dataset stays where it is, so a field in the summary reads the last row
        // placed before it.
        if (row >= 0 && dataSet_) dataSet_->SetRecNo(row);
        const double left = setup_.LeftMargin;
        const double clipRight = left + band.ClipRight.value_or(setup_.BandWidth);
        for (const auto& element : band.Elements()) {
            if (const auto* shape = dynamic_cast<const TQRShape*>(element.get()))
                page_.Items.push_back(ruleItem(*shape, left, top));
            else if (const auto* text = dynamic_cast<const TQRCustomLabel*>(element.get()))
                page_.Items.push_back(textItem(*text, left, top, clipRight, row));
        }
    }

private:
    ReportItem textItem(const TQRCustomLabel& text, double left, double top, double clipRight,
                        int row) const {
        const ReportTextContext context{dataSet_, row, page_.Number};
        // Line breaks go before measuring, so that the width belongs to the line that is stored.
        QString line = SingleLine(text.Text(context));
        double width = meter_.WidthMm(line);
        float squeeze = 1;
        // A 40 mm text in a 30 mm cell gets squeeze 0.75 and width 30. The alignment below then
        // works with the width as drawn.
        if (text.FitWidth && width > *text.FitWidth) {
            squeeze = static_cast<float>(*text.FitWidth / width);
            width = *text.FitWidth;
        }
        double x = left + text.Left;
        // A 30 mm text in a box at 100 that is 20 wide starts at 95 when centred and at 90 when
        // right-justified, so it may stick out of its box.
        if (text.Alignment == TQRAlignment::taCenter) x += (text.Width - width) / 2.0;
        if (text.Alignment == TQRAlignment::taRightJustify) x += text.Width - width;
        ReportItem item;
        item.Element = &text;
        item.X = static_cast<float>(x);
        item.Y = static_cast<float>(top + text.Top);
        item.Width = static_cast<float>(width);
        item.Height = static_cast<float>(text.Height);
        item.ClipRight = static_cast<float>(clipRight);
        item.Squeeze = squeeze;
        item.Row = row;
        // The index is the size before the push, so it must be taken first.
        item.Text = static_cast<int>(page_.Texts.size());
        page_.Texts.push_back(std::move(line));
        return item;
    }

    const ReportPageSetup& setup_;
    ReportDataSet* dataSet_;
    ReportTextMeter& meter_;
    ReportPage& page_;
    double y_;
};

int rowCountOf(ReportDataSet* dataSet) {
    if (!dataSet) return 0;
    // First comes before Eof, which would otherwise tell of wherever the dataset was left.
    dataSet->First();
    return dataSet->Eof() ? 0 : dataSet->RecordCount();
}
} // namespace

ReportPageMaker::ReportPageMaker(const ReportBands& bands, const ReportLayoutSettings& settings,
                                 ReportDataSet* dataSet)
    : bands_(bands), setup_(settings.Page), dataSet_(dataSet), meter_(settings.Font),
      pagination_(bands, settings.Page, rowCountOf(dataSet), settings.PrintIfEmpty) {}

ReportPage ReportPageMaker::Page(int index) const {
    const ReportPagePlan plan = pagination_.Page(index);
    ReportPage page;
    page.Number = plan.Number;
    // An upper bound: title and summary are counted even when the plan leaves them out, so neither
    // vector has to reallocate during placing.
    const std::size_t items = itemCount(bands_.Title) + itemCount(bands_.ColumnHeader) +
                              plan.RowCount * itemCount(bands_.Detail) + itemCount(bands_.Summary) +
                              itemCount(bands_.PageFooter);
    page.Items.reserve(items);
    page.Texts.reserve(items);
    PagePlacer placer(setup_, dataSet_, meter_, page);
    if (plan.Title) placer.Place(bands_.Title);
    placer.Place(bands_.ColumnHeader);
    for (int row = plan.FirstRow; row < plan.FirstRow + plan.RowCount; ++row)
        placer.Place(bands_.Detail, row);
    if (plan.Summary) placer.Place(bands_.Summary);
    if (bands_.PageFooter) {
        // Measured from the paper's bottom, not from y_: on 297 mm paper with a 10 mm margin, an 8
        // mm footer starts at 279 on short and full pages alike.
        const double footerTop =
            setup_.PaperHeight - setup_.BottomMargin - bands_.PageFooter->Height;
        placer.PlaceAt(*bands_.PageFooter, footerTop, -1);
    }
    // Joining waits until all bands are placed, as a border can run on from one band into the
    // next.
    joinVerticalRules(page.Items);
    return page;
}
