/*
 * Makes the texts of data-bound and computed elements, and fills bands with new elements. Each
 * adder sets up its element and hands it to the shared add, so the band owns it from then on. The
 * layout later walks the elements in the order they were added.
 */
#include "platform/printing/report_elements.h"

#include "platform/printing/report_dataset.h"

QString TQRDBText::Text(const ReportTextContext& context) const {
    return context.DataSet ? context.DataSet->DisplayText(DataField) : QString();
}

QString TQRExpr::Text(const ReportTextContext& context) const {
    // Case is ignored. Row is 0-based, so the first detail row prints 1; outside the detail band
    // Row is -1 and COUNT prints 0.
    if (Expression.compare(u"COUNT", Qt::CaseInsensitive) == 0)
        return QString::number(context.Row + 1);
    if (Expression.compare(u"PAGENUMBER", Qt::CaseInsensitive) == 0)
        return QString::number(context.PageNumber);
    return Expression;
}

// The raw pointer is taken before the move empties element. It stays valid while the band lives: a
// growing vector moves the owning pointers, not the elements.
template <class T> T* TQRBand::add(std::unique_ptr<T> element) {
    T* raw = element.get();
    elements_.push_back(std::move(element));
    return raw;
}

TQRLabel* TQRBand::AddLabel(double left, double top, double height, const QString& caption) {
    // The width starts at 0 because the layout measures the text. Until the caller sets a Width, a
    // centred text is centred on left and a right-justified one ends there.
    auto label = std::make_unique<TQRLabel>(left, top, 0.0, height);
    label->Caption = caption;
    return add(std::move(label));
}

TQRDBText* TQRBand::AddDBText(double left, double top, double height, const QString& field) {
    auto text = std::make_unique<TQRDBText>(left, top, 0.0, height);
    text->DataField = field;
    return add(std::move(text));
}

TQRExpr* TQRBand::AddExpr(double left, double top, double height, const QString& expression) {
    auto expr = std::make_unique<TQRExpr>(left, top, 0.0, height);
    expr->Expression = expression;
    return add(std::move(expr));
}

TQRShape* TQRBand::AddHorzRule(double fromX, double toX, double y) {
    auto rule = std::make_unique<TQRShape>(fromX, y, toX - fromX, 0.0);
    rule->Shape = TQRShapeType::qrsHorLine;
    return add(std::move(rule));
}

TQRShape* TQRBand::AddVertRule(double x, double fromY, double toY) {
    auto rule = std::make_unique<TQRShape>(x, fromY, 0.0, toY - fromY);
    rule->Shape = TQRShapeType::qrsVertLine;
    return add(std::move(rule));
}
