// Tube, sample, report-data and concentration sections.
#include "platform/xml.h"
#include "shell/sample_info_xml.h"
#include <algorithm>
#include "interpretation/name_lookup.h"
#include "resultfile/family_lines.h"
#include "shell/main_state.h"
#include "shell/text_lines.h"
#include "shell/well_names.h"
#include "testdefs/test_kinds.h"

namespace lumora::sections {

namespace {

// Reads and writes the per-tube table, the sample information, the report texts and the
// concentrations of a run. The tables are flat arrays indexed by tube, with concentrations at
// channel * kResultMaxTubes + tube. ReadTubes depends on the tests having been read, as it checks
// each tube's test number against them. ReadMultiChannel depends on ReadTubes in turn, because
// only tubes marked with use 1 have a concentration line. The free-text sections share one
// collector, which stops at the next heading without consuming it.
constexpr std::size_t kLastCollectedLine = 20000;


void RemoveFields(std::string_view& rest, int count) {
    for (int k = 0; k < count; ++k) RemoveWord(rest, kNoLimit);
}

// Lines collected until a line that ends the section; `endsAt` tells which.
template <class Ends>
std::size_t Collect(ReadContext& ctx, std::size_t heading, std::string& text, Ends&& endsAt) {
    // Holds views into the lines of the context, trimmed and without the blank ones; the text is
    // copied only when they are joined.
    std::vector<std::string_view> lines;
    std::size_t j = heading + 1;
    for (;; ++j) {
        // A heading must follow these sections: reaching the end of the file first stops the load,
        // unlike in the test sections.
        if (j >= ctx.Size()) ctx.Fail(ctx.Size() - 1, "the file ends inside the section begun at line " + std::to_string(heading + 1));
        const std::string_view line = TrimView(ctx.Line(j));
        if (line.empty()) continue;
        // A line index above the limit also ends the section, even if the line is no heading. The
        // ending line is not stored, and its index is returned.
        if (endsAt(line) || j > kLastCollectedLine) break;
        lines.push_back(line);
    }
    std::string joined;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (k) joined += "\r\n";
        joined += lines[k];
    }
    // An empty section leaves the target text as it was.
    if (!joined.empty()) text = ReadContext::Text(joined);
    return j;
}

}  // namespace

std::size_t ReadTubes(ReadContext& ctx, std::size_t i) {
    ResultTubes& tubes = ctx.Content().Tubes;
    // Everything is reset first, so fields missing from the file do not keep values of a run read
    // earlier.
    tubes = ResultTubes{};
    {
        // Kept only to be written again; the analysis type of the run comes from its tests.
        std::uint32_t kind = 0;
        std::string_view code = WordAt(ctx.Line(i), 3);
        if (ScanHex32(code, kind)) tubes.TestKind = static_cast<int>(kind);
    }
    const int n = ctx.Tubes();
    const bool old = ctx.OldPositions32();
    const bool templ = ctx.Template();
    // Tube lines of a template count its own tests, so the range check needs that list and not the
    // program's table.
    const int testCount = templ ? static_cast<int>(ctx.Content().TemplateTests.size()) : ctx.out.CountTest;
    int generated = 0;
    std::vector<int> absentTestTubes;
    std::size_t j = i;
    for (int tube = 0; tube < n; ++tube) {
        ++j;
        if (j >= ctx.Size()) ctx.Fail(ctx.Size() - 1, "the file ends after " + std::to_string(tube) + " of its " +
                                                           std::to_string(n) + " tube lines");
        const std::string_view line = ctx.Line(j);
        std::string_view rest = line;
        int index = 0, kind = 0, number = 0, test = -1;
        std::uint32_t roles = 0, copy = 0, colour = 0;
        bool colourRead = false;
        std::string_view token;
        std::size_t t = static_cast<std::size_t>(tube);
        if (old) {
            // The old layout has no channel mask, so each tube gets the same fixed one. It does
            // carry two concentrations, the one for the second channel first.
            roles = 0x21;
            int ignoredInt = 0;
            double c1 = 0.0, c0 = 0.0;
            std::string_view ignored;
            if (ScanInt(rest, index) && ScanInt(rest, kind) && ScanInt(rest, ignoredInt) && ScanInt(rest, number) &&
                ScanDouble(rest, c1) && ScanDouble(rest, c0) && ScanWord(rest, ignored) && ScanWord(rest, token) &&
                ScanHex32(rest, copy)) {
                colourRead = ScanHex32(rest, colour);
                if (colourRead) ScanInt(rest, test);
            }
            tubes.Concentration[static_cast<std::size_t>(kResultMaxTubes) + t] = ToFloatClamped(c1);
            tubes.Concentration[t] = ToFloatClamped(c0);
        } else {
            if (ScanInt(rest, index) && ScanInt(rest, kind) && ScanHex32(rest, roles) && ScanInt(rest, number) &&
                ScanHex32(rest, copy)) {
                // Whether the colour was present is remembered separately, since 0 could also be a
                // colour that was read.
                colourRead = ScanHex32(rest, colour);
                if (colourRead && ScanInt(rest, test)) ScanWord(rest, token);
            }
            rest = line;
            if (kind == 1) {
                RemoveFields(rest, 8);
                // A tube of kind 1 has its concentration behind eight fields; 1.0 applies when it
                // is missing or unreadable.
                tubes.Concentration[t] = 1.0f;
                std::string_view probe = rest;
                double conc = 0.0;
                if (ScanDouble(probe, conc)) tubes.Concentration[t] = ToFloatClamped(conc);
            }
        }
        // The value -1 means no test and is accepted; anything lower stops the load. Unused tubes
        // are not checked, as their test is set to -1 below.
        if (kind != 0 && test < -1)
            ctx.Fail(j, "tube " + std::to_string(tube + 1) + " refers to test " + std::to_string(test));
        if (kind != 0 && test >= testCount) {
            // An archived run must still open: the tube is read under the file's first test (none
            // when the file holds no test), and the user is told which tubes.
            test = testCount > 0 ? 0 : -1;
            absentTestTubes.push_back(tube);
        }
        if (old) rest = line;
        RemoveFields(rest, 8);
        std::uint32_t code = 0;
        ScanHex32(rest, code);
        tubes.Code[t] = static_cast<int>(code);

        tubes.Used[t] = kind;
        tubes.ChannelMask[t] = static_cast<int>(roles);
        tubes.Number[t] = number;
        tubes.Copy[t] = static_cast<int>(copy);
        if (kind == 0) test = -1;
        tubes.Test[t] = test;
        if (test >= 0 && !templ && code != 0) {
            const std::string* names = PackageTubeNames(ctx.out.Tests[test]);
            if (names && !names->empty()) {
                // The code counts from 1, so code 3 takes the third line of names. Its parts,
                // separated by ";", become lines, one for each channel.
                const std::string roleNames = ReplaceAll(GetLine(*names, static_cast<int>(code) - 1), ";", "\r\n");
                for (int c = 0; c < kResultChannels; ++c) {
                    // A channel whose target is listed as an internal control has its role set to
                    // 2, replacing the role from the file.
                    if (IsNameInList(ctx.options.Texts.TargetNameList, TrimText(GetLine(roleNames, c)), kInternalControlNames))
                        tubes.ChannelMask[t] = SetChannelNibble(tubes.ChannelMask[t], c, 2);
                }
            }
        }
        tubes.Name[t] = token.empty() ? std::string() : ReadContext::Text(EscapeFieldText(false, token));
        tubes.Selected[t] = kind != 0 ? 1 : 0;
        if (tubes.Copy[t] == 0 && kind != 0) {
            // Used tubes without a copy value get a generated one, different for each: the first
            // gets 272 (0x110), the second 529 (0x211), the third 784 (0x310).
            tubes.Copy[t] = (generated + 1) * 256 + 16 + (generated % 2);
            ++generated;
        }
        tubes.ColorRead[t] = colourRead;
        if (colourRead) tubes.Color[t] = static_cast<int>(colour);
    }
    // If no tube is in use, all of them are selected, so the selection is not left empty.
    bool any = false;
    for (int tube = 0; tube < n; ++tube) any = any || tubes.Selected[static_cast<std::size_t>(tube)] != 0;
    if (!any)
        for (int tube = 0; tube < n; ++tube) tubes.Selected[static_cast<std::size_t>(tube)] = 1;

    if (!absentTestTubes.empty()) {
        // A temporary state serves only to obtain the plate layout of the device, which is needed
        // to turn tube numbers into well names. All affected wells go into one message.
        TMainFormState plate;
        SetPlateGeometry(plate, ctx.out.DeviceType);
        const PlateGeometry geometry{plate.TubeCount, plate.PlateRows, plate.PlateColumns};
        std::string wells;
        for (const int tube : absentTestTubes) wells += (wells.empty() ? "" : ", ") + WellName(tube, geometry);
        ctx.Message({ResultLoadMessage::Kind::TubeTestAbsent, wells, {}, static_cast<int>(i) + 1});
    }

    // Replaces the template's test numbers by those of the program's table. Both name and kind
    // must match, and the first match is taken.
    if (templ && ctx.options.ProgramTests) {
        const auto& list = ctx.Content().TemplateTests;
        for (int tube = 0; tube < n; ++tube) {
            int& test = tubes.Test[static_cast<std::size_t>(tube)];
            if (test < 0) continue;
            const std::string name = ReplaceAll(list[static_cast<std::size_t>(test)].Name, "~", " ");
            const int kind = list[static_cast<std::size_t>(test)].Kind;
            int found = -1;
            for (int k = 0; k < ctx.options.ProgramTestCount && found < 0; ++k) {
                const TEST_INFO& p = (*ctx.options.ProgramTests)[k];
                if (p.Name_Test == name && p.Type_Analysis == kind) found = k;
            }
            if (found < 0) {
                ctx.Message({ResultLoadMessage::Kind::TemplateTestAbsent, name, {}, 0});
                ctx.out.TemplateTestsFound = false;
                // The search ends at the first test not found, so later tubes still hold the
                // template's numbers. TemplateTestsFound tells the caller that the assignment is
                // incomplete.
                break;
            }
            test = found;
        }
    }
    return j + 1;
}

std::size_t ReadSamples(ReadContext& ctx, std::size_t i) {
    // Here a "$" anywhere in a line ends the section, which is why WriteTubeSections replaces that
    // character in the sample text.
    const std::size_t next = Collect(ctx, i, ctx.Content().SampleInfoText,
                                     [](std::string_view line) { return line.find('$') != std::string_view::npos; });
    // The records are taken apart here, so that a damaged section stops the load before the
    // run loaded before is replaced.
    const std::string& text = ctx.Content().SampleInfoText;
    ctx.Content().SampleInfo.clear();
    if (!text.empty()) {
        // For a template the limit is the size of the program's table, because ReadTubes moves its
        // tubes over to those test numbers.
        const int tests = ctx.Template() ? ctx.options.ProgramTestCount : ctx.out.CountTest;
        try {
            ReadSampleInfoXml(text, ctx.Content().SampleInfo, tests);
        } catch (const platform::XmlError& error) {
            ctx.Fail(i, std::string("the sample information cannot be read: ") + error.what());
        }
    }
    return next;
}

std::size_t ReadReportData(ReadContext& ctx, std::size_t i) {
    // Only a "$" at the start ends this section, so report data may contain the character further
    // on. Looking at the first character is possible because Collect passes no empty lines.
    return Collect(ctx, i, ctx.Content().ReportData, [](std::string_view line) { return line[0] == '$'; });
}

std::size_t ReadReportHash(ReadContext& ctx, std::size_t i) {
    return Collect(ctx, i, ctx.Content().ReportHash,
                   [](std::string_view line) { return line.find('$') != std::string_view::npos; });
}

std::size_t ReadMultiChannel(ReadContext& ctx, std::size_t i) {
    ResultTubes& tubes = ctx.Content().Tubes;
    std::size_t j = i + 1;
    for (int tube = 0; tube < ctx.Tubes(); ++tube) {
        const std::size_t t = static_cast<std::size_t>(tube);
        // Cleared for all tubes, used or not. This also removes the values ReadTubes stored, so
        // this section replaces them.
        for (int c = 0; c < kResultChannels; ++c) tubes.Concentration[static_cast<std::size_t>(c * kResultMaxTubes) + t] = 0.0f;
        if (tubes.Used[t] != 1) continue;
        if (j >= ctx.Size()) ctx.Fail(ctx.Size() - 1, "the file ends inside the concentrations begun at line " + std::to_string(i + 1));
        const std::string_view line = ctx.Line(j);
        // The section may end early at this heading. The tubes not yet reached then keep the
        // concentrations from ReadTubes.
        if (line.find("$Device Wren:$") != std::string_view::npos) return j;
        std::string_view rest = line;
        int index = 0;
        // The number only has to be present; the line belongs to the next tube of use 1 in order,
        // whatever number it shows.
        if (ScanInt(rest, index)) {
            for (int c = 0; c < kResultChannels; ++c) {
                double v = 0.0;
                // A short line leaves the remaining channels at 0.
                if (!ScanDouble(rest, v)) break;
                tubes.Concentration[static_cast<std::size_t>(c * kResultMaxTubes) + t] = ToFloatClamped(v);
            }
        }
        ++j;
    }
    return j;
}

void WriteReportSections(ResultWriter& w, std::string_view data, std::string_view hash) {
    const auto section = [&w](const char* heading, std::string_view text) {
        w.Raw(heading);
        w.EndLine();
        for (const auto& line : SplitResultLines(text)) {
            // Blank lines are dropped and the others trimmed, just as Collect does on reading, so
            // the text comes back in the same form.
            if (TrimView(line).empty()) continue;
            w.Text(TrimView(line));
            w.EndLine();
        }
        w.EndLine();
        w.EndLine();
    };
    section("$Information about QZReportData:$ ", data);
    section("$Information about QZReportHash:$ ", hash);
}

void WriteTubeSections(ResultWriter& w, const ResultFileSource& s) {
    const ResultFileContent& c = *s.Content;
    const ResultTubes& tubes = c.Tubes;
    const int n = TubeCountOfDevice(s.DeviceType);
    const bool saving = s.Kind == ResultWriterKind::Saving;
    w.Raw("$Information about tubes:$ ");
    w.Raw(FormatHexUpper(static_cast<std::uint32_t>(tubes.TestKind), 2));
    w.EndLine();
    for (int tube = 0; tube < n; ++tube) {
        const std::size_t t = static_cast<std::size_t>(tube);
        w.Raw("\t");
        w.Int(tube);
        w.Raw(" \t");
        w.Int(tubes.Used[t]);
        w.Raw(" ");
        w.Hex(static_cast<std::uint32_t>(tubes.ChannelMask[t]));
        w.Raw(" ");
        w.Int(tubes.Number[t]);
        w.Raw(" ");
        w.Hex(static_cast<std::uint32_t>(tubes.Copy[t]));
        w.Raw(" ");
        w.Hex(static_cast<std::uint32_t>(tubes.Color[t]));
        w.Raw(" ");
        w.Int(tubes.Test[t]);
        w.Raw(" ");
        const std::string_view name = TrimView(tubes.Name[t]);
        // The placeholder keeps the number of fields constant when a tube has no name, as the
        // reader counts eight fields to reach the next one.
        w.Text(EscapeFieldText(true, name.empty() ? std::string_view("-") : name));
        const int test = tubes.Test[t];
        // The range is checked before the test is looked up, since a tube without a test holds -1.
        // The code is written only for kinds that use one.
        if (test >= 0 && test < s.CountTest && KindHasTubeCode(s.Tests[test].Type_Analysis)) {
            w.Raw(" ");
            w.Hex(static_cast<std::uint32_t>(tubes.Code[t]));
        }
        w.EndLine();
    }
    w.Raw("$Information about Samples:$ ");
    w.EndLine();
    // A "$" inside the sample information would end the section on reading; the XML character
    // reference stands for it and reads back as the same text.
    for (const auto& line : SplitResultLines(c.SampleInfoText)) {
        const std::string_view trimmed = TrimView(line);
        if (trimmed.empty()) continue;
        w.Text(ReplaceAll(trimmed, "$", "&#36;"));
        w.EndLine();
    }
    w.EndLine();
    // The report sections belong to saved files; the other kinds of file go straight on to the
    // concentrations.
    if (saving) {
        w.EndLine();
        WriteReportSections(w, c.ReportData, c.ReportHash);
    }
    w.Raw("$MultiChannel:$ ");
    w.EndLine();
    for (int tube = 0; tube < n; ++tube) {
        const std::size_t t = static_cast<std::size_t>(tube);
        // The same condition as in ReadMultiChannel, which assigns lines by order: writing one for
        // another tube would shift all that follow.
        if (tubes.Used[t] != 1) continue;
        w.Raw("\t");
        w.Int(tube);
        w.Raw("\t");
        for (int ch = 0; ch < kResultChannels; ++ch) {
            w.Raw(" ");
            w.Fixed(tubes.Concentration[static_cast<std::size_t>(ch * kResultMaxTubes) + t], 6);
        }
        w.EndLine();
    }
}

}  // namespace lumora::sections
