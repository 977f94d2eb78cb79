/*
 * Gathers the data of one analysed run into the content of a printable report: texts, test keys,
 * sample rows, thermal program lines, charts, a plate picture and the row counts of the template's
 * data sets. The constructor does the gathering in a fixed order, because the report method steers
 * most later steps and the sample rows are built from the test keys. Prepare then rebuilds the
 * template, puts the remembered row counts back and hands it on, while callbacks bound in the
 * constructor let the report ask this object for values. Click handling and the text tables read
 * the same shared state.
 */
#include "reports/general_report.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "reports/general_report_template.h"
#include "shell/array_index.h"
#include "shell/language_file.h"
#include "shell/number_format.h"
#include "shell/text_lines.h"
#include "shell/value_text.h"
#include "analysedrun/analysis_view.h"

namespace lumora {

namespace {

// The fields of a line cut at ";", trimmed, without empty and "-" fields; of a package's target
// list only the first four fields count (one per channel).
std::vector<std::string> AllFields(const std::string& line, int limit = -1) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    // The limit counts positions, not kept fields: "A;-;B;C;D" with limit 4 gives A, B, C. Skipped
    // fields close up, so an index in the result is not a channel number.
    for (int field = 0; limit < 0 || field < limit; ++field) {
        const std::size_t semicolon = line.find(';', start);
        const std::string text = TrimText(line.substr(start, semicolon == std::string::npos ? std::string::npos : semicolon - start));
        if (!text.empty() && text != "-") fields.push_back(text);
        if (semicolon == std::string::npos) break;
        start = semicolon + 1;
    }
    return fields;
}

std::vector<std::string> TargetFields(const std::string& line) { return AllFields(line, 4); }

// Tubes that one biocenosis test takes on the plate; an unknown code counts as 8.
int BiocenosisTubes(int code) {
    switch (code) {
        case 0: return 4;
        case 1: return 8;
        case 2: return 16;
        case 3: return 24;
        default: return 8;
    }
}

// Four group numbers are packed into one integer, a byte per channel with channel 0 lowest: 0x0201
// gives 1 for channel 0 and 2 for channel 1. The channel must be 0 to 3, as a wider shift is
// undefined. Callers treat 0 as no group.
int GroupNumber(const TEST_INFO& test, int tube, int channel) {
    return static_cast<int>((static_cast<std::uint32_t>(test.Index_Biocenose[Index(tube)]) >> (8 * channel)) & 0xFFu);
}

// The genotype package's names of a line: the part of each field before its last blank;
// "ВК" takes "_" and the line number.
std::vector<std::string> GenotypeNames(const std::string& line, int lineNumber) {
    std::vector<std::string> names;
    for (const std::string& field : AllFields(line)) {
        const std::size_t blank = field.rfind(' ');
        std::string name = blank == std::string::npos ? field : field.substr(0, blank);
        // This name can stand on several lines of one test, and the suffix keeps them apart when
        // BuildTests drops duplicate names. The line number starts at 0, so the first line gives
        // "ВК_0".
        if (name == "ВК") name += "_" + std::to_string(lineNumber);
        names.push_back(std::move(name));
    }
    return names;
}

// Points into the test itself, so the result lives no longer than the test. Null means the kind
// has no target list here; biocenosis and CpAllMy tests are in that group and have their own
// branches in the callers.
const std::string* PackageTargets(const TEST_INFO& test, int kind) {
    switch (kind) {
        case TestKind::Hla:
        case TestKind::HlaDq: return &test.Hla.Tube_Names;
        case TestKind::QualityPackage: return &test.Quality.Tube_Names;
        case TestKind::Hpv: return &test.Hpv.Tube_Names;
        case TestKind::Immunity: return &test.Immunity.Tube_Names;
        default: return nullptr;
    }
}

// Gives 0 for a kind without a package, biocenosis included, which is why BuildSamples treats
// method 10 apart.
int PackageTubeCount(const TEST_INFO& test, int kind) {
    switch (kind) {
        case TestKind::Hla:
        case TestKind::HlaDq: return test.Hla.Count_tubes;
        case TestKind::QualityPackage: return test.Quality.Count_tubes;
        case TestKind::Hpv: return test.Hpv.Count_tubes;
        case TestKind::Immunity: return test.Immunity.Count_tubes;
        case TestKind::CpAllMy: return test.CpAllMy.Count_tubes;
        default: return 0;
    }
}

// Reads the test index from a key of ReportTests, so "12\1" gives 12; text without a leading
// number gives -1.
int LeadingInt(const std::string& text) {
    int value = -1;
    return ScanLeadingInt(text, value) ? value : -1;
}

// The search goes on behind the inserted text, so a replacement that contains the pattern is not
// replaced again. The pattern must not be empty, because it would match at each position and the
// loop would not end.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size())) text.replace(p, from.size(), to);
}

}  // namespace

// Turns the analysis kind code into the method number on which the rest of the class branches.
// Three codes share method 6, and an unknown code falls back to method 0, the same as code 16.
int ReportMethodOfKind(int code) {
    switch (code) {
        case 0: return 2;
        case 1: return 1;
        case 16: return 0;
        case 64: return 3;
        case 512: return 5;
        case 768: return 7;
        case 784: return 17;
        case 1024: return 8;
        case 1040: return 13;
        case 1280: return 9;
        case 4096: return 4;
        case 8192: return 10;
        case 0x3000: return 11;
        case 0x4000: return 12;
        case 0x6000: return 18;
        case 0x10000:
        case 0x20000:
        case 0x30000: return 6;
        default: return 0;
    }
}

// Methods in which one test spreads over several named targets. Their test rows are counted from
// SubTests, and their sample rows are joined from per-tube cells instead of one cell per test.
bool IsSubTestMethod(int method) {
    return method == 6 || method == 8 || method == 10 || method == 11 || method == 12 || method == 13 || method == 18;
}

// Both callbacks capture this, so the object has to stay at its address while the report can still
// fire them. Source.Frame is dereferenced at once and must not be null.
GeneralReport::GeneralReport(GeneralReportSource source) : Source(std::move(source)) {
    BuildGeneralReportTemplate(frxReport);
    frxReport.Events.GetValue = [this](const std::string& name, std::string& value) { return frxReportGetValue(name, value); };
    frxReport.Events.BeforePrint = [this](report::Component& object) { frxReportBeforePrint(object); };
    const AnalysisFrameData& f = *Source.Frame;
    const PlateGeometry& plate = Source.Plate;
    // 1.
    ConcUnitIndex = 0;
    MeltMode = (Source.CpAllGroupVisible && Source.CpAllMelting) || (Source.HlaDqGroupVisible && Source.HlaMeltingButton);
    SetRows(kTubeRows, plate.TubeCount);
    // 2.
    const auto& file = Source.LanguageFile;
    ReportTexts.Load(file, true);
    // Comes after Load, so that loading the language file cannot replace the text the source
    // supplies.
    ReportTexts.Set("Invalid_str", Source.InvalidText);
    // These texts have to be in place before BuildProgramLines and the plate picture further down,
    // which copy them into their results.
    mclText_ = GeneralReportOwnText("mcl_str", file);
    storageText_ = GeneralReportOwnText("storage_str", file);
    pauseText_ = GeneralReportOwnText("pause_str", file);
    KPlusText = GeneralReportOwnText("K_plus_str", file);
    KMinusText = GeneralReportOwnText("K_minus_str", file);
    SaveDialogTitle = GeneralReportOwnText("TitulSave_str", file);
    // 3.
    ReportMethod = ReportMethodOfKind(Source.AnalysisKindCode);
    MainTableText.clear();
    StatTableText.clear();
    // 4.
    Enabled.StandardCurve = ReportMethod == 1 || ReportMethod == 4 || (ReportMethod == 6 && Source.BoxAllChannelItem == 3);
    Enabled.AddStandards = ReportMethod == 1;
    // 5.
    if (ReportMethod == 6) {
        // A channel gets a curve row as soon as one tube of the run or of the additional run has a
        // standard concentration above 0. With standards in channels 0 and 2 the list holds "0"
        // and "2", and the data set gets two rows.
        for (int c = 0; c < kChannelCount; ++c) {
            bool standards = false;
            for (int t = 0; t < plate.TubeCount && t < kMaxTubes && !standards; ++t) {
                const std::size_t cell = Index(c * kMaxTubes + t);
                standards = f.TubeConc[cell] > 0.0f || f.AddRunTubeConc[cell] > 0.0f;
            }
            if (standards) StCurveChannels.push_back(std::to_string(c));
        }
        SetRows(kStCurveRows, static_cast<int>(StCurveChannels.size()));
    } else {
        SetRows(kStCurveRows, 1);
    }
    // 6.
    const int groups = f.Replicates.ReplicateGroupCount;
    // Statistics need replicate groups and a method without sub-tests; otherwise the section is
    // switched off and its row count is left unset.
    if (groups != 0 && !IsSubTestMethod(ReportMethod)) SetRows(kStatisticRows, groups);
    else Enabled.Statistic = false;
    // 7.
    AllChannelMode = ReportMethod == 6 ? Source.BoxAllChannelItem : 1;
    if (ReportMethod == 6 && !MeltMode) Enabled.Samples = false;
    // 8., 9.
    BuildTests();
    // BuildTests must have run by now. Sub-test methods get one row per target name, so tests with
    // 3 and 5 names give 8 rows; other methods get one row per key, which makes two for the split
    // CHEK2 test.
    int testRows = 0;
    if (IsSubTestMethod(ReportMethod))
        for (const ListSubTest& s : SubTests) testRows += s.Count;
    else
        testRows = static_cast<int>(ReportTests.size());
    SetRows(kTestRows, testRows);
    BuildSamples();
    // 11.
    ReportThresholds = Source.CpCtMethodItem == 3 ? Source.ThresholdCp : Source.ThresholdCt;
    // 12.
    Chart_ = MakeChannelChart(plate);
    Chart_FamHex = MakeAllChannelsChart(plate);
    Chart_SC = MakeStandardCurveChart(GeneralReportOwnText("TitulSC_str", file), GeneralReportOwnText("TitulStandart_str", file),
                                      GeneralReportOwnText("TitulSample_str", file));
    // Method 4 takes its own curve and leaves the axis titles as they are, while method 1 has them
    // overwritten after the copy. For other methods the chart stays without a curve until
    // DrawStandardCurve fills it.
    if (ReportMethod == 1 || ReportMethod == 4) {
        CopyStandardCurve(Chart_SC, ReportMethod == 1 ? Source.StandardCurve : Source.GmiCurve);
        if (ReportMethod == 1) {
            Chart_SC.BottomTitle = "Log10";
            Chart_SC.LeftTitle = "Ct";
        }
    }
    // 13.
    BuildProgramLines();
    // The first entry is the heading with program name and volume, so it is not counted as a row.
    // Without a program the list is empty, and the lower bound turns -1 into 0.
    SetRows(kProgramRows, std::max(static_cast<int>(List_Program.size()) - 1, 0));
    // 14.
    PlatePictureInput plateInput;
    plateInput.Plate = plate;
    plateInput.Frame = Source.Frame;
    plateInput.TubeColors = Source.TubeColors;
    plateInput.KPlus = KPlusText;
    plateInput.KMinus = KMinusText;
    PlatePicture = DrawPlatePicture(plateInput);
    // 15.
    BuildAddStandards();
    SetRows(kAddStRows, static_cast<int>(AddStandards.size()));
    RtfExport = false;
    Marks = MakeProgramMarks();
}

void GeneralReport::LoadActivationTexts() {
    ReportTexts.Load(Source.LanguageFile, false);
    // With language 0 the caption keeps the value it already has.
    if (Source.IdLang != 0) caption_ = GetMessageText(std::string_view(kGeneralReportFormName), "Form_Caption", Source.LanguageFile);
}

std::string GeneralReport::TestName(int index) const {
    const TEST_INFO* test = Test(index);
    return test ? test->Name_Test : std::string();
}

// An index that names no test gives -1, so callers can compare the result without checking the
// index first.
int GeneralReport::Kind(int test) const {
    const TEST_INFO* t = Test(test);
    return t ? t->Type_Analysis : -1;
}

// Names supplied by the source take precedence over the built-in ones, and a channel out of range
// gets the first built-in name. The result is a reference into the source or the static table, not
// a copy.
const std::string& GeneralReport::Dye(int channel) const {
    static const std::array<std::string, kChannelCount> own{"Fam", "Hex", "Rox", "Cy5", "Cy5.5"};
    if (channel < 0 || channel >= kChannelCount) return own[0];
    if (Source.Dyes) return (*Source.Dyes)[Index(channel)][0];
    return own[Index(channel)];
}

// Fills ReportTests with one key per test, and SubTests and SubTestKeys with the target names of
// tests whose kind fits the report method. The keys carry the test index in front, which
// LeadingInt reads back.
void GeneralReport::BuildTests() {
    for (int item : Source.TestTypes.Items) {
        // A separator, the all-tests entry or an index the table does not hold names no test.
        const TEST_INFO* test = Test(item);
        if (item < 0 || !test) continue;
        const int kind = test->Type_Analysis;
        // This test covers two loci and gets a column for each: item 12 gives the keys "12\0" and
        // "12\1", with the backslash as a plain character. BuildSamples and SamplesTableText look
        // for the "\1" part to tell them apart.
        if (ReportMethod == 7 && test->Name_Test == "CHEK2:1100delC/IVS2+1G>A") {
            ReportTests.push_back(std::to_string(item) + "\\0");
            ReportTests.push_back(std::to_string(item) + "\\1");
        } else {
            ReportTests.push_back(std::to_string(item));
        }
        std::vector<std::string> names;
        const int m = ReportMethod;
        // Method and test kind must agree. A test of another kind keeps its key in ReportTests but
        // gets no sub-tests.
        const bool package = (m == 8 && kind == TestKind::Hla) || (m == 13 && kind == TestKind::HlaDq) ||
                             (m == 11 && kind == TestKind::QualityPackage) || (m == 12 && kind == TestKind::Hpv) ||
                             (m == 18 && kind == TestKind::Immunity);
        if (package) {
            for (const std::string& line : SplitLines(*PackageTargets(*test, kind)))
                for (std::string& field : TargetFields(line)) names.push_back(std::move(field));
        } else if (m == 10 && kind == TestKind::Biocenose) {
            const int tubes = BiocenosisTubes(test->Num_Biocenose);
            for (int tube = 0; tube < tubes; ++tube)
                for (int c = 0; c < 4; ++c)
                    if (const int group = GroupNumber(*test, tube, c); group > 0) names.push_back(GetLine(test->Names_Biocenose, group - 1));
        } else if (m == 6 && kind == TestKind::CpAllMy) {
            // Fields that differ only after their last blank name the same target: "rs1 A;rs1 G"
            // gives a single "rs1". Names are compared across the lines of one test, not between
            // tests.
            const std::vector<std::string> lines = SplitLines(test->CpAllMy.Tube_Names);
            for (int l = 0; l < static_cast<int>(lines.size()); ++l)
                for (std::string& name : GenotypeNames(lines[Index(l)], l))
                    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
        } else {
            continue;
        }
        ListSubTest sub{item, 0, test->Name_Test, {}};
        // The key uses the count before it is raised, so item 7 with two names gives "7\0" and
        // "7\1" and ends with a count of 2. Keys, lines in Names and Count must grow together, as
        // the test row count is the sum of the counts.
        for (const std::string& name : names) {
            sub.Names += name + "\r\n";
            SubTestKeys.push_back(std::to_string(item) + "\\" + std::to_string(sub.Count));
            ++sub.Count;
        }
        SubTests.push_back(std::move(sub));
    }
}

// Builds one tab-separated line per distinct sample: its name, then the results for each entry of
// ReportTests in order. SamplesTableText puts its header over these lines, so the order of tests
// must stay the same in both.
void GeneralReport::BuildSamples() {
    const AnalysisFrameData& f = *Source.Frame;
    const int tubes = std::min(Source.Plate.TubeCount, kMaxTubes);
    for (int t = 0; t < tubes; ++t) {
        const std::string name = Source.ProtocolSampleName ? TrimText(Source.ProtocolSampleName(t)) : std::string();
        // Samples are listed in the order of their first tube, and blank names are left out.
        // Without the name callback there are no samples and so no rows.
        if (!name.empty() && std::find(SampleNames.begin(), SampleNames.end(), name) == SampleNames.end()) SampleNames.push_back(name);
    }
    const int m = ReportMethod;
    const TestChannels channels = Source.Channels;
    for (const std::string& sample : SampleNames) {
        std::string row = sample;
        for (const std::string& entry : ReportTests) {
            const int t = LeadingInt(entry);
            const TEST_INFO* test = Test(t);
            if (!test) continue;
            const int kind = test->Type_Analysis;
            // Stays in place when the sample has no tube with this test.
            std::string single = "\t...";
            // The per-tube cells: room for every line the test or its records name, so no line
            // of a test with more tubes than a plate row count is lost or written past.
            int tubeCount = 96;
            if (IsSubTestMethod(m) && m != 10) tubeCount = std::max(tubeCount, PackageTubeCount(*test, m == 6 ? TestKind::CpAllMy : kind));
            std::vector<std::string> cells(Index(tubeCount));
            // Reserves a blank column per target, so a tube without a result still fills its
            // place: three targets give "\t \t \t ". A line outside the cells is ignored.
            auto placeholders = [&](int line, std::size_t fields) {
                if (line < 0 || Index(line) >= cells.size()) return;
                for (std::size_t k = 0; k < fields; ++k) cells[Index(line)] += "\t ";
            };
            if (const std::string* list = PackageTargets(*test, kind)) {
                const std::vector<std::string> lines = SplitLines(*list);
                const int count = PackageTubeCount(*test, kind);
                for (int l = 0; l < count && Index(l) < lines.size(); ++l) placeholders(l, TargetFields(lines[Index(l)]).size());
            } else if (kind == TestKind::Biocenose) {
                const int bioTubes = BiocenosisTubes(test->Num_Biocenose);
                for (int l = 0; l < bioTubes; ++l) {
                    std::size_t present = 0;
                    for (int c = 0; c < 4; ++c) present += GroupNumber(*test, l, c) > 0 ? 1 : 0;
                    placeholders(l, present);
                }
            } else if (kind == TestKind::CpAllMy) {
                const std::vector<std::string> lines = SplitLines(test->CpAllMy.Tube_Names);
                for (int l = 0; l < test->CpAllMy.Count_tubes && Index(l) < lines.size(); ++l) {
                    std::vector<std::string> distinct;
                    for (const std::string& field : AllFields(lines[Index(l)]))
                        if (std::find(distinct.begin(), distinct.end(), field) == distinct.end()) distinct.push_back(field);
                    placeholders(l, std::min<std::size_t>(distinct.size(), 4));
                }
            }
            for (int tube = 0; tube < tubes; ++tube) {
                if (f.TubeName[Index(tube)] != sample || f.TubeTest[Index(tube)] != t) continue;
                const double ctTarget = f.CtValue[Index(f.Cell(channels.Target, tube))];
                const double ctControl = f.CtValue[Index(f.Cell(channels.Control, tube))];
                const int mask = f.TubeChannelMask[Index(tube)];
                // The result list may be shorter than the plate; a tube beyond its end has no
                // record and leaves the placeholders standing.
                const ReportTubeResult* record = Index(tube) < Source.TubeResults.size() ? &Source.TubeResults[Index(tube)] : nullptr;
                // Replaces the whole cell, placeholders included. Line breaks become tabs when the
                // row is joined, so "+\r\n-" is stored with a break in front and ends up as two
                // columns, "\t+\t-".
                auto putRecord = [&](const std::string& text) {
                    if (!record || record->CellIndex < 0 || Index(record->CellIndex) >= cells.size()) return;
                    cells[Index(record->CellIndex)] = "\r\n" + text;
                };
                if (m == 0 || m == 1) {
                    std::string text = ValueToText4(f.ConcValue[Index(f.Cell(channels.Target, tube))]);
                    if (text == "-1") text.clear();
                    single = "\t" + text;
                } else if (m == 2) {
                    // The order matters: a target Ct above 0 is positive whatever the control
                    // shows. Without it, a missing control Ct makes the result invalid if the mask
                    // has a bit of 0x22; with a control Ct of 28 the result is "-".
                    if (ctTarget > 0) single = "\t+";
                    else if (ctControl <= 0 && (mask & 0x22)) single = "\t" + Source.InvalidText;
                    else single = "\t-";
                } else if (m == 7 || m == 9 || m == 17) {
                    const std::string& g = f.McGenotype[Index(tube)];
                    const std::string& a1 = test->Names_Mutation[0];
                    const std::string& a2 = test->Names_Mutation[1];
                    const bool chek2 = test->Name_Test == "CHEK2:1100delC/IVS2+1G>A" && kind == 768;
                    const bool second = entry.find("\\1") != std::string::npos;
                    // One genotype sign is read once per locus: "+-" prints "Ins Ins" in the first
                    // column and "G A" in the second, while "-" prints "Ins Del" and "G G". Other
                    // values, such as "?", drop through to the general branches.
                    if (chek2 && (g == "+" || g == "-" || g == "+-")) {
                        if (!second) single = g == "-" ? "\tIns Del" : "\tIns Ins";
                        else single = g == "+-" ? "\tG A" : "\tG G";
                    } else if (g == "+") single = "\t" + a1 + " " + a1;
                    else if (g == "-") single = "\t" + a2 + " " + a2;
                    else if (g == "+-") single = "\t" + a1 + " " + a2;
                    else if (g == "?") single = "\t?";
                    else if (g == Source.InvalidText) single = "\t" + Source.InvalidText;
                    else single = g;
                } else if (m == 8 || m == 10 || m == 11 || m == 12 || m == 13 || m == 18) {
                    if (record) putRecord(record->ResultText);
                } else if (m == 6) {
                    if (record) {
                        std::string codes = record->GenotypeCodes;
                        // A closing tab would otherwise yield one more, empty code and with it a
                        // surplus "?" column.
                        if (!codes.empty() && codes.back() == '\t') codes.pop_back();
                        std::string text;
                        std::size_t start = 0;
                        bool firstCode = true;
                        // The condition only guards against an empty list, since codes does not
                        // change inside; the loop ends at the last field, where no tab follows. An
                        // empty list still stores one empty column.
                        while (!codes.empty()) {
                            const std::size_t tab = codes.find('\t', start);
                            const std::string code = codes.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
                            int value = -1;
                            const bool read = ScanLeadingInt(code, value);
                            // Remains for a code that is not a number or not listed below:
                            // "0\t2\t9" gives NN, Nm and "?" on three lines.
                            std::string g = "?";
                            if (read) {
                                if (value == 0) g = "NN";
                                else if (value == 1) g = "mm";
                                else if (value == 2) g = "Nm";
                                else if (value == 3 || value == 5 || value == 6) g = record->GenotypeLabel;
                                else if (value == 4) g = "-";
                            }
                            text += (firstCode ? "" : "\r\n") + g;
                            firstCode = false;
                            if (tab == std::string::npos) break;
                            start = tab + 1;
                        }
                        putRecord(text);
                    }
                }
                // Without sub-tests the first matching tube decides the cell. With sub-tests the
                // search goes on, because the tubes of a sample fill different cells.
                if (!IsSubTestMethod(m)) break;
            }
            if (IsSubTestMethod(m)) {
                // Method 10 has no package tube count, so the full 96 cells are joined; unused
                // cells are empty strings and add no columns.
                const int n = m == 10 ? 96 : std::min(PackageTubeCount(*test, m == 6 ? TestKind::CpAllMy : kind), static_cast<int>(cells.size()));
                for (int k = 0; k < n; ++k) row += cells[Index(k)];
                ReplaceAll(row, "\r\n", "\t");
            } else {
                row += single;
            }
        }
        SampleRows.push_back(std::move(row));
    }
}

// Writes a heading and then one line per temperature level. Without a program the list stays
// empty.
void GeneralReport::BuildProgramLines() {
    const InfoProgram* program = Source.Program;
    if (!program) return;
    List_Program.push_back(program->Name + "  (" + std::to_string(program->Volume) + mclText_ + ")");
    const NumberSeparators separators = CurrentNumberSeparators();
    // Reads 0 past the end, so lists shorter than the block or level count do no harm.
    auto item = [](const std::vector<int>& list, int i) { return i >= 0 && Index(i) < list.size() ? list[Index(i)] : 0; };
    // Runs on through the blocks without restarting, because temperatures and times lie in flat
    // lists: after a block of 3 levels the next one starts at level 3.
    int level = 0;
    for (int b = 0; b < program->BlockCount; ++b) {
        const int levels = item(program->BlockLevels, b);
        const int type = item(program->BlockKinds, b);
        for (int j = 0; j < levels; ++j, ++level) {
            // Temperatures are stored in hundredths of a degree, so 9450 prints as 94.5.
            const std::string text = FixedText(item(program->LevelTemps, level) / 100.0, 4, 1, separators) + " °C" + "  -  ";
            // In cycle and melting blocks the number stands at the first level and later levels
            // are indented by six blanks instead. Hold and pause lines carry a text in place of a
            // time, and another kind shows the temperature alone.
            const std::string number = std::to_string(b + 1) + ".   ";
            if (type == kBlockCycle || type == kBlockMelting)
                List_Program.push_back((j == 0 ? number : std::string(6, ' ')) + text + SecondsToTimeText(item(program->LevelTimes, level)));
            else if (type == kBlockHold)
                List_Program.push_back(number + text + storageText_);
            else if (type == kBlockPause)
                List_Program.push_back(number + text + pauseText_);
            else
                List_Program.push_back(text);
        }
    }
}

void GeneralReport::BuildAddStandards() {
    const int limit = Source.Plate.TubeCount;
    for (const auto& row : Source.GridAdditional) {
        // The first row with a blank first column ends the list, so entries below a gap are not
        // taken. The plate's tube count is the upper limit.
        if (static_cast<int>(AddStandards.size()) >= limit || TrimText(row[0]).empty()) break;
        AddStandards.push_back({static_cast<int>(AddStandards.size()) + 1, TrimText(row[1]), TrimText(row[2]), TrimText(row[3])});
    }
}

// The count is remembered even when the template lacks the data set, since ResetTemplate restores
// the counts from this map. A count set directly on the data set would be lost at the next
// Prepare.
void GeneralReport::SetRows(const char* dataSet, int rows) {
    rowCounts_[dataSet] = rows;
    if (report::UserDataSet* set = frxReport.FindDataSet(dataSet)) set->RangeEndCount = rows;
}

void GeneralReport::ShowSamplesPages(bool visible) {
    samplesPages_ = visible;
    for (const char* name : {"Page3", "Page4"})
        if (report::Page* page = frxReport.FindPage(name)) page->Visible = visible;
}

// Row counts and page visibility belong to the template objects that Clear removes, so they are
// applied again after the rebuild, when the lookups can find the new ones.
void GeneralReport::ResetTemplate() {
    frxReport.Clear();
    curveStatisticsHomes_.clear();
    BuildGeneralReportTemplate(frxReport);
    for (const auto& [name, rows] : rowCounts_)
        if (report::UserDataSet* set = frxReport.FindDataSet(name)) set->RangeEndCount = rows;
    ShowSamplesPages(samplesPages_);
}

report::PreparedReport GeneralReport::Prepare(const report::TextMeasurer* measure, const std::string& dateText) {
    // Every preparation starts from the template as it was built: what the layout rules set for
    // one view (fills of the black-and-white variant, hidden columns) does not carry over.
    ResetTemplate();
    report::PrepareOptions options;
    options.Measurer = measure;
    options.DateText = dateText;
    return report::PrepareReport(frxReport, options);
}

// The checks are independent and a later match overrides an earlier one, so the band can win over
// the picture name. With no match the result is false and ClickedObject keeps its former value.
bool GeneralReport::ClickObject(const report::PreparedObject& o) {
    bool held = false;
    auto take = [&](const char* key) {
        ClickedObject = key;
        held = true;
    };
    if (o.Name == "Picture_GridPump") take("Picture_GridPump");
    if (o.Name == "Picture_Chart") {
        // Tags 0 to 4 are channels that share one chart object, which holds the channel drawn
        // last; it is drawn again here so that it shows the clicked one. Tag 5 has a chart of its
        // own.
        if (o.Tag >= 0 && o.Tag <= 4) {
            take("Chart_");
            DrawChannelChart(o.Tag);
        } else if (o.Tag == 5) {
            take("Chart_FamHex");
        }
    }
    if (o.Name == "Picture_SC") take("Picture_SC");
    if (o.BandName == "MasterData6" || o.BandName == "Header4") take("MainTable");
    if (o.BandName == "MasterData4" || o.BandName == "Header3") take("StatTable");
    if (o.SourceKind == report::ComponentKind::Memo && o.BandName == "NullBand") take("Report_SAMPLES");
    return held;
}

std::string GeneralReport::SamplesTableText() const {
    std::string header;
    // The kind of the last test decides the header for the whole table: target names for a CpAllMy
    // test, test names otherwise. Each title has a tab in front, which leaves the column of sample
    // names untitled.
    const int lastTest = ReportTests.empty() ? -1 : LeadingInt(ReportTests.back());
    if (Kind(lastTest) == TestKind::CpAllMy) {
        for (const ListSubTest& sub : SubTests)
            for (const std::string& name : SplitLines(sub.Names))
                if (!TrimText(name).empty()) header += "\t" + TrimText(name);
    } else {
        for (const std::string& entry : ReportTests) {
            std::string name = TestName(LeadingInt(entry));
            if (name == "CHEK2:1100delC/IVS2+1G>A" && entry.find('\\') != std::string::npos)
                name = entry.find("\\1") != std::string::npos ? "CHEK2:IVS2+1G>A" : "CHEK2:1100delC";
            header += "\t" + name;
        }
    }
    std::string text = header + "\r\n";
    for (const std::string& row : SampleRows) text += row + "\r\n";
    return text;
}

int GeneralReport::DataSetRow(const char* name) const {
    const report::UserDataSet* set = frxReport.FindDataSet(name);
    return set ? set->RecNo : 0;
}

// Translates the current report row into a tube. Normally they are equal; in column order the row
// is converted to a well, and in protocol order the callback supplies it, with a negative answer
// marking the row as not valid.
GeneralReport::RowContext GeneralReport::Row() const {
    RowContext row;
    const int r = DataSetRow(kTubeRows);
    int tube = r;
    if (Source.Modes.LocateColumn) {
        tube = WellByColumnOrder(r, Source.Plate);
    } else if (Source.Modes.LocateProtocol) {
        tube = Source.ProtocolRowWell ? Source.ProtocolRowWell(r) : -1;
        row.Valid = tube >= 0;
    }
    // Keeps the index usable even for a row without a well, which then points at tube 0, so
    // callers have to check Valid before trusting the tube or its test.
    row.TubeRow = std::clamp(tube, 0, kMaxTubes - 1);
    row.GridRow = r + 1;
    row.Test = Source.Frame->TubeTest[Index(row.TubeRow)];
    const TEST_INFO* test = Test(row.Test);
    row.TwoLocus = (ReportMethod == 7 || ReportMethod == 9) && test && test->Name_Test == "CHEK2:1100delC/IVS2+1G>A" &&
                   test->Type_Analysis == 768;
    return row;
}

// Gives empty text without a grid or outside its bounds, so callers need no range check.
std::string GeneralReport::Cell(int column, int row, bool tabsAsLines) const {
    const ResultGrid* grid = Source.GridResult;
    if (!grid || column < 0 || row < 0 || column >= grid->ColCount() || row >= grid->RowCount()) return {};
    std::string text = grid->Cell(column, row);
    if (tabsAsLines) ReplaceAll(text, "\t", "\r\n");
    return text;
}

// Built anew for each drawing, so the current view and melting settings apply. It points at Source
// and must not outlive this object.
CurveChartInput GeneralReport::ChartInput() const {
    CurveChartInput in;
    in.Source = &Source;
    in.Method = ReportMethod;
    in.MeltMode = MeltMode;
    in.BlackWhite = View.BlackWhite;
    in.Thresholds = ReportThresholds;
    in.TemperatureText = ReportTexts["Temperature_str"];
    in.CycleText = ReportTexts["NumberCycle_str"];
    return in;
}

// The namespace prefix is needed, because the plain name would find this member instead of the
// free function.
void GeneralReport::DrawChannelChart(int channel) { lumora::DrawChannelChart(Chart_, ChartInput(), channel); }

void GeneralReport::DrawAllChannelsChart() { lumora::DrawAllChannelsChart(Chart_FamHex, ChartInput()); }

void GeneralReport::DrawStandardCurve(report::Picture& picture, int channel) {
    if (!Source.StandardCurveOfChannel) return;
    // One chart serves the curves of the different channels, so it holds the last one drawn. The
    // titles follow the copy so that they hold whatever the copied curve brings.
    CopyStandardCurve(Chart_SC, Source.StandardCurveOfChannel(channel));
    Chart_SC.BottomTitle = "Log10";
    Chart_SC.LeftTitle = "Ct";
    picture.SetDrawing(DrawChartPicture(Chart_SC, std::floor(picture.Width), std::floor(picture.Height)));
}

bool GeneralReport::LocateCycleLevel(int line, int& cycles, bool& even, int& position) const {
    // Without a program the result is false and the three output arguments stay untouched.
    if (!Source.Program) return false;
    return lumora::LocateCycleLevel(*Source.Program, line, cycles, even, position);
}

}  // namespace lumora
