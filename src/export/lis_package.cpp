/*
 * Turns a finished run into the XML that a laboratory information system reads, either as the full
 * package or as the simpler "Results" document. The package builder walks the tubes in grid order
 * and writes one cell per used well, leaving the test families with their own layout to
 * AddFamilyResults and taking the other values from GradeResultText. That pass also collects the
 * marked tests, which the later picture pass needs to decide which reports to embed. The pictures
 * come from a folder listing whose sort order the report numbering depends on.
 */
#include "export/lis_package.h"

#include <algorithm>
#include <set>
#include <system_error>

#include "analysis/standard_curve.h"
#include "export/base64_text.h"
#include "interpretation/print_format.h"
#include "platform/codepage.h"
#include "platform/ini_profile.h"
#include "platform/utf8.h"
#include "platform/xslt.h"
#include "resultfile/result_file_text.h"
#include "shell/file_names.h"
#include "shell/list_helpers.h"
#include "shell/number_format.h"
#include "shell/text_lines.h"
#include "shell/value_text.h"
#include "testdefs/test_kinds.h"

namespace lumora {

namespace {

using platform::XmlElement;

const NumberSeparators kDot{".", ""};

// Returns an empty text without a grid or beyond its last row or column. Only the upper bounds are
// tested, so col and row must not be negative.
std::string GridCell(const ExportRun& run, int col, int row) {
    if (!run.Grid || col >= run.Grid->ColCount() || row >= run.Grid->RowCount()) return {};
    return run.Grid->Cell(col, row);
}

// A cell read as a decimal number written with "." or ",".
std::optional<double> CellNumber(const std::string& text) {
    return ParseNumberText(ReplaceAll(text, ",", "."), ".");
}

// Translates the first two signs and drops characters other than "+", "-" and "?". With the names
// "A" and "G", "+-" becomes "AG" and "+" becomes "A".
std::string Signs(const std::string& genotype, const std::string& plus, const std::string& minus) {
    std::string text;
    for (std::size_t k = 0; k < 2 && k < genotype.size(); ++k) {
        if (genotype[k] == '+') text += plus;
        else if (genotype[k] == '-') text += minus;
        else if (genotype[k] == '?') text += "?";
    }
    return text;
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The analysis kinds whose report pictures are embedded; for another kind AddSamples returns
// before it reads the folder.
const std::set<int>& PageKinds() {
    static const std::set<int> kinds{TestKind::SnpMelting, TestKind::SnpMeltingEarly, TestKind::Hla, TestKind::HlaDq,
                                     TestKind::Rhd,        TestKind::Gender,          TestKind::Biocenose, TestKind::QualityPackage,
                                     TestKind::Hpv,        TestKind::Azf,             TestKind::Immunity, TestKind::CpAllMy};
    return kinds;
}

// Empty parts are kept, because the position in the list is matched with the number of the report:
// "A;;B" gives three parts, and an empty text gives one empty part. Dropping them would tie later
// reports to the wrong test.
std::vector<std::string> SplitSemicolons(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(';', start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return parts;
}

// Holds references to the run and the settings, so both must outlive the builder.
class PackageBuilder {
public:
    PackageBuilder(const ExportRun& run, const LisPackageSettings& settings) : run_(run), settings_(settings) {}

    // The cells must come before the samples: AddCell fills ExportedTests, and AddSamples reads it
    // to decide which reports are left out.
    LisPackage Build() {
        LisPackage package;
        XmlElement root = package.Document.Root();
        root.Add("Lumora_PCR").SetAttribute("ProtocolPath", run_.ResultFileName);
        XmlElement plate = root.Add("data").Add("plate");
        plate.SetAttribute("id", run_.ProtocolNumberCaption);
        for (int i = 0; i < run_.TubeCount() && i < kMaxTubes; ++i) AddCell(plate, i, package.ExportedTests);
        if (settings_.AddPdfImage) AddSamples(root, package.ExportedTests);
        return package;
    }

private:
    void AddCell(XmlElement plate, int position, std::vector<int>& exported) {
        const AnalysisFrameData& f = *run_.Frame;
        // The position is the place in the results grid, the well the index into the frame's
        // arrays. The two may differ, so each must be used for its own purpose.
        const int well = run_.WellAt(position);
        if (well < 0 || well >= kMaxTubes || f.TubeUsed[static_cast<std::size_t>(well)] == 0) return;
        // At least 1, so that the division below cannot be by zero.
        const int columns = std::max(run_.Plate.PlateColumns, 1);
        XmlElement cell = plate.Add("cell");
        // Coordinates start at 1 and run along the rows: with 12 columns, well 13 is x = 2, y = 2.
        cell.SetAttribute("x", std::to_string(well % columns + 1));
        cell.SetAttribute("y", std::to_string(well / columns + 1));
        cell.SetAttribute("name", BlankForQuotedUnderscore(f.TubeName[static_cast<std::size_t>(well)]));
        cell.SetAttribute("state", "complete");
        const int test = f.TubeTest[static_cast<std::size_t>(well)];
        // A used well without a valid test keeps its cell, with name and coordinates but no
        // results. The check must also precede run_.Test, here and inside AddFamilyResults.
        if (!run_.ValidTest(test)) return;
        const TEST_INFO& info = run_.Test(test);
        const int kind = info.Type_Analysis;
        if (settings_.InfoChannel && kind != TestKind::SnpMelting && kind != TestKind::SnpMeltingEarly) {
            for (int c = 0; c < 5; ++c) {
                // A zero nibble means the test does not use this channel, so no element is written
                // for it.
                if (ChannelNibble(info.Type_Fluor, c) == 0) continue;
                XmlElement channel = cell.Add("channel");
                channel.SetAttribute("name", run_.Dyes ? (*run_.Dyes)[static_cast<std::size_t>(c)][0] : std::string());
                XmlElement result = channel.Add("result");
                result.SetAttribute("name", kind == TestKind::CpAllMy ? "Tm" : "Cp");
                // A negative Ct goes out as 0. The value is rounded to one decimal and followed by
                // a blank, so 25.34 becomes "25.3 ".
                const double ct = std::max(f.CtValue[static_cast<std::size_t>(f.Cell(c, well))], 0.0);
                result.SetAttribute("value", PrintFixed(RoundToTenth(ct), 4, 1) + " ");
            }
        }
        // True means the family code has written its own test elements; going on would add a
        // second, general one for the same well.
        if (lis_detail::AddFamilyResults(cell, run_, settings_, well, test, exported)) return;
        XmlElement element = cell.Add("test");
        // The text is chosen by the frame's test kind, the name of the result below by the type of
        // this well's own test. Decimal commas become points here, since GradeResultText returns
        // grid cells as they are shown.
        const std::string value = ReplaceAll(GradeResultText(run_, settings_, position, well, f.TestKind, 0), ",", ".");
        element.SetAttribute("id", info.Name_Test);
        element.SetAttribute("value", value);
        const char* name = nullptr;
        switch (kind) {
            case TestKind::Qualitative: name = "qualitative"; break;
            case TestKind::Quantitative: name = "absolute"; break;
            case TestKind::Relative1: name = "relative"; break;
            case TestKind::SnpTwoDyes:
            case TestKind::SnpMelting:
            case TestKind::SnpMeltingEarly: name = "Polimorphisms"; break;
            case TestKind::RelativeNorm: name = "multiplex"; break;
            default: break;
        }
        // Kinds without a name in the switch carry their value in the test element alone.
        if (name) {
            XmlElement result = element.Add("result");
            result.SetAttribute("name", name);
            result.SetAttribute("value", value);
        }
    }

    // Compares names after undoing the quoted underscore, the form in which picture samples arrive
    // too. The first match wins, and the pointer refers into the run's own list.
    const Medic_Info* RecordOf(const std::string& sample) const {
        if (!run_.MedicInfo) return nullptr;
        for (const Medic_Info& m : *run_.MedicInfo)
            if (BlankForQuotedUnderscore(m.name) == sample) return &m;
        return nullptr;
    }

    // The index is the 1-based number of the report within its sample. A report is left out only
    // if its test is found, has ExportReport off and was not marked during the cell pass. An index
    // outside the list or an unknown test name keeps the report, and with equal names the first
    // test decides.
    bool Excluded(int testIndexInList, const std::vector<std::string>& tests, const std::vector<int>& exported) const {
        if (testIndexInList < 1 || static_cast<int>(tests.size()) < testIndexInList) return false;
        const std::string name = TrimText(tests[static_cast<std::size_t>(testIndexInList - 1)]);
        for (int t = 0; t < run_.CountTest; ++t) {
            if (run_.Test(t).Name_Test != name) continue;
            const bool marked = std::find(exported.begin(), exported.end(), t) != exported.end();
            return !run_.Test(t).ExportReport && !marked;
        }
        return false;
    }

    // Writes one sample element per sample name found in the pictures, and in it one report per
    // first page, with the picture files as Base64 parts.
    void AddSamples(XmlElement root, const std::vector<int>& exported) {
        const int kind = settings_.AnalysisItemKind;
        if (!PageKinds().count(kind)) return;
        const bool snp = kind == TestKind::SnpMelting || kind == TestKind::SnpMeltingEarly;
        const std::vector<ReportPicture> pictures = ListReportPictures(settings_.PictureFolder);
        platform::ProfileFile ini;
        ini.Refresh(settings_.PictureFolder / "tests.ini");
        std::vector<std::string> handled;
        for (const ReportPicture& first : pictures) {
            const std::string& sample = first.Sample;
            // Several pictures share a sample, so names already done are skipped. Samples
            // therefore appear in the order of their first picture.
            if (std::find(handled.begin(), handled.end(), sample) != handled.end()) continue;
            handled.push_back(sample);
            // The section name is the sample name with its blanks written as '_' in quotes. A
            // missing Tests entry differs from an empty one: without it, included_tests stays
            // empty.
            const std::optional<std::string> testsValue = ini.Read(ReplaceAll(sample, " ", "'_'"), "Tests");
            const std::vector<std::string> tests = testsValue ? SplitSemicolons(*testsValue) : std::vector<std::string>();
            XmlElement element = root.Add("sample");
            element.SetAttribute("name", sample);
            if (const Medic_Info* m = RecordOf(sample)) {
                const std::pair<const char*, const std::string*> fields[] = {
                    {"display_name", &m->display_name}, {"patient", &m->patient},   {"sex", &m->sex},
                    {"age", &m->age},                   {"organization", &m->organization}, {"physician", &m->physician},
                    {"note", &m->note},                 {"date", &m->date}};
                for (const auto& [name, value] : fields) element.SetAttribute(name, *value);
            }
            // Counts the first pages seen for this sample, and so numbers its reports from 1 to
            // match the Tests list. This works because the pictures are sorted with page 1 ahead
            // of the later pages of the same index.
            int counter = 0;
            XmlElement report;
            for (const ReportPicture& picture : pictures) {
                if (picture.Sample != sample) continue;
                if (picture.Page == 1) ++counter;
                // Later pages are judged by the same counter as their first page, so a report is
                // kept or dropped as a whole.
                const bool included = !Excluded(counter, tests, exported);
                if (picture.Page == 1 && included) {
                    report = element.Add("report");
                    report.SetAttribute("format", settings_.ReportFormat == 1 ? "JPEG" : "PDF");
                    XmlElement includedTests = report.Add("included_tests");
                    if (testsValue) {
                        // For melting SNP kinds the whole Tests value goes out as one id; for the
                        // others report number n names entry n of the list.
                        if (snp) {
                            includedTests.Add("test").SetAttribute("id", *testsValue);
                        } else if (counter >= 1 && counter <= static_cast<int>(tests.size())) {
                            includedTests.Add("test").SetAttribute("id", tests[static_cast<std::size_t>(counter - 1)]);
                        }
                    }
                    report.Add("data");
                }
                std::error_code ec;
                // The test of included also keeps the later pages of a dropped report out of the
                // previous one, to which report still refers. Pages that come before a first page
                // have no report yet and are skipped.
                if (!included || !report || !std::filesystem::is_regular_file(picture.File, ec)) continue;
                XmlElement part = report.Find("data").Add("part", Base64OfFile(picture.File));
                part.SetAttribute("index", std::to_string(picture.Page));
            }
        }
    }

    const ExportRun& run_;
    const LisPackageSettings& settings_;
};

}  // namespace

// Gives the result of one tube as text, by kind. The row is the tube's place in the grid without
// the heading offset, hence row + 1 below, and the well indexes the frame's arrays; the channel
// matters only for Biocenose.
std::string GradeResultText(const ExportRun& run, const LisPackageSettings& settings, int row, int well, int kind,
                            int channel) {
    const AnalysisFrameData& f = *run.Frame;
    const std::size_t w = static_cast<std::size_t>(well);
    switch (kind) {
        case TestKind::Qualitative: {
            const std::string cell = GridCell(run, 4, row + 1);
            // "-1" has to be tested before "1", which it contains; the other way round a negative
            // tube would be reported as "+". Cells with neither pass through unchanged.
            if (Contains(cell, "-1")) return "-";
            if (Contains(cell, "1")) return "+";
            return cell;
        }
        case TestKind::Quantitative:
        case TestKind::Relative1: {
            const std::string cell = GridCell(run, 4, row + 1);
            // A failed test is no negative result: the invalid word and "?" go out as the grid
            // shows them, as for a qualitative cell.
            if ((!run.InvalidText.empty() && cell == run.InvalidText) || cell == "?") return cell;
            // A cell that is no number or is below zero becomes "0"; otherwise the cell's own text
            // is returned, so its decimal separator and precision are kept.
            const double value = CellNumber(cell).value_or(-1.0);
            return value >= 0.0 ? cell : std::string("0");
        }
        case TestKind::SnpTwoDyes: return Signs(f.McGenotype[w], f.MutationName[0], f.MutationName[1]);
        case TestKind::SnpMelting:
        case TestKind::SnpMeltingEarly: {
            const int test = f.TubeTest[w];
            if (!run.ValidTest(test)) return "...";
            const std::string& a = run.Test(test).Names_Mutation[0];
            const std::string& b = run.Test(test).Names_Mutation[1];
            const std::string& signs = f.McGenotype[w];
            // With the names "A" and "G", "+" gives "A A", "-" gives "G G" and "+-" gives "A G",
            // which Mode 2 turns into "A/G". Other signs give "?".
            std::string text = signs == "+" ? a + " " + a : signs == "-" ? b + " " + b : signs == "+-" ? a + " " + b : "?";
            if (settings.Mode == 2) std::replace(text.begin(), text.end(), ' ', '/');
            return text;
        }
        case TestKind::Biocenose: {
            const std::size_t cell = static_cast<std::size_t>(f.Cell(channel, well));
            // Rounding comes before the comparison, so a concentration of 0.04 counts as 0 and
            // gives the negative text.
            const double value = RoundToTenth(f.ConcValue[cell]);
            std::string text = value > 0.0 ? FixedText(value, 5, 1, kDot) : settings.NegativeText;
            // Each channel has four status bits. Status 2 replaces the number with a plain verdict
            // taken from ChannelValid; without records the status counts as 0 and the number
            // stays.
            const int status = run.Records ? (run.Records->TubeResults[w].Status >> (4 * channel)) & 0xF : 0;
            if (status == 2) text = f.ChannelValid[cell] ? settings.PositiveText : settings.NegativeText;
            return text;
        }
        case TestKind::RelativeNorm: {
            std::string text;
            // Joins five grid cells, each followed by a blank, so the number of fields is fixed.
            // Blank cells and cells with "-" count as "0": "1.5", "", "-", "2", "3" give "1.5 0 0
            // 2 3 ".
            for (int col = 2; col <= 6; ++col) {
                const std::string cell = GridCell(run, col, row + 1);
                text += (TrimText(cell).empty() || Contains(cell, "-") ? std::string("0") : cell) + " ";
            }
            return text;
        }
        default: return "...";
    }
}

// Reads sample, index and page from names such as Image_Smith_page2.1.jpg, which gives sample
// "Smith", index 2 and page 1. Errors are taken through the error code, so a folder that cannot be
// opened gives an empty list and no exception.
std::vector<ReportPicture> ListReportPictures(const std::filesystem::path& folder) {
    std::vector<ReportPicture> pictures;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string name = it->path().filename().string();
        if (!Contains(name, "Image_")) continue;
        const std::size_t page = name.find("_page");
        // The sample name starts after the six characters of "Image_". A "_page" found earlier
        // would make the length page - 6 wrap around, as in "Image_page1", where it stands at 5.
        if (page == std::string::npos || page < 6) continue;
        ReportPicture p;
        p.File = it->path();
        p.Sample = UnescapedFileNamePart(name.substr(6, page - 6));
        // The report library names its pictures with the 8-bit sample names of the XML
        // protocol: a name that is no UTF-8 is code page 1251.
        if (!platform::IsValidUtf8(p.Sample)) p.Sample = platform::Cp1251ToUtf8(p.Sample);
        if (TrimText(p.Sample).empty()) continue;
        const std::string stem = it->path().stem().string();
        // What follows "_page" without the extension, so that the dot searched for below is the
        // one before the page number and not the one of the file type.
        const std::string after = stem.size() > page + 5 ? stem.substr(page + 5) : std::string();
        int index = 0;
        // The index is taken only if a digit follows directly; for ".3" it keeps its default and
        // only the page is set, to 3.
        if (ScanLeadingInt(after, index) && !after.empty() && std::isdigit(static_cast<unsigned char>(after[0]))) p.SampleIndex = index;
        const std::size_t dot = after.find('.');
        if (dot != std::string::npos) {
            int number = 1;
            p.Page = dot + 1 < after.size() && ScanLeadingInt(after.substr(dot + 1), number) ? number : 1;
        }
        pictures.push_back(std::move(p));
    }
    std::sort(pictures.begin(), pictures.end(), [](const ReportPicture& a, const ReportPicture& b) {
        // Pictures without a sample index (the report library names its pages so) follow.
        const unsigned ia = static_cast<unsigned>(a.SampleIndex), ib = static_cast<unsigned>(b.SampleIndex);
        // As unsigned numbers, negative indexes are the largest, which puts them last. The file
        // path as the final key makes the order independent of how the folder is listed.
        if (ia != ib) return ia < ib;
        if (a.Sample != b.Sample) return a.Sample < b.Sample;
        if (a.Page != b.Page) return a.Page < b.Page;
        return a.File < b.File;
    });
    return pictures;
}

LisPackage BuildLisPackageDocument(const ExportRun& run, const LisPackageSettings& settings) {
    return PackageBuilder(run, settings).Build();
}

// The stylesheet decides the output bytes when it is switched on and exists; otherwise the
// document itself is written in windows-1251.
std::string LisPackageText(const LisPackage& package, const LisPackageSettings& settings) {
    std::error_code ec;
    if (settings.UseXslt && !settings.XsltFile.empty() && std::filesystem::is_regular_file(settings.XsltFile, ec))
        return platform::TransformXml(package.Document, settings.XsltFile).Bytes;
    return package.Document.Serialize("windows-1251", true);
}

// Writes one Tubes element per grid position with a valid well. Unlike the package, unused wells
// are included, with their state in tube_type.
std::string ResultsXmlText(const ExportRun& run, const LisPackageSettings& settings) {
    const AnalysisFrameData& f = *run.Frame;
    platform::XmlDocument doc = platform::XmlDocument::Create("Results");
    XmlElement root = doc.Root();
    root.SetAttribute("device", run.DeviceSerial);
    root.SetAttribute("protocol_name", f.ProtocolNumber);
    for (int i = 0; i < run.TubeCount() && i < kMaxTubes; ++i) {
        const int well = run.WellAt(i);
        if (well < 0 || well >= kMaxTubes) continue;
        const std::size_t w = static_cast<std::size_t>(well);
        XmlElement tubes = root.Add("Tubes");
        tubes.SetAttribute("number", WellName(well, run.Plate));
        tubes.Add("id", f.TubeName[w]);
        const int test = f.TubeTest[w];
        std::string testName = "...";
        const bool biocenosis = run.ValidTest(test) && run.Test(test).Type_Analysis == TestKind::Biocenose;
        if (run.ValidTest(test)) {
            testName = run.Test(test).Name_Test;
            const int code = f.TubeCode[w] & 0xFF;
            // In this analysis a biocenosis tube is named after its own probe, the low byte of the
            // tube code being the 1-based line in the name list; otherwise the test name is used.
            if (run.CurrentAnalysis == 10 && code > 0 && biocenosis) testName = GetTrimmedLine(run.Test(test).Names_Biocenose, code - 1);
        }
        tubes.Add("test", testName);
        tubes.Add("tube_type", std::to_string(f.TubeUsed[w]));
        tubes.Add("concentration", ValueToTextNumber(f.TubeConc[w], kDot));
        // For biocenosis the lines of Text1 are joined with ";", so "12" and "34" on two lines
        // become "12;34". Without records the tube falls back to GradeResultText for channel 0.
        const std::string result = biocenosis && run.Records ? ReplaceAll(run.Records->TubeResults[w].Text1, "\r\n", ";")
                                                             : GradeResultText(run, settings, i, well, f.TestKind, 0);
        tubes.Add("result", result);
    }
    return doc.Serialize("windows-1251", true);
}

}  // namespace lumora
