#pragma once
// A laid-out page: what to draw where, in millimetres from the paper's
// top-left corner. A text item names its element and row and keeps the text
// it was laid out with, so that painting does not produce it again; only a
// page at a time is held while a report is painted.
#include <QString>
#include <QtGlobal>
#include <vector>

class TQRPrintable;

enum class ReportItemKind : quint8 { Text, Rule };

struct ReportItem {
    const TQRPrintable* Element = nullptr;
    float X = 0;         // left edge (a text's, as measured) or a rule's start
    float Y = 0;         // top edge
    float Width = 0;     // 0 for a vertical rule
    float Height = 0;    // 0 for a horizontal rule
    float ClipRight = 0; // a text is cut at this x
    float Squeeze = 1;   // a text's horizontal scale: below 1 when drawn narrower to fit
    int Row = -1;        // dataset row of a detail band's item, else -1
    int Text = -1;       // a text item's index in its page's Texts
    ReportItemKind Kind = ReportItemKind::Text;

    float Right() const { return X + Width; }
    float Bottom() const { return Y + Height; }
    bool IsCut() const { return Kind == ReportItemKind::Text && Right() > ClipRight; }
};

struct ReportPage {
    int Number = 1;
    std::vector<ReportItem> Items;
    std::vector<QString> Texts; // as printed: on one line
};

// Paper and margins, in millimetres.
struct ReportPageSetup {
    double PaperWidth = 210.0;
    double PaperHeight = 297.0;
    double LeftMargin = 10.0;
    double TopMargin = 10.0;
    double RightMargin = 10.0;
    double BottomMargin = 10.0;
    double BandWidth = 190.0; // the width every band spans between the margins
};
