#include "platform/printing/report_layout.h"

#include "platform/printing/report_dataset.h"
#include "platform/printing/report_elements.h"
#include "platform/printing/report_font.h"

#include <algorithm>
#include <cmath>

namespace {
// Heights add up in floating point; a band that fits to within this still fits.
constexpr double fitTolerance = 1e-6;
constexpr float sameLine = 1e-4f;

ReportItem ruleItem(const TQRShape& shape, double left, double top) {
    ReportItem item;
    item.Element = &shape;
    item.Kind = ReportItemKind::Rule;
    item.X = static_cast<float>(left + shape.Left);
    item.Y = static_cast<float>(top + shape.Top);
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
    const auto firstRule = std::stable_partition(
        items.begin(), items.end(), [](const ReportItem& item) { return !isVerticalRule(item); });
    std::vector<ReportItem> rules(firstRule, items.end());
    items.erase(firstRule, items.end());
    std::stable_sort(rules.begin(), rules.end(), [](const ReportItem& a, const ReportItem& b) {
        return a.X != b.X ? a.X < b.X : a.Y < b.Y;
    });
    for (const ReportItem& rule : rules) {
        ReportItem* last = items.empty() || !isVerticalRule(items.back()) ? nullptr : &items.back();
        if (last && std::abs(last->X - rule.X) < sameLine && rule.Y <= last->Bottom() + sameLine)
            last->Height = std::max(last->Bottom(), rule.Bottom()) - last->Y;
        else
            items.push_back(rule);
    }
}

class PageBuilder {
public:
    PageBuilder(const ReportBands& bands, const ReportLayoutSettings& settings,
                ReportDataSet* dataSet)
        : bands_(bands), setup_(settings.Page), dataSet_(dataSet), meter_(settings.Font) {}

    std::vector<ReportPage> Run(bool printIfEmpty) {
        if (dataSet_) dataSet_->First();
        const bool empty = !dataSet_ || dataSet_->Eof();
        if (empty && !printIfEmpty) return {};
        startPage();
        for (int row = 0; dataSet_ && !dataSet_->Eof(); dataSet_->Next(), ++row)
            placeInFlow(bands_.Detail, row);
        placeInFlow(bands_.Summary, -1);
        finishPage();
        return std::move(pages_);
    }

private:
    double footerTop() const {
        const double footer = bands_.PageFooter ? bands_.PageFooter->Height : 0.0;
        return setup_.PaperHeight - setup_.BottomMargin - footer;
    }

    void startPage() {
        page_ = ReportPage{static_cast<int>(pages_.size()) + 1, {}};
        y_ = setup_.TopMargin;
        bodyOnPage_ = false;
        if (pages_.empty()) place(bands_.Title, -1);
        place(bands_.ColumnHeader, -1);
    }

    void finishPage() {
        if (bands_.PageFooter) placeAt(*bands_.PageFooter, footerTop(), -1);
        joinVerticalRules(page_.Items);
        page_.Items.shrink_to_fit(); // a long report keeps many pages
        pages_.push_back(std::move(page_));
    }

    // A band that does not fit even on a fresh page is placed anyway, so that
    // paging always comes to an end.
    void placeInFlow(const TQRBand* band, int row) {
        if (!band) return;
        if (bodyOnPage_ && y_ + band->Height > footerTop() + fitTolerance) {
            finishPage();
            startPage();
        }
        place(band, row);
        bodyOnPage_ = true;
    }

    void place(const TQRBand* band, int row) {
        if (!band) return;
        placeAt(*band, y_, row);
        y_ += band->Height;
    }

    void placeAt(const TQRBand& band, double top, int row) {
        const double left = setup_.LeftMargin;
        const double clipRight = left + band.ClipRight.value_or(setup_.BandWidth);
        for (const auto& element : band.Elements()) {
            if (const auto* shape = dynamic_cast<const TQRShape*>(element.get()))
                page_.Items.push_back(ruleItem(*shape, left, top));
            else if (const auto* text = dynamic_cast<const TQRCustomLabel*>(element.get()))
                page_.Items.push_back(textItem(*text, left, top, clipRight, row));
        }
    }

    ReportItem textItem(const TQRCustomLabel& text, double left, double top, double clipRight,
                        int row) const {
        const ReportTextContext context{dataSet_, row, page_.Number};
        const double width = meter_.WidthMm(SingleLine(text.Text(context)));
        double x = left + text.Left;
        if (text.Alignment == TQRAlignment::taCenter) x += (text.Width - width) / 2.0;
        ReportItem item;
        item.Element = &text;
        item.X = static_cast<float>(x);
        item.Y = static_cast<float>(top + text.Top);
        item.Width = static_cast<float>(width);
        item.Height = static_cast<float>(text.Height);
        item.ClipRight = static_cast<float>(clipRight);
        item.Row = row;
        return item;
    }

    const ReportBands& bands_;
    const ReportPageSetup& setup_;
    ReportDataSet* dataSet_;
    ReportTextMeter meter_;
    std::vector<ReportPage> pages_;
    ReportPage page_;
    double y_ = 0;
    bool bodyOnPage_ = false;
};
} // namespace

std::vector<ReportPage> LayOutReport(const ReportBands& bands, const ReportLayoutSettings& settings,
                                     ReportDataSet* dataSet) {
    return PageBuilder(bands, settings, dataSet).Run(settings.PrintIfEmpty);
}
