// A banded report built in code: pages (paper, margins, visibility, print-when-empty, print on
// the previous page), bands (report title, page header and footer, headers and footers bound to
// the data band below or above them, master and detail data with or without a row-counting
// dataset), objects on bands (memos whose [name] expressions the host answers, pictures, shapes,
// lines) and cross-tabs on pages, and the host's events. Names are unique in a report; the host
// finds its objects by them. Lengths are report units (1/96 inch) from the band's top-left
// corner; paper and margins are millimetres.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/report/drawing.h"
#include "platform/report/report_types.h"

namespace lumora::report {

class Band;
class Page;

enum class ComponentKind { Page, Band, Memo, Picture, Shape, Line, CrossTab };

// What bands and objects share; the host's before-print handler receives it.
class Component {
public:
    virtual ~Component() = default;
    virtual ComponentKind Kind() const = 0;

    std::string Name;
    int Tag = 0;
    bool Visible = true;
    double Left = 0.0;
    double Top = 0.0;
    double Width = 0.0;
    double Height = 0.0;
};

enum class BandAlign { None, Bottom };

class ReportObject : public Component {
public:
    Band* Parent = nullptr;       // nullptr for an object placed on the page itself
    bool HandCursor = false;      // the preview shows the hand over it (a click target)
    BandAlign Align = BandAlign::None;
};

class Memo final : public ReportObject {
public:
    ComponentKind Kind() const override { return ComponentKind::Memo; }

    std::string Text;
    Font TextFont;
    Frame Border;
    Color Fill = kNoColor;
    HAlign H = HAlign::Left;
    VAlign V = VAlign::Top;
    bool WordWrap = true;
    bool AutoWidth = false;        // the width follows the text
    bool Stretch = false;          // the height grows to the text, and the band with it
    bool AllowHtml = false;
    bool AllowExpressions = true;  // [name] is asked of the host ([DATE], [PAGE#] the engine's)
    double GapX = 2.0;
    double GapY = 1.0;
};

class Picture final : public ReportObject {
public:
    ComponentKind Kind() const override { return ComponentKind::Picture; }

    void Clear() {
        Vector.reset();
        Raster.reset();
    }
    void SetDrawing(std::shared_ptr<const Drawing> drawing) {
        Raster.reset();
        Vector = std::move(drawing);
    }
    void SetImage(std::shared_ptr<const RasterImage> image) {
        Vector.reset();
        Raster = std::move(image);
    }
    bool Empty() const { return !Vector && (!Raster || Raster->Empty()); }
    // Natural size of the content in units (a raster at 96 dpi).
    double ContentWidth() const;
    double ContentHeight() const;

    std::shared_ptr<const Drawing> Vector;
    std::shared_ptr<const RasterImage> Raster;
    bool Stretched = true;    // scaled into the box; else drawn at its natural size
    bool KeepAspect = true;   // a stretched picture keeps its proportions
    bool Center = false;
};

enum class ShapeKind { Rectangle, RoundRectangle, Ellipse, Triangle, Diamond };

class Shape final : public ReportObject {
public:
    ComponentKind Kind() const override { return ComponentKind::Shape; }

    ShapeKind Form = ShapeKind::Rectangle;
    Color Fill = kWhite;
    Color LineColor = kBlack;
    double LineWidth = 1.0;
};

// A line from (Left, Top) to (Left + Width, Top + Height): a width of 0 is a vertical line,
// a height of 0 a horizontal one.
class Line final : public ReportObject {
public:
    ComponentKind Kind() const override { return ComponentKind::Line; }

    Color LineColor = kBlack;
    double LineWidth = 1.0;
};

// A table of one row dimension and one column dimension with one text per cell, filled by
// the host (rows and columns keep the order in which their first value arrives; no totals).
// Too wide or too long for a page, it goes on over further pages, across first, then down;
// every page repeats the column and row heads.
class CrossTab final : public ReportObject {
public:
    ComponentKind Kind() const override { return ComponentKind::CrossTab; }

    void Clear();
    void AddValue(const std::string& row, const std::string& column, const std::string& text);
    bool Empty() const { return Rows.empty(); }
    const std::string* Value(std::size_t row, std::size_t column) const;

    std::vector<std::string> Rows;
    std::vector<std::string> Columns;
    std::map<std::pair<std::size_t, std::size_t>, std::string> Cells;

    double CellWidth = 50.0;
    double CellHeight = 19.0;
    double RowHeaderWidth = 34.0;
    Font CellFont;
    Font HeaderFont;
    Color HeaderFill = kNoColor;
    Color CellFill = kNoColor;
    Frame Border = Frame::Box();
};

// A new object at its place, owned by the list; `parent` is its band (none on a page).
template <class T>
T& AddObject(std::vector<std::unique_ptr<ReportObject>>& objects, Band* parent, std::string name, double left, double top,
             double width, double height) {
    auto object = std::make_unique<T>();
    object->Name = std::move(name);
    object->Left = left;
    object->Top = top;
    object->Width = width;
    object->Height = height;
    object->Parent = parent;
    T& ref = *object;
    objects.push_back(std::move(object));
    return ref;
}

enum class BandKind { ReportTitle, PageHeader, PageFooter, Header, Footer, MasterData, DetailData, ReportSummary };

// Rows of a user dataset: it holds no fields, only its count and the current row. The count
// may change while the report is prepared; the engine reads it before each row.
class UserDataSet {
public:
    explicit UserDataSet(std::string name, int count = 0) : Name(std::move(name)), RangeEndCount(count) {}

    std::string Name;
    int RangeEndCount = 0;
    int RecNo = 0;
    // Run when the engine opens the dataset at its first row and when it moves to the next one.
    std::function<void()> OnFirst;
    std::function<void()> OnNext;

    bool Eof() const { return RecNo >= RangeEndCount; }
    void First();
    void Next();
};

class Band final : public Component {
public:
    Band(BandKind kind, std::string name, double height);
    ComponentKind Kind() const override { return ComponentKind::Band; }

    BandKind Type;
    UserDataSet* DataSet = nullptr;  // data bands only; none prints one row
    bool StartNewPage = false;       // a data band starts a page before it prints (not at a page's top)
    bool Stretched = false;          // grows with stretched memos
    Page* Parent = nullptr;
    std::vector<std::unique_ptr<ReportObject>> Objects;

    template <class T>
    T& Add(std::string name, double left, double top, double width, double height) {
        return AddObject<T>(Objects, this, std::move(name), left, top, width, height);
    }
};

class Page final : public Component {
public:
    explicit Page(std::string name) { Name = std::move(name); }
    ComponentKind Kind() const override { return ComponentKind::Page; }

    double PaperWidth = 210.0;
    double PaperHeight = 297.0;
    double MarginLeft = 10.0;
    double MarginRight = 10.0;
    double MarginTop = 10.0;
    double MarginBottom = 10.0;
    bool PrintIfEmpty = true;         // prints even when none of its data bands prints
    bool PrintOnPreviousPage = false; // goes on on the last page of the page before, when there is room
    Font PageFont;
    std::vector<std::unique_ptr<Band>> Bands;                 // in print order
    std::vector<std::unique_ptr<ReportObject>> Objects;       // placed on the page (cross-tabs)

    Band& AddBand(BandKind kind, std::string name, double height, UserDataSet* dataSet = nullptr);
    template <class T>
    T& Add(std::string name, double left, double top, double width, double height) {
        return AddObject<T>(Objects, nullptr, std::move(name), left, top, width, height);
    }
    // Width of the page between its margins, in units.
    double PrintableWidth() const { return MmToUnits(PaperWidth - MarginLeft - MarginRight); }
};

// The host's events, in the order the engine raises them: BeginDoc; then, for every band and
// object about to print, BeforePrint (bands before their objects, objects in their band's
// order) and, for a visible memo, GetValue for each [name] of its text, left to right; PrintPage
// after each finished page; EndDoc when the report is prepared. EndDoc goes through Post when
// the host gives one (the preview queues it, so that a handler may prepare the next report).
struct ReportEvents {
    std::function<void()> BeginDoc;
    std::function<void(Component&)> BeforePrint;
    // True when the host answered the name; an unanswered name prints as empty text.
    std::function<bool(const std::string& name, std::string& value)> GetValue;
    std::function<void(int pageIndex)> PrintPage;
    std::function<void()> EndDoc;
    std::function<void(std::function<void()>)> Post;
};

class Report {
public:
    Report() = default;
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    Page& AddPage(std::string name);
    UserDataSet& AddDataSet(std::string name, int count);
    // Removes every page and dataset (the events stay).
    void Clear();

    std::vector<std::unique_ptr<Page>> Pages;
    std::vector<std::unique_ptr<UserDataSet>> DataSets;
    // The whole report, every page, is produced once per row of this dataset.
    UserDataSet* DataSet = nullptr;
    ReportEvents Events;

    Component* Find(const std::string& name) const;
    template <class T>
    T* FindAs(const std::string& name) const {
        return dynamic_cast<T*>(Find(name));
    }
    Page* FindPage(const std::string& name) const;
    UserDataSet* FindDataSet(const std::string& name) const;

private:
    mutable std::map<std::string, Component*> index_;
    mutable std::size_t indexedCount_ = 0;
    std::size_t ComponentCount() const;
};

}  // namespace lumora::report
