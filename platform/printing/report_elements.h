#pragma once
// The pieces of a banded report: bands and the elements placed on them.
// Positions and sizes are in millimetres from the band's top-left corner.
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class ReportDataSet;

enum class TQRBandType { rbTitle, rbColumnHeader, rbDetail, rbSummary, rbPageFooter };
enum class TQRAlignment { taLeftJustify, taCenter, taRightJustify };
enum class TQRShapeType { qrsHorLine, qrsVertLine };

class TQRPrintable {
public:
    TQRPrintable(double left, double top, double width, double height)
        : Left(left), Top(top), Width(width), Height(height) {}
    virtual ~TQRPrintable() = default;
    double Left;
    double Top;
    double Width;
    double Height;
};

// What a text element needs to know to produce its text: the dataset already
// stands on Row.
struct ReportTextContext {
    ReportDataSet* DataSet = nullptr;
    int Row = -1;       // 0-based row of the detail band, -1 elsewhere
    int PageNumber = 0; // 1 for the first page
};

// A one-line text that sizes itself to its text: from its left edge, or, when
// centred, about the centre of its design box, or, right-justified, up to its
// design box's right edge (figures in a column). It never stretches its band.
class TQRCustomLabel : public TQRPrintable {
public:
    using TQRPrintable::TQRPrintable;
    TQRAlignment Alignment = TQRAlignment::taLeftJustify;
    // The widest the text may print, when it stands in a cell: a wider text
    // is drawn narrower, as wide as this, rather than across the cell's border.
    std::optional<double> FitWidth;
    virtual QString Text(const ReportTextContext& context) const = 0;
};

class TQRLabel : public TQRCustomLabel {
public:
    using TQRCustomLabel::TQRCustomLabel;
    QString Caption;
    QString Text(const ReportTextContext&) const override { return Caption; }
};

// Prints the display text of one column of the report's dataset.
class TQRDBText : public TQRCustomLabel {
public:
    using TQRCustomLabel::TQRCustomLabel;
    QString DataField;
    QString Text(const ReportTextContext& context) const override;
};

// "COUNT": the running number of the detail band, continued over pages;
// "PAGENUMBER": the page's number. Any other expression prints as written.
class TQRExpr : public TQRCustomLabel {
public:
    using TQRCustomLabel::TQRCustomLabel;
    QString Expression;
    QString Text(const ReportTextContext& context) const override;
};

// A thin black solid rule. It may reach outside its band.
class TQRShape : public TQRPrintable {
public:
    using TQRPrintable::TQRPrintable;
    TQRShapeType Shape = TQRShapeType::qrsHorLine;
};

class TQRBand {
public:
    TQRBand(TQRBandType type, double height) : BandType(type), Height(height) {}
    TQRBandType BandType;
    double Height;
    // Texts are cut at this x; unset, at the band's right edge.
    std::optional<double> ClipRight;

    TQRLabel* AddLabel(double left, double top, double height, const QString& caption);
    TQRDBText* AddDBText(double left, double top, double height, const QString& field);
    TQRExpr* AddExpr(double left, double top, double height, const QString& expression);
    TQRShape* AddHorzRule(double fromX, double toX, double y);
    TQRShape* AddVertRule(double x, double fromY, double toY);

    const std::vector<std::unique_ptr<TQRPrintable>>& Elements() const { return elements_; }

private:
    template <class T> T* add(std::unique_ptr<T> element);
    std::vector<std::unique_ptr<TQRPrintable>> elements_;
};
