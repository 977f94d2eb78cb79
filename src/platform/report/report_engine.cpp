/*
 * Turns a report template into finished pages. Preparer sorts a page's bands into groups, walks
 * their data sets row by row, lays out each band with coordinates relative to itself, and then
 * places it on the open sheet, starting a new one when the space runs out. The vertical position,
 * the lower limit and the open sheet are state shared by these steps, so a sheet must be started
 * before anything is placed. Cross-tabs put their cells on the sheet directly. Page numbers are
 * filled in on placing, the total only after the last sheet is closed.
 */
#include "platform/report/report_engine.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <deque>
#include <set>

namespace lumora::report {

namespace {

// Stand-ins for the page numbers, which are known only where a band is placed.
constexpr const char* kPageMarker = "\x01P\x01";
// Stays in the texts until Run knows the number of sheets, whereas the page marker is replaced as
// soon as Place runs.
constexpr const char* kTotalMarker = "\x01T\x01";

// A data band with the bands that go with it. The deque matters: adding at its end leaves existing
// elements in place, and SortBands keeps pointers to them.
struct BandGroup {
    Band* Header = nullptr;
    Band* Data = nullptr;
    Band* Footer = nullptr;
    std::deque<BandGroup> Details;
};

// One template page's bands by role. The pointers refer to bands the page owns; a null means the
// page has none of that kind.
struct PageBands {
    Band* Title = nullptr;
    Band* PageHeader = nullptr;
    Band* PageFooter = nullptr;
    Band* Summary = nullptr;
    std::deque<BandGroup> Groups;
};

// Headers belong to the data band below them, footers to the data band above, detail bands to
// the master band above.
PageBands SortBands(Page& page) {
    PageBands sorted;
    // Waits for the next data band, which takes it and clears it. Of two headers in a row the
    // later one is used.
    Band* pendingHeader = nullptr;
    BandGroup* master = nullptr;
    BandGroup* last = nullptr;
    for (const auto& owned : page.Bands) {
        Band* band = owned.get();
        switch (band->Type) {
            case BandKind::ReportTitle: sorted.Title = band; break;
            case BandKind::PageHeader: sorted.PageHeader = band; break;
            case BandKind::PageFooter: sorted.PageFooter = band; break;
            case BandKind::ReportSummary: sorted.Summary = band; break;
            case BandKind::Header: pendingHeader = band; break;
            case BandKind::MasterData:
                sorted.Groups.push_back({pendingHeader, band, nullptr, {}});
                pendingHeader = nullptr;
                // Both point at the new group: details that follow are added to master, and a
                // footer goes to last. Header A, master M, header B, detail D, footer F gives M
                // with header A and a detail D with header B and footer F.
                master = last = &sorted.Groups.back();
                break;
            case BandKind::DetailData:
                if (master) {
                    master->Details.push_back({pendingHeader, band, nullptr, {}});
                    last = &master->Details.back();
                } else {
                    // A detail band with no master above it becomes a group of its own, and later
                    // detail bands nest under it.
                    sorted.Groups.push_back({pendingHeader, band, nullptr, {}});
                    master = last = &sorted.Groups.back();
                }
                pendingHeader = nullptr;
                break;
            case BandKind::Footer:
                if (last) last->Footer = band;
                break;
        }
    }
    return sorted;
}

// The search goes on behind the inserted text, so a replacement that contains the searched text
// cannot loop. The searched text must not be empty.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
}

// A band ready to be placed, its objects measured from the band's own corner. Printed stays false
// for a hidden band, which then takes no space.
struct LaidBand {
    bool Printed = false;
    double Height = 0.0;
    std::vector<PreparedObject> Objects;
};

// Holds the state of one preparation. Run moves the result out, so an instance is used once;
// measure_ may point at its own estimate_, so it must not be copied.
class Preparer {
public:
    Preparer(Report& report, const PrepareOptions& options) : report_(report) {
        measure_ = options.Measurer ? options.Measurer : &estimate_;
        date_ = options.DateText;
        time_ = options.TimeText;
        // The clock is read once, so all sheets carry the same date and time however long the run
        // takes. Texts given in the options take precedence.
        if (date_.empty() || time_.empty()) {
            const std::time_t now = std::time(nullptr);
            std::tm local{};
            localtime_r(&now, &local);
            char text[32];
            if (date_.empty()) {
                std::strftime(text, sizeof text, "%d.%m.%Y", &local);
                date_ = text;
            }
            if (time_.empty()) {
                std::strftime(text, sizeof text, "%H:%M:%S", &local);
                time_ = text;
            }
        }
    }

    PreparedReport Run() {
        const ReportEvents& ev = report_.Events;
        if (ev.BeginDoc) ev.BeginDoc();
        if (UserDataSet* master = report_.DataSet) {
            // All visible template pages run once for each record: three records and two such
            // pages make six RunPage calls.
            for (master->First(); !master->Eof(); master->Next()) RunPages();
        } else {
            RunPages();
        }
        // A sheet is otherwise closed only when the next one starts, so the last one gets its
        // footer here, before the total is counted and filled in.
        FinishPage();
        const std::string total = std::to_string(out_.Pages.size());
        for (PreparedPage& page : out_.Pages)
            for (PreparedObject& o : page.Objects)
                for (TextLine& line : o.Lines)
                    for (TextRun& run : line) ReplaceAll(run.Text, kTotalMarker, total);
        // With a Post handler the closing event is handed to it, otherwise it is called directly.
        if (ev.EndDoc) {
            if (ev.Post) ev.Post(ev.EndDoc);
            else ev.EndDoc();
        }
        return std::move(out_);
    }

private:
    void RunPages() {
        for (const auto& owned : report_.Pages) {
            Page& page = *owned;
            if (!page.Visible) continue;
            RunPage(page);
        }
    }

    void RunPage(Page& page) {
        PageBands bands = SortBands(page);
        // Taken before anything prints, so the end of this method can tell whether this template
        // page added content and which sheets it began.
        const int contentBefore = content_;
        const std::size_t pagesBefore = out_.Pages.size();
        // The page goes on below what the open sheet already holds, keeping that sheet's position
        // and lower limit. Without an open sheet it starts a new one as usual.
        const bool continued = page.PrintOnPreviousPage && pageOpen_;
        current_ = &page;
        // Points at a local, so it is valid only during this call; StartPage reads it, and each
        // RunPage sets it anew first.
        currentBands_ = &bands;
        if (!continued) {
            FinishPage();
            StartPage();
        }
        for (BandGroup& group : bands.Groups) PrintGroup(group);
        for (const auto& object : page.Objects) {
            if (auto* cross = dynamic_cast<CrossTab*>(object.get())) PrintCrossTab(*cross);
        }
        if (bands.Summary) PrintBand(*bands.Summary, true);
        // Only printed data rows and cross-tabs raise content_, so titles, headers or a summary
        // alone do not keep the page.
        if (content_ == contentBefore && !page.PrintIfEmpty) {
            // Nothing of the page printed: the pages it began are dropped.
            if (out_.Pages.size() > pagesBefore) {
                out_.Pages.resize(pagesBefore);
                // The open sheet was among those removed, so FinishPage must not add a footer to
                // it or report it.
                pageOpen_ = false;
            }
        }
    }

    void StartPage() {
        PreparedPage page;
        page.Width = MmToUnits(current_->PaperWidth);
        page.Height = MmToUnits(current_->PaperHeight);
        page.TemplateName = current_->Name;
        out_.Pages.push_back(std::move(page));
        pageOpen_ = true;
        // The footer is remembered apart from current_, because RunPage has already switched to
        // the next template page when it closes this sheet.
        footerOwner_ = current_;
        footerBands_ = currentBands_->PageFooter;
        bandsOnPage_ = 0;
        y_ = MmToUnits(current_->MarginTop);
        // The lower limit for flowing bands, with the footer's height held back. If the bottom
        // margin ends at 1000 units and the footer is 40 high, bands may reach 960.
        bottom_ = MmToUnits(current_->PaperHeight - current_->MarginBottom) - (footerBands_ ? footerBands_->Height : 0.0);
        // The insert succeeds only the first time, so a title band is used on one sheet although
        // StartPage runs for many. Passing false keeps PlaceBand from calling NewPage, which would
        // lead back here.
        if (currentBands_->Title && titled_.insert(currentBands_->Title).second) PlaceBand(LayBand(*currentBands_->Title), false);
        if (currentBands_->PageHeader) PlaceBand(LayBand(*currentBands_->PageHeader), false);
    }

    void FinishPage() {
        // Makes extra calls harmless, such as the one before the very first sheet.
        if (!pageOpen_) return;
        if (footerBands_) {
            // Laid out on closing, so its values are asked for after the sheet's rows have
            // printed.
            LaidBand footer = LayBand(*footerBands_);
            if (footer.Printed) {
                // Takes off the same height that StartPage held back.
                const double top = MmToUnits(footerOwner_->PaperHeight - footerOwner_->MarginBottom) - footerBands_->Height;
                Place(footer, top, footerOwner_);
            }
        }
        pageOpen_ = false;
        // Handlers get the index counted from 0, after the footer is in place.
        if (report_.Events.PrintPage) report_.Events.PrintPage(static_cast<int>(out_.Pages.size()) - 1);
    }

    // Goes on with the same template page, so its page header prints again.
    void NewPage() {
        FinishPage();
        StartPage();
    }

    // Prints all rows of a group and, after each row, its detail groups by calling itself. Without
    // a data set the band prints once; with an empty one nothing prints, the header included.
    void PrintGroup(BandGroup& group) {
        UserDataSet* data = group.Data->DataSet;
        if (data) {
            // A detail group comes here once for each master row, so its data must go back to the
            // start every time.
            data->First();
            if (data->Eof()) return;
        }
        bool first = true;
        bool printed = false;
        for (;;) {
            // The header prints once per call, before the first row; a detail's header therefore
            // returns under each master row.
            if (first && group.Header) PrintBand(*group.Header, false);
            first = false;
            if (PrintBand(*group.Data, true)) {
                // Hidden rows count neither as content nor as a reason for the footer.
                ++content_;
                printed = true;
            }
            for (BandGroup& detail : group.Details) PrintGroup(detail);
            if (!data) break;
            data->Next();
            if (data->Eof()) break;
        }
        // A footer closes rows that printed; after rows that all stayed hidden it has nothing to close.
        if (group.Footer && printed) PrintBand(*group.Footer, false);
    }

    // Lays the band out and places it, starting a page first when it does not fit.
    bool PrintBand(Band& band, bool dataBand) {
        // Laid out first because the height may depend on the texts, and the event handler may
        // hide the band. A hidden band must not start a sheet.
        LaidBand laid = LayBand(band);
        if (!laid.Printed) return false;
        // The first flowing band stays where it is, so a band that asks for a new page leaves no
        // empty sheet before it.
        if (dataBand && band.StartNewPage && bandsOnPage_ > 0) NewPage();
        PlaceBand(std::move(laid), true);
        return true;
    }

    void PlaceBand(LaidBand laid, bool flowing) {
        if (!laid.Printed) return;
        // At y 900 a band 150 high passes a limit of 1000 and moves to a new sheet. The small
        // tolerance absorbs rounding. A band too tall for any sheet is still placed on one without
        // flowing bands, instead of starting sheets forever.
        if (flowing && y_ + laid.Height > bottom_ + 1e-6 && bandsOnPage_ > 0) NewPage();
        Place(laid, y_, current_);
        y_ += laid.Height;
        // Title and page header are not counted, so a sheet holding just these still counts as
        // fresh.
        if (flowing) ++bandsOnPage_;
    }

    // Shifts the objects from band to paper coordinates and moves them onto the last sheet, so the
    // band must not be placed twice.
    void Place(LaidBand& laid, double top, const Page* page) {
        const double left = MmToUnits(page->MarginLeft);
        // The sheet is already in the list, so its size is the number counted from 1.
        const std::string number = std::to_string(out_.Pages.size());
        PreparedPage& out = out_.Pages.back();
        for (PreparedObject& o : laid.Objects) {
            o.Box.Left += left;
            o.Box.Top += top;
            o.ContentBox.Left += left;
            o.ContentBox.Top += top;
            for (TextLine& line : o.Lines)
                for (TextRun& run : line) ReplaceAll(run.Text, kPageMarker, number);
            out.Objects.push_back(std::move(o));
        }
    }

    // Replaces names in square brackets; "Page [PAGE#]" becomes "Page " and the page marker.
    // Inserted values are not searched for brackets again, and a "[" without a "]" leaves the rest
    // of the text as it is.
    std::string Evaluate(const Memo& memo) {
        if (!memo.AllowExpressions) return memo.Text;
        std::string out;
        const std::string& text = memo.Text;
        std::size_t i = 0;
        while (i < text.size()) {
            const std::size_t open = text.find('[', i);
            if (open == std::string::npos) {
                out.append(text, i, std::string::npos);
                break;
            }
            const std::size_t close = text.find(']', open + 1);
            if (close == std::string::npos) {
                out.append(text, i, std::string::npos);
                break;
            }
            out.append(text, i, open - i);
            const std::string name = text.substr(open + 1, close - open - 1);
            if (name == "DATE") out += date_;
            else if (name == "TIME") out += time_;
            else if (name == "PAGE#") out += kPageMarker;
            else if (name == "TOTALPAGES#") out += kTotalMarker;
            else {
                // A name for which no handler supplies a value leaves nothing in the text.
                std::string value;
                if (report_.Events.GetValue && report_.Events.GetValue(name, value)) out += value;
            }
            i = close + 1;
        }
        return out;
    }

    PreparedObject Base(const ReportObject& o, PreparedKind kind, const std::string& bandName) {
        PreparedObject p;
        p.Kind = kind;
        p.Box = {o.Left, o.Top, o.Width, o.Height};
        p.Name = o.Name;
        p.BandName = bandName;
        p.SourceKind = o.Kind();
        p.Tag = o.Tag;
        p.HandCursor = o.HandCursor;
        return p;
    }

    PreparedObject LayMemo(const Memo& m, const std::string& bandName) {
        PreparedObject p = Base(m, PreparedKind::Text, bandName);
        p.TextFont = m.TextFont;
        p.H = m.H;
        p.V = m.V;
        p.Border = m.Border;
        p.Fill = m.Fill;
        p.GapX = m.GapX;
        p.GapY = m.GapY;
        // Expressions are replaced before the text is parsed, so line breaks in a value count, and
        // so do tags where the memo allows them.
        std::vector<TextLine> lines = ParseMemoText(Evaluate(m), m.TextFont, m.AllowHtml);
        // Takes precedence over wrapping: the box becomes as wide as the widest line plus both
        // gaps, whether that is more or less than before.
        if (m.AutoWidth) {
            double widest = 0.0;
            for (const TextLine& line : lines) widest = std::max(widest, measure_->LineWidth(m.TextFont, line));
            p.Box.Width = widest + 2.0 * m.GapX;
        } else if (m.WordWrap) {
            // The lower bound keeps the width positive when the gaps use up the whole box.
            const double width = std::max(p.Box.Width - 2.0 * m.GapX, 1.0);
            std::vector<TextLine> wrapped;
            for (const TextLine& line : lines) {
                // A line that fits is kept as it is, trailing blanks included, which WrapLine
                // would drop.
                if (measure_->LineWidth(m.TextFont, line) <= width) {
                    wrapped.push_back(line);
                    continue;
                }
                for (TextLine& part : WrapLine(line, m.TextFont, width, *measure_)) wrapped.push_back(std::move(part));
            }
            lines = std::move(wrapped);
        }
        p.Lines = std::move(lines);
        if (m.Stretch) {
            // Three lines of 12 with a gap of 1 need 38. The box only grows; a taller one keeps
            // its height.
            const double needed = static_cast<double>(p.Lines.size()) * measure_->LineHeight(m.TextFont) + 2.0 * m.GapY;
            p.Box.Height = std::max(p.Box.Height, needed);
        }
        return p;
    }

    PreparedObject LayPicture(const Picture& pic, const std::string& bandName) {
        PreparedObject p = Base(pic, PreparedKind::Picture, bandName);
        p.Vector = pic.Vector;
        p.Raster = pic.Raster;
        const double cw = pic.ContentWidth();
        const double ch = pic.ContentHeight();
        Rect content{pic.Left, pic.Top, cw, ch};
        // The size test also guards the divisions below against content without width or height.
        if (pic.Stretched && cw > 0 && ch > 0) {
            if (pic.KeepAspect) {
                // The smaller ratio makes both sides fit: 200 by 100 in a box of 100 by 100 gives
                // 0.5, so 100 by 50. Centred, it sits 25 below the top of the box.
                const double s = std::min(pic.Width / cw, pic.Height / ch);
                content.Width = cw * s;
                content.Height = ch * s;
            } else {
                content.Width = pic.Width;
                content.Height = pic.Height;
            }
        }
        if (pic.Center) {
            content.Left = pic.Left + (pic.Width - content.Width) / 2.0;
            content.Top = pic.Top + (pic.Height - content.Height) / 2.0;
        }
        p.ContentBox = content;
        return p;
    }

    // Builds the band's objects in template order, moves down what lies below grown memos, settles
    // the height, and last sets the bottom-aligned objects, which need that height.
    LaidBand LayBand(Band& band) {
        LaidBand laid;
        const ReportEvents& ev = report_.Events;
        // Runs before Visible is read, so a handler can still show or hide the band; the objects
        // below follow the same order.
        if (ev.BeforePrint) ev.BeforePrint(band);
        if (!band.Visible) return laid;
        laid.Printed = true;
        struct Growth {
            double Bottom;  // where the object ended before it grew
            double By;
        };
        std::vector<Growth> growths;
        // Runs parallel to laid.Objects: both get an entry at the end of the loop, and skipped
        // objects reach neither.
        std::vector<BandAlign> aligns;
        for (const auto& owned : band.Objects) {
            ReportObject& o = *owned;
            if (ev.BeforePrint) ev.BeforePrint(o);
            if (!o.Visible) continue;
            PreparedObject p;
            switch (o.Kind()) {
                case ComponentKind::Memo: {
                    const Memo& memo = static_cast<const Memo&>(o);
                    p = LayMemo(memo, band.Name);
                    if (p.Box.Height > o.Height + 1e-9) growths.push_back({o.Top + o.Height, p.Box.Height - o.Height});
                    break;
                }
                case ComponentKind::Picture: {
                    const Picture& pic = static_cast<const Picture&>(o);
                    // Checked after the event, so a picture that a handler has filled by then is
                    // printed.
                    if (pic.Empty()) continue;
                    p = LayPicture(pic, band.Name);
                    break;
                }
                case ComponentKind::Shape: {
                    const Shape& s = static_cast<const Shape&>(o);
                    p = Base(s, PreparedKind::Shape, band.Name);
                    p.Form = s.Form;
                    p.Fill = s.Fill;
                    p.LineColor = s.LineColor;
                    p.LineWidth = s.LineWidth;
                    break;
                }
                case ComponentKind::Line: {
                    const Line& l = static_cast<const Line&>(o);
                    p = Base(l, PreparedKind::Line, band.Name);
                    p.LineColor = l.LineColor;
                    p.LineWidth = l.LineWidth;
                    break;
                }
                // Other kinds are not printed inside a band.
                default: continue;
            }
            laid.Objects.push_back(std::move(p));
            aligns.push_back(o.Align);
        }
        // Objects below a grown memo move down with it.
        for (const Growth& g : growths)
            for (PreparedObject& p : laid.Objects)
                if (p.Box.Top >= g.Bottom - 1e-6) {
                    // If a memo from 0 to 20 grows by 15, an object at 20 moves to 35 and one at
                    // 10 stays. The content box moves too, so a picture keeps its place in its
                    // box.
                    p.Box.Top += g.By;
                    p.ContentBox.Top += g.By;
                }
        // The template height is the minimum; a stretched band reaches down to its lowest object.
        double height = band.Height;
        if (band.Stretched)
            for (const PreparedObject& p : laid.Objects) height = std::max(height, p.Box.Bottom());
        for (std::size_t i = 0; i < laid.Objects.size(); ++i) {
            if (aligns[i] != BandAlign::Bottom) continue;
            PreparedObject& p = laid.Objects[i];
            // In a band 60 high, an object 15 high at 20 moves by 25 to 45, so that it ends at the
            // band's edge.
            const double shift = height - p.Box.Height - p.Box.Top;
            p.Box.Top += shift;
            p.ContentBox.Top += shift;
        }
        laid.Height = height;
        return laid;
    }

    // Works in three steps: size columns and rows to their texts, split the columns into chunks
    // that fit the paper's width, then print batches of rows, each with all its chunks. Cells are
    // in paper coordinates from the start and do not go through Place.
    void PrintCrossTab(CrossTab& cross) {
        const ReportEvents& ev = report_.Events;
        if (ev.BeforePrint) ev.BeforePrint(cross);
        if (!cross.Visible || cross.Empty()) return;
        ++content_;
        const double lh = measure_->LineHeight(cross.CellFont);
        const double gap = 2.0;
        // Tags are off for cross-tab texts, so a "<" in a value prints as written. The same
        // parsing serves measuring and printing, which keeps the two in step.
        auto linesOf = [&](const std::string& text, const Font& font) { return ParseMemoText(text, font, false); };
        auto widthOf = [&](const std::vector<TextLine>& lines, const Font& font) {
            double w = 0.0;
            for (const TextLine& l : lines) w = std::max(w, measure_->LineWidth(font, l));
            return w + 2.0 * gap;
        };
        auto heightOf = [&](const std::vector<TextLine>& lines) { return static_cast<double>(lines.size()) * lh + 2.0 * gap; };
        const std::size_t rows = cross.Rows.size();
        const std::size_t cols = cross.Columns.size();
        // The template's cell sizes are minimums; longer texts widen a whole column or raise a
        // whole row.
        std::vector<double> colWidth(cols, cross.CellWidth);
        std::vector<double> rowHeight(rows, cross.CellHeight);
        double headerHeight = cross.CellHeight;
        double rowHeaderWidth = cross.RowHeaderWidth;
        for (std::size_t c = 0; c < cols; ++c) {
            const auto lines = linesOf(cross.Columns[c], cross.HeaderFont);
            colWidth[c] = std::max(colWidth[c], widthOf(lines, cross.HeaderFont));
            headerHeight = std::max(headerHeight, heightOf(lines));
        }
        for (std::size_t r = 0; r < rows; ++r) {
            const auto lines = linesOf(cross.Rows[r], cross.HeaderFont);
            rowHeaderWidth = std::max(rowHeaderWidth, widthOf(lines, cross.HeaderFont));
            rowHeight[r] = std::max(rowHeight[r], heightOf(lines));
            for (std::size_t c = 0; c < cols; ++c) {
                if (const std::string* v = cross.Value(r, c)) {
                    const auto cell = linesOf(*v, cross.CellFont);
                    colWidth[c] = std::max(colWidth[c], widthOf(cell, cross.CellFont));
                    rowHeight[r] = std::max(rowHeight[r], heightOf(cell));
                }
            }
        }
        const Page& page = *current_;
        const double x0 = MmToUnits(page.MarginLeft) + cross.Left;
        const double right = MmToUnits(page.PaperWidth - page.MarginRight);
        // Column chunks: as many columns as fit beside the row heads, at least one.
        std::vector<std::pair<std::size_t, std::size_t>> chunks;
        // If the row heads end at 150 and the right edge is 500, columns of 150 end at 300, 450
        // and 600: the first two form one chunk, the third the next.
        for (std::size_t c = 0; c < cols;) {
            double x = x0 + rowHeaderWidth;
            std::size_t end = c;
            while (end < cols && (end == c || x + colWidth[end] <= right + 1e-6)) x += colWidth[end++];
            chunks.emplace_back(c, end);
            c = end;
        }
        auto cell = [&](double x, double y, double w, double h, const std::string& text, const Font& font, Color fill) {
            PreparedObject p;
            p.Kind = PreparedKind::Text;
            p.Box = {x, y, w, h};
            p.Name = cross.Name;
            p.BandName = "NullBand";
            p.SourceKind = ComponentKind::Memo;
            p.Tag = cross.Tag;
            p.HandCursor = cross.HandCursor;
            p.Lines = linesOf(text, font);
            p.TextFont = font;
            p.H = HAlign::Center;
            p.V = VAlign::Center;
            p.Border = cross.Border;
            p.Fill = fill;
            out_.Pages.back().Objects.push_back(std::move(p));
        };
        std::size_t r0 = 0;
        bool firstPage = true;
        while (r0 < rows) {
            if (!firstPage) NewPage();
            // Starts at the template position, or lower where bands already reach past it.
            double top = std::max(y_, MmToUnits(page.MarginTop) + cross.Top);
            // Rows of this band of pages: as many as fit below the column heads, at least one.
            std::size_t r1 = r0;
            // The column heads repeat with each batch of rows, so their height is taken off first.
            // One row is accepted even if it is too tall, so r1 always advances.
            double h = headerHeight;
            while (r1 < rows && (r1 == r0 || top + h + rowHeight[r1] <= bottom_ + 1e-6)) h += rowHeight[r1++];
            for (std::size_t k = 0; k < chunks.size(); ++k) {
                // Each further chunk of the same rows gets its own sheet. Two chunks and two
                // batches take four sheets: both chunks of the first rows, then both of the next.
                if (k > 0) {
                    NewPage();
                    top = std::max(y_, MmToUnits(page.MarginTop) + cross.Top);
                }
                const auto [c0, c1] = chunks[k];
                double x = x0;
                // The empty corner above the row heads.
                cell(x, top, rowHeaderWidth, headerHeight, "", cross.HeaderFont, kNoColor);
                x += rowHeaderWidth;
                for (std::size_t c = c0; c < c1; ++c) {
                    cell(x, top, colWidth[c], headerHeight, cross.Columns[c], cross.HeaderFont, cross.HeaderFill);
                    x += colWidth[c];
                }
                double y = top + headerHeight;
                for (std::size_t r = r0; r < r1; ++r) {
                    x = x0;
                    cell(x, y, rowHeaderWidth, rowHeight[r], cross.Rows[r], cross.HeaderFont, cross.HeaderFill);
                    x += rowHeaderWidth;
                    for (std::size_t c = c0; c < c1; ++c) {
                        const std::string* v = cross.Value(r, c);
                        // A missing value still gets a cell, so the grid has no holes.
                        cell(x, y, colWidth[c], rowHeight[r], v ? *v : std::string(), cross.CellFont, cross.CellFill);
                        x += colWidth[c];
                    }
                    y += rowHeight[r];
                }
                // Leaves the position below the table and counts it as a band, so a summary
                // follows it or moves to a new sheet.
                y_ = y;
                ++bandsOnPage_;
            }
            r0 = r1;
            firstPage = false;
        }
    }

    Report& report_;
    EstimatingMeasurer estimate_;
    const TextMeasurer* measure_ = nullptr;
    std::string date_;
    std::string time_;
    PreparedReport out_;

    Page* current_ = nullptr;
    PageBands* currentBands_ = nullptr;
    const Page* footerOwner_ = nullptr;
    Band* footerBands_ = nullptr;
    // Title bands already used, kept for the whole run, so a title does not return with the next
    // master record.
    std::set<const Band*> titled_;
    bool pageOpen_ = false;
    // Where the next flowing band starts, in units from the top of the paper.
    double y_ = 0.0;
    double bottom_ = 0.0;
    int bandsOnPage_ = 0;
    // Grows over the whole run and is not reset; RunPage compares its value before and after.
    int content_ = 0;
};

}  // namespace

// Works on the report itself rather than a copy: data sets are moved through, and handlers receive
// its own bands and objects.
PreparedReport PrepareReport(Report& report, const PrepareOptions& options) { return Preparer(report, options).Run(); }

}  // namespace lumora::report
