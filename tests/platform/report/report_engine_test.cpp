// Preparation of reports into pages: band order, the host's events and their order, datasets
// whose counts change, page breaks with page headers and footers, pages that print only with
// content or on the page before, memo layout, and cross-tabs over several pages.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/report/report_engine.h"

namespace lumora::report {
namespace {

// Fixes the date and time, so that a memo with [DATE] prints a text the tests can compare on any
// day.
PrepareOptions Options() {
    PrepareOptions o;
    o.DateText = "01.02.2024";
    o.TimeText = "10:00:00";
    return o;
}

// Adds a memo at the band's left edge, 200 units wide. The font height is set here so that layouts
// don't rest on the default font. The reference returned lets a test change the memo afterwards,
// before it prepares the report.
Memo& AddMemo(Band& band, const std::string& name, const std::string& text, double top = 0, double height = 15) {
    Memo& m = band.Add<Memo>(name, 0, top, 200, height);
    m.Text = text;
    m.TextFont.Height = 11;
    return m;
}

// Records the events: "B:<name>" before print, "V:<name>" value asked, "begin", "end", "page:<n>".
struct Recorder {
    std::vector<std::string> Events;
    // The default answer puts the name in angle brackets, so "[a] and [b]" prints as "<a> and <b>"
    // and shows which name went where.
    std::function<bool(const std::string&, std::string&)> Values = [](const std::string& n, std::string& v) {
        v = "<" + n + ">";
        return true;
    };
    // The handlers keep a pointer to this recorder, so it has to outlive every preparation of the
    // report it is attached to.
    void Attach(Report& r) {
        r.Events.BeginDoc = [this] { Events.push_back("begin"); };
        r.Events.EndDoc = [this] { Events.push_back("end"); };
        r.Events.BeforePrint = [this](Component& c) { Events.push_back("B:" + c.Name); };
        r.Events.GetValue = [this](const std::string& n, std::string& v) {
            Events.push_back("V:" + n);
            return Values(n, v);
        };
        // The page number passed here counts from 0, while [PAGE#] prints from 1.
        r.Events.PrintPage = [this](int p) { Events.push_back("page:" + std::to_string(p)); };
    }
};

TEST(ReportEngine, BandsPrintInOrderAndTheHostIsAskedObjectByObject) {
    Report r;
    UserDataSet& rows = r.AddDataSet("rows", 2);
    Page& p = r.AddPage("Page1");
    AddMemo(p.AddBand(BandKind::ReportTitle, "Title", 20), "T", "Отчёт");
    AddMemo(p.AddBand(BandKind::PageHeader, "PH", 20), "Date", "[DATE]");
    AddMemo(p.AddBand(BandKind::Header, "Head", 20), "H", "[head]");
    Band& data = p.AddBand(BandKind::MasterData, "Rows", 15, &rows);
    AddMemo(data, "A", "[a] and [b]");
    Memo& hidden = AddMemo(data, "Hidden", "[never]");
    // A memo hidden beforehand still gets its before-print event, which gives a handler the chance
    // to show it. It stays hidden here, so no value is asked for [never].
    hidden.Visible = false;
    AddMemo(p.AddBand(BandKind::Footer, "Foot", 20), "F", "[foot]");
    AddMemo(p.AddBand(BandKind::PageFooter, "PF", 20), "N", "[PAGE#]/[TOTALPAGES#]");
    Recorder rec;
    rec.Attach(r);

    const PreparedReport out = PrepareReport(r, Options());
    // For each object the before-print event comes first, then one question per name in its text,
    // and the Rows part repeats for both rows. [DATE], [PAGE#] and [TOTALPAGES#] are answered
    // without asking the host. The page footer comes after the last band, when the page is
    // finished.
    const std::vector<std::string> expected{
        "begin", "B:Title", "B:T", "B:PH", "B:Date", "B:Head", "B:H", "V:head", "B:Rows", "B:A", "V:a", "V:b", "B:Hidden",
        "B:Rows", "B:A", "V:a", "V:b", "B:Hidden", "B:Foot", "B:F", "V:foot", "B:PF", "B:N", "page:0", "end"};
    EXPECT_EQ(rec.Events, expected);
    ASSERT_EQ(out.Pages.size(), 1u);
    EXPECT_EQ(out.Texts("A"), (std::vector<std::string>{"<a> and <b>", "<a> and <b>"}));
    EXPECT_EQ(out.Texts("Date"), std::vector<std::string>{"01.02.2024"});
    EXPECT_EQ(out.Texts("N"), std::vector<std::string>{"1/1"});
    EXPECT_TRUE(out.Find("Hidden").empty());
    // The title comes before the page header; every band goes below the one before.
    const double top = MmToUnits(10);
    EXPECT_DOUBLE_EQ(out.Find("T")[0].second->Box.Top, top);
    EXPECT_DOUBLE_EQ(out.Find("Date")[0].second->Box.Top, top + 20);
    EXPECT_DOUBLE_EQ(out.Find("H")[0].second->Box.Top, top + 40);
    // Title, page header and header take 20 units each and the first row 15, so the second row
    // starts at 60 + 15 = 75. The footer then follows at 60 + 2 * 15 = 90.
    EXPECT_DOUBLE_EQ(out.Find("A")[1].second->Box.Top, top + 75);
    EXPECT_DOUBLE_EQ(out.Find("F")[0].second->Box.Top, top + 90);
    // The page footer doesn't follow the last band. It stands on the bottom margin: 297 mm less 10
    // mm, less its own 20 units.
    EXPECT_DOUBLE_EQ(out.Find("N")[0].second->Box.Top, MmToUnits(297 - 10) - 20);
    EXPECT_DOUBLE_EQ(out.Find("A")[0].second->Box.Left, MmToUnits(10));
}

// The header and footer go with the data band between them. With no rows all three drop out,
// though neither the header nor the footer has a dataset itself.
TEST(ReportEngine, AnEmptyDatasetPrintsNeitherItsBandNorItsHeaderAndFooter) {
    Report r;
    UserDataSet& none = r.AddDataSet("none", 0);
    Page& p = r.AddPage("Page1");
    AddMemo(p.AddBand(BandKind::Header, "Head", 20), "H", "head");
    AddMemo(p.AddBand(BandKind::MasterData, "Rows", 15, &none), "A", "row");
    AddMemo(p.AddBand(BandKind::Footer, "Foot", 20), "F", "foot");
    // A data band without a dataset prints one row.
    AddMemo(p.AddBand(BandKind::MasterData, "Once", 15), "O", "once");
    const PreparedReport out = PrepareReport(r, Options());
    EXPECT_TRUE(out.Find("H").empty());
    EXPECT_TRUE(out.Find("A").empty());
    EXPECT_TRUE(out.Find("F").empty());
    EXPECT_EQ(out.Find("O").size(), 1u);
}

TEST(ReportEngine, DetailRowsFollowACountTheMasterSetsWhileItPrints) {
    Report r;
    UserDataSet& masters = r.AddDataSet("masters", 3);
    // The 99 must never be used: the count is replaced before each master row prints. An engine
    // that read it earlier would print 99 detail rows.
    UserDataSet& details = r.AddDataSet("details", 99);
    Page& p = r.AddPage("Page1");
    Band& master = p.AddBand(BandKind::MasterData, "Master", 15, &masters);
    AddMemo(master, "M", "[m]");
    AddMemo(p.AddBand(BandKind::DetailData, "Detail", 15, &details), "D", "[d]");
    r.Events.BeforePrint = [&](Component& c) {
        // The engine raises this event for the master before it opens the details, so the new
        // count already holds for that master's rows. RecNo counts from 0, hence the + 1.
        if (c.Name == "Master") details.RangeEndCount = masters.RecNo + 1;  // 1, 2, 3 rows
    };
    r.Events.GetValue = [&](const std::string& n, std::string& v) {
        // Each detail text carries both record numbers. "d2.1" is the second detail row under the
        // third master, which also shows that the details restart at 0 for every master.
        v = n == "m" ? "m" + std::to_string(masters.RecNo) : "d" + std::to_string(masters.RecNo) + "." + std::to_string(details.RecNo);
        return true;
    };
    std::vector<std::string> texts;
    const PreparedReport out = PrepareReport(r, Options());
    // The objects of a page are kept in the order they were printed, so this one list shows how
    // masters and details interleave.
    for (const PreparedObject& o : out.Pages[0].Objects) texts.push_back(o.Text());
    EXPECT_EQ(texts, (std::vector<std::string>{"m0", "d0.0", "m1", "d1.0", "d1.1", "m2", "d2.0", "d2.1", "d2.2"}));
}

TEST(ReportEngine, RowsThatDoNotFitGoOnOnANewPageWithItsHeaderAndFooter) {
    Report r;
    UserDataSet& rows = r.AddDataSet("rows", 120);
    Page& p = r.AddPage("Page1");
    AddMemo(p.AddBand(BandKind::PageHeader, "PH", 20), "PHM", "head [PAGE#]");
    Band& data = p.AddBand(BandKind::MasterData, "Rows", 15, &rows);
    AddMemo(data, "R", "[row]");
    AddMemo(p.AddBand(BandKind::PageFooter, "PF", 20), "PFM", "[PAGE#] of [TOTALPAGES#]");
    r.Events.GetValue = [&](const std::string&, std::string& v) {
        v = std::to_string(rows.RecNo);
        return true;
    };
    const PreparedReport out = PrepareReport(r, Options());
    // Room for rows: 277 mm less header and footer, 15 units a row.
    const int perPage = static_cast<int>((MmToUnits(277) - 40) / 15);
    // This is a division rounded up. With 50 rows a page, for example, (120 + 49) / 50 gives 3
    // pages, the last one partly filled.
    const int pages = (120 + perPage - 1) / perPage;
    ASSERT_EQ(static_cast<int>(out.Pages.size()), pages);
    for (int i = 0; i < pages; ++i) {
        const PreparedPage& page = out.Pages[static_cast<std::size_t>(i)];
        ASSERT_EQ(page.Find("PHM").size(), 1u);
        EXPECT_EQ(page.Find("PHM")[0]->Text(), "head " + std::to_string(i + 1));
        EXPECT_EQ(page.Find("PFM")[0]->Text(), std::to_string(i + 1) + " of " + std::to_string(pages));
        // No row may reach into the page footer, which takes the last 20 units above the bottom
        // margin at 287 mm. The small allowance is for rounding in the sums.
        for (const PreparedObject* row : page.Find("R")) EXPECT_LE(row->Box.Bottom(), MmToUnits(287) - 20 + 1e-6);
    }
    // Rows count from 0, so page 1 holds rows 0 to perPage - 1 and the next page has to start with
    // perPage: none is lost or printed twice at the break.
    EXPECT_EQ(out.Pages[1].Find("R")[0]->Text(), std::to_string(perPage));
    EXPECT_EQ(out.Texts("R").size(), 120u);
}

TEST(ReportEngine, PagesPrintOnlyWithContentOrGoOnOnThePageBefore) {
    Report r;
    UserDataSet& none = r.AddDataSet("none", 0);
    Page& first = r.AddPage("Page1");
    AddMemo(first.AddBand(BandKind::PageFooter, "PF1", 20), "F1", "[PAGE#]");
    AddMemo(first.AddBand(BandKind::MasterData, "Info", 100), "I", "info");
    Page& second = r.AddPage("Page2");
    // A page with this off is dropped when no data band prints on it. A page header alone is not
    // content, as Page3 shows below.
    second.PrintIfEmpty = false;
    second.PrintOnPreviousPage = true;
    AddMemo(second.AddBand(BandKind::PageHeader, "PH2", 20), "H2", "header two");
    Band& picture = second.AddBand(BandKind::MasterData, "Plate", 50);
    AddMemo(picture, "P", "plate");
    Page& third = r.AddPage("Page3");
    third.PrintIfEmpty = false;
    AddMemo(third.AddBand(BandKind::PageHeader, "PH3", 20), "H3", "header three");
    AddMemo(third.AddBand(BandKind::MasterData, "List", 20, &none), "L", "list");
    Page& fourth = r.AddPage("Page4");
    fourth.Visible = false;
    AddMemo(fourth.AddBand(BandKind::MasterData, "Hidden", 20), "X", "x");

    PreparedReport out = PrepareReport(r, Options());
    // Page2 goes on on page 1 under Page1's footer, Page3 has nothing, Page4 is hidden.
    ASSERT_EQ(out.Pages.size(), 1u);
    EXPECT_EQ(out.Pages[0].Find("P").size(), 1u);
    // Page2 goes on within Page1's paper, so its own page header is left out. It prints only when
    // Page2 starts a page itself, as in the last part of this test.
    EXPECT_TRUE(out.Find("H2").empty());
    EXPECT_TRUE(out.Find("H3").empty());
    EXPECT_TRUE(out.Find("X").empty());
    // The plate goes straight below the info band, which is 100 units high and starts at the top
    // margin.
    EXPECT_DOUBLE_EQ(out.Find("P")[0].second->Box.Top, MmToUnits(10) + 100);

    // With the plate band hidden Page2 has nothing to print: the report stays one page.
    r.Events.BeforePrint = [](Component& c) {
        // The handler hides the band during preparation, so whether Page2 has content can only be
        // settled after this event, not from the report as it was built.
        if (c.Name == "Plate") c.Visible = false;
    };
    out = PrepareReport(r, Options());
    ASSERT_EQ(out.Pages.size(), 1u);
    EXPECT_TRUE(out.Find("P").empty());
    EXPECT_EQ(out.Texts("F1"), std::vector<std::string>{"1"});

    // Too tall for the rest of page 1: Page2 starts a page of its own, with its own header.
    // (What a handler changed stays in the report.)
    r.Events.BeforePrint = nullptr;
    picture.Visible = true;
    // The info band and the footer already take 120 units of page 1, so 1000 more don't fit there.
    picture.Height = 1000;
    out = PrepareReport(r, Options());
    ASSERT_EQ(out.Pages.size(), 2u);
    EXPECT_EQ(out.Pages[1].Find("H2").size(), 1u);
    EXPECT_EQ(out.Pages[1].Find("P").size(), 1u);
    // Page1 still gets its own footer when the page after it can't share its paper.
    EXPECT_EQ(out.Pages[0].Find("F1").size(), 1u);
}

TEST(ReportEngine, MemosStretchWidenAndAlignToTheBandsBottom) {
    Report r;
    Page& p = r.AddPage("Page1");
    Band& band = p.AddBand(BandKind::MasterData, "Band", 30);
    // The band may grow only with this set. The memo inside needs its own Stretch as well, to grow
    // beyond its 15 units.
    band.Stretched = true;
    Memo& tall = AddMemo(band, "Tall", "one\r\ntwo\r\nthree\r\nfour", 0, 15);
    tall.Stretch = true;
    AddMemo(band, "Below", "below", 15, 15);
    Memo& wide = AddMemo(band, "Wide", "a rather long text in one line", 0, 15);
    wide.Left = 300;
    wide.Width = 10;
    wide.AutoWidth = true;
    Memo& bottom = AddMemo(band, "Bottom", "b", 0, 10);
    bottom.Left = 600;
    bottom.Align = BandAlign::Bottom;
    Memo& wrapped = AddMemo(band, "Wrapped", "слово слово слово слово", 0, 15);
    wrapped.Left = 400;
    wrapped.Width = 60;
    AddMemo(p.AddBand(BandKind::MasterData, "Next", 15), "N", "next");
    EstimatingMeasurer measure;
    PrepareOptions options = Options();
    // The options hold only a pointer, so the measurer has to live until the report is prepared.
    // Using the same one for the expected values makes both sides agree on the text sizes.
    options.Measurer = &measure;
    const PreparedReport out = PrepareReport(r, options);
    const auto& page = out.Pages[0];
    const PreparedObject& t = *page.Find("Tall")[0];
    // Four lines of text plus 2 units of extra height. The expected values below build on this
    // sum.
    const double grown = 4 * measure.LineHeight(tall.TextFont) + 2;
    EXPECT_DOUBLE_EQ(t.Box.Height, grown);
    // The memo below moved down by the growth, the band grew to hold both, the next band follows.
    EXPECT_DOUBLE_EQ(page.Find("Below")[0]->Box.Top, t.Box.Top + 15 + (grown - 15));
    // Below starts at 15, moves down by grown - 15 and is 15 high, so it ends at grown + 15. With
    // grown = 50 it would start at 50 and end at 65, and that is the band's height.
    const double bandHeight = grown + 15;
    EXPECT_DOUBLE_EQ(page.Find("N")[0]->Box.Top, t.Box.Top + bandHeight);
    // Bottom alignment counts from the height the band has after stretching, so this memo can be
    // placed only once the growth of the others is known.
    EXPECT_DOUBLE_EQ(page.Find("Bottom")[0]->Box.Bottom(), t.Box.Top + bandHeight);
    // With AutoWidth the 10 units given are replaced by the width of the text plus 4 units.
    EXPECT_NEAR(page.Find("Wide")[0]->Box.Width, measure.LineWidth(wide.TextFont, {{wide.Text}}) + 4, 1e-9);
    EXPECT_GT(page.Find("Wrapped")[0]->Lines.size(), 1u);
}

TEST(ReportEngine, EndOfDocumentGoesThroughTheHostsQueue) {
    Report r;
    AddMemo(r.AddPage("Page1").AddBand(BandKind::MasterData, "Band", 15), "M", "m");
    std::vector<std::function<void()>> queue;
    bool ended = false;
    r.Events.EndDoc = [&] { ended = true; };
    // Once the host sets Post, the end of the document is handed over as a function instead of
    // being called. It runs when the host works off its queue, which may be after PrepareReport
    // has returned.
    r.Events.Post = [&](std::function<void()> f) { queue.push_back(std::move(f)); };
    PrepareReport(r, Options());
    EXPECT_FALSE(ended);
    ASSERT_EQ(queue.size(), 1u);
    queue.front()();
    EXPECT_TRUE(ended);
}

TEST(ReportEngine, AReportDatasetRepeatsEveryPagePerRowAndStartsNewPages) {
    Report r;
    UserDataSet& samples = r.AddDataSet("samples", 3);
    r.DataSet = &samples;
    Page& p = r.AddPage("Page1");
    // This lets the page of a skipped sample vanish. Otherwise hiding the band would leave an
    // empty page in the middle.
    p.PrintIfEmpty = false;
    Band& band = p.AddBand(BandKind::MasterData, "Sample", 15);
    AddMemo(band, "S", "[s]");
    std::vector<int> moves;
    // The callback sees the record number after the move. Three rows give 1, 2 and 3: the first
    // row needs no move, and the last move steps past the end and stops the loop.
    samples.OnNext = [&] { moves.push_back(samples.RecNo); };
    // Sample 1 is not printed: its band is hidden and its page drops out.
    r.Events.BeforePrint = [&](Component& c) {
        // The value is set for each sample, to true as well as to false. A handler's change stays
        // in the report, so setting only false at sample 1 would hide sample 2 too.
        if (c.Name == "Sample") c.Visible = samples.RecNo != 1;
    };
    r.Events.GetValue = [&](const std::string&, std::string& v) {
        v = "sample " + std::to_string(samples.RecNo);
        return true;
    };
    const PreparedReport out = PrepareReport(r, Options());
    EXPECT_EQ(moves, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(out.Pages.size(), 2u);
    EXPECT_EQ(out.Pages[0].Find("S")[0]->Text(), "sample 0");
    EXPECT_EQ(out.Pages[1].Find("S")[0]->Text(), "sample 2");
}

TEST(ReportEngine, ACrossTabGoesAcrossThenDownRepeatingItsHeads) {
    Report r;
    Page& p = r.AddPage("Page4");
    p.PaperWidth = 80;  // room for the row heads and three columns
    p.MarginLeft = p.MarginRight = 10;
    CrossTab& cross = p.Add<CrossTab>("Cross1", 0, 50, 100, 100);
    r.Events.BeforePrint = [&](Component& c) {
        if (c.Name != "Cross1") return;
        // The handler fills the table anew each time the report is prepared, so it has to clear it
        // first, or keys of an earlier run would stay.
        cross.Clear();
        for (int s = 0; s < 60; ++s)
            for (int t = 0; t < 5; ++t) cross.AddValue("S" + std::to_string(s), "T" + std::to_string(t), std::to_string(s * 10 + t));
        // A value for a cell already given replaces it; keys keep the order they came in.
        cross.AddValue("S0", "T0", "first");
    };
    const PreparedReport out = PrepareReport(r, Options());
    ASSERT_EQ(cross.Columns.size(), 5u);
    EXPECT_EQ(cross.Rows.front(), "S0");
    // 5 columns in chunks of 3 and 2; 60 rows of 19 units take two bands of pages.
    ASSERT_EQ(out.Pages.size(), 4u);
    auto texts = [&](int page) {
        std::vector<std::string> t;
        for (const PreparedObject* o : out.Pages[static_cast<std::size_t>(page)].Find("Cross1")) t.push_back(o->Text());
        return t;
    };
    const auto p0 = texts(0);
    const auto p1 = texts(1);
    const auto p2 = texts(2);
    // The cells come row by row, starting with the empty corner and the column heads. A page with
    // three columns therefore has four texts a row, and the first data row starts at index 4.
    EXPECT_EQ(std::vector<std::string>(p0.begin(), p0.begin() + 4), (std::vector<std::string>{"", "T0", "T1", "T2"}));
    EXPECT_EQ(p0[4], "S0");
    EXPECT_EQ(p0[5], "first");
    EXPECT_EQ(std::vector<std::string>(p1.begin(), p1.begin() + 3), (std::vector<std::string>{"", "T3", "T4"}));
    // This page has only two columns, so a row takes three texts and S0 stands at index 3. The row
    // heads are repeated beside the second chunk.
    EXPECT_EQ(p1[3], "S0");
    EXPECT_EQ(p1[4], "3");
    // The second band of pages starts with the first row the first band had no room for.
    const std::size_t rowsFirst = (p0.size() - 4) / 4;
    EXPECT_EQ(p2[4], "S" + std::to_string(rowsFirst));
    for (const auto& [page, o] : out.Find("Cross1")) {
        // The cross-tab was added to the page itself, not to a band, so its cells carry this fixed
        // name.
        EXPECT_EQ(o->BandName, "NullBand");
        EXPECT_LE(o->Box.Right(), MmToUnits(70) + 1e-6);
        EXPECT_LE(o->Box.Bottom(), MmToUnits(287) + 1e-6);
    }
}

TEST(ReportEngine, ADataBandStartsANewPageOnlyWhenThePageHasContent) {
    Report r;
    UserDataSet& rows = r.AddDataSet("rows", 3);
    Page& p = r.AddPage("Page1");
    Band& band = p.AddBand(BandKind::MasterData, "Row", 15, &rows);
    band.StartNewPage = true;
    AddMemo(band, "R", "r");
    // Three pages, not four: the first row finds its page still empty and stays there, and only
    // the second and third rows force a break.
    EXPECT_EQ(PrepareReport(r, Options()).Pages.size(), 3u);
}

}  // namespace
}  // namespace lumora::report
