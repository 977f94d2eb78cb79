// A prepared report: pages of positioned primitives (texts with their lines of runs, pictures,
// shapes, lines), each remembering the template object it came from. The preview, the printer
// and every export draw or write these pages; tests read them as data.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/report/drawing.h"
#include "platform/report/memo_text.h"
#include "platform/report/report_model.h"

namespace lumora::report {

enum class PreparedKind { Text, Picture, Shape, Line };

struct PreparedObject {
    PreparedKind Kind = PreparedKind::Text;
    Rect Box;  // on the paper, units from its top-left corner

    // Where it came from: the object's name, kind and tag and the name of its band ("NullBand"
    // for the cells of a cross-tab, empty for an object placed on the page).
    std::string Name;
    std::string BandName;
    ComponentKind SourceKind = ComponentKind::Memo;
    int Tag = 0;
    bool HandCursor = false;

    // Text: the lines as laid out (wrapped to the box), font, alignment, frame and fill.
    std::vector<TextLine> Lines;
    Font TextFont;
    HAlign H = HAlign::Left;
    VAlign V = VAlign::Top;
    Frame Border;
    Color Fill = kNoColor;
    double GapX = 2.0;
    double GapY = 1.0;

    // Picture: its content and the part of the box it fills.
    std::shared_ptr<const Drawing> Vector;
    std::shared_ptr<const RasterImage> Raster;
    Rect ContentBox;

    // Shape (Fill as above) and line (from the box's top-left to its bottom-right corner).
    ShapeKind Form = ShapeKind::Rectangle;
    Color LineColor = kBlack;
    double LineWidth = 1.0;

    std::string Text() const { return PlainText(Lines); }
};

struct PreparedPage {
    double Width = 0.0;   // paper, units
    double Height = 0.0;
    std::string TemplateName;
    std::vector<PreparedObject> Objects;

    // The objects of a template object's name, in print order.
    std::vector<const PreparedObject*> Find(const std::string& name) const;
};

struct PreparedReport {
    std::vector<PreparedPage> Pages;

    bool Empty() const { return Pages.empty(); }
    // Every prepared object of a name over all pages, with the index of its page.
    std::vector<std::pair<int, const PreparedObject*>> Find(const std::string& name) const;
    // The texts of every object of a name, in print order.
    std::vector<std::string> Texts(const std::string& name) const;
};

}  // namespace lumora::report
