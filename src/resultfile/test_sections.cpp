// Test sections: the test lines, manual texts, report program names, report forms, automatic
// melting settings, melting parameters and coefficients; the run-wide additional standards and
// default analysis preferences.
#include <algorithm>
#include <cfenv>
#include <cmath>
#include <filesystem>

#include "analysis/test_word.h"
#include "resultfile/result_sections.h"
#include "testdefs/test_kinds.h"
#include "testdefs/tests_file_formats.h"

namespace lumora::sections {

namespace {

// These functions translate the test-related sections of a result file to and from the test table.
// Each reader takes the index of its heading line and returns the index of the first line it did
// not consume, so the caller can go on from there. ReadTests builds the table and sets CountTest;
// the later per-test readers find their entry by the index at the front of a line, so they depend
// on it having run first. Templates mostly skip the table: their tests go to a separate list. The
// writers emit the same field order that the readers scan, so a change on one side needs its match
// on the other.
constexpr std::size_t kTestLineWordLimit = 40;
constexpr std::size_t kDyeFieldWordLimit = 10;

// "%d" of a test index at the front of a line; false when there is none or it is not a test of
// the table (which ends the section).
bool LeadingTestIndex(const ReadContext& ctx, std::string_view& rest, int& index) {
    // The scan advances rest past the number, so callers go on with the fields behind the index.
    // The bound is CountTest, not the size of the test vector.
    return ScanInt(rest, index) && TestIndexOf(ctx, index);
}

// Ties go to the even neighbour under the default rounding mode: 2.5 gives 2 and 3.5 gives 4. A
// NaN or infinity becomes 0 because callers cast the result to an integer, which is undefined for
// such values.
double RoundHalfEven(double v) { return std::isfinite(v) ? std::nearbyint(v) : 0.0; }

// The name must stay a single word, since the reader splits the line at blanks. A multi test named
// "A B" is written as "&&&A~B", and ReadCurrentTestLine undoes both steps.
std::string TestNameField(const TEST_INFO& t) {
    std::string name = ReplaceAll(SingleLine(t.Name_Test), "\t", " ");
    name = ReplaceAll(name, " ", "~");
    return t.Multi_Test ? "&&&" + name : name;
}

std::string DyeField(const TEST_INFO& t) {
    // A multi test has one free text in place of the per-channel dye names, and the reader chooses
    // between the two by the "&&&" mark on the name.
    if (t.Multi_Test) return EscapeFieldText(true, t.Multi_Text);
    std::string field;
    for (const auto& name : t.Name_Fluor) {
        // A blank name would shift the later names to the wrong channels on reading.
        const std::string_view trimmed = TrimView(name);
        // Blanks inside a dye name become underscores, because the blank is what separates one
        // channel from the next in the list.
        field += trimmed.empty() ? std::string("-") : ReplaceAll(std::string(trimmed), " ", "_");
        field += ' ';
    }
    // The whole list is escaped as one field: the reader takes it with a single word scan and
    // splits it into channels only after unescaping.
    return EscapeFieldText(true, field);
}

// An empty name would drop a word from the line and move the levels or temperatures behind it one
// place forward, so the fallback text takes its place. The fallback is written as given, without
// escaping.
std::string VariantName(const std::string& name, const std::string& fallback) {
    const std::string_view trimmed = TrimView(name);
    return trimmed.empty() ? fallback : EscapeFieldText(true, trimmed);
}

void ReadCurrentTestLine(ReadContext& ctx, std::string_view line, TEST_INFO& t) {
    const ResultFileTexts& texts = ctx.options.Texts;
    std::string_view rest = line;
    // From this format build on a line starts with the test index. It is dropped here because the
    // entry's place in the table comes from the order of the lines.
    if (ctx.Header().FormatBuild >= 7320) RemoveWord(rest, kTestLineWordLimit);
    const std::string converted = ConvertOldTestLine(rest);
    // The views scanned from here on point into converted, so that string has to live until the
    // last field has been copied.
    std::string_view fields = converted;

    std::string_view name;
    std::uint32_t kind = 0;
    int method = 0;
    std::uint64_t word = 0;
    std::uint32_t typeFluor = 0;
    std::string_view dyes;
    // Each scan runs only if the one before it succeeded, so a short line leaves the remaining
    // fields at the initial values above.
    bool haveName = ScanWord(fields, name);
    bool haveKind = haveName && ScanHex32(fields, kind);
    // The entry is set up before any field is stored, and also for a line without a name, which
    // still occupies its place in the table. Kind 0 is used when the kind cannot be read.
    StartResultTestEntry(t, haveKind ? static_cast<int>(kind) : 0, texts);
    if (!haveName) return;
    if (haveKind && ScanInt(fields, method)) {
        t.Method_Analysis = method;
        if (ScanHex64(fields, word) && ScanHex32(fields, typeFluor)) {
            t.Type_Fluor = static_cast<int32_t>(typeFluor);
            ScanWord(fields, dyes);
        }
    }
    std::string nameText = ReadContext::Text(name);
    if (nameText.find("&&&") != std::string::npos) {
        // TestNameField puts the mark in front, so the first three characters go: "&&&A~B" ends as
        // the multi test "A B".
        nameText.erase(0, 3);
        t.Multi_Test = true;
    }
    t.Name_Test = ReplaceAll(nameText, "~", " ");
    // Word is still 0 here when the method or the word itself was missing, and it is unpacked all
    // the same.
    UnpackTestWord(word, t);

    // This kind carries two variant names and two levels behind the common fields. The line is
    // scanned again from its start, passing over six words: name, kind, method, test word, dye
    // type and dye field.
    if (t.Type_Analysis == TestKind::SnpTwoDyes) {
        std::string_view v = converted;
        for (int k = 0; k < 6; ++k) RemoveWord(v, kTestLineWordLimit);
        // These levels stand when the line ends early. A second level is taken only if the first
        // could be read.
        t.Level1_Mutation = 2.0;
        t.Level2_Mutation = 5.0;
        std::string_view a;
        std::string_view b;
        if (ScanWord(v, a)) {
            t.Names_Mutation[0] = ReadContext::Text(EscapeFieldText(false, a));
            if (ScanWord(v, b)) {
                t.Names_Mutation[1] = ReadContext::Text(EscapeFieldText(false, b));
                double level = 0.0;
                if (ScanDouble(v, level)) {
                    t.Level1_Mutation = level;
                    if (ScanDouble(v, level)) t.Level2_Mutation = level;
                }
            }
        }
    }

    const std::string dyeText = EscapeFieldText(false, dyes);
    if (t.Multi_Test) {
        t.Multi_Text = ReadContext::Text(dyeText);
    } else {
        // Cleared first, so a channel whose dye is blank or not in its row of Dye_Names
        // contributes nothing to the index.
        t.Index_Fluor = 0;
        std::string_view field = dyeText;
        for (int c = 0; c < ChannelCount; ++c) {
            std::string_view w;
            // The word is read from a copy, while field itself moves on by exactly one word per
            // channel. That keeps names and channels in step.
            std::string_view probe = field;
            std::string dye;
            if (ScanWord(probe, w)) dye = ReadContext::Text(w);
            RemoveWord(field, kDyeFieldWordLimit);
            // DyeField writes "-" for a channel without a dye; turning it back into an empty name
            // also keeps it out of the table search below.
            if (dye == "-") dye.clear();
            t.Name_Fluor[static_cast<std::size_t>(c)] = dye;
            const auto& row = Dye_Names[static_cast<std::size_t>(c)];
            for (int k = 0; k < 16; ++k) {
                if (!dye.empty() && row[static_cast<std::size_t>(k)] == dye) {
                    // The position is stored plus one, so that 0 can mean no match: a dye found at
                    // position 2 of its row is stored as 3.
                    t.Index_Fluor = SetChannelNibble(t.Index_Fluor, c, k + 1);
                    break;
                }
            }
        }
    }
}

// Reads the layout that ReadTests selects for files with old positions. Only the name, the kind,
// the variant names, the levels and an old-style word are taken from the line; the rest is filled
// with fixed values.
void ReadOldestTestLine(ReadContext& ctx, std::string_view line, TEST_INFO& t) {
    std::string_view rest = line;
    int index = 0;
    // Here the index is required from this build on. Without it the entry is left as it was
    // created, but it still counts as a test.
    if (ctx.Header().FormatBuild >= 7320 && !ScanInt(rest, index)) return;
    std::string_view name;
    std::uint32_t kind = 0;
    const bool haveName = ScanWord(rest, name);
    const bool haveKind = haveName && ScanHex32(rest, kind);
    StartResultTestEntry(t, haveKind ? static_cast<int>(kind) : 0, ctx.options.Texts);
    // These fields get the same values for each test read in this layout, whatever the line holds:
    // the standard dye of each channel, the default index and pump type 1.
    t.Method_Analysis = 0;
    for (int c = 0; c < ChannelCount; ++c) t.Name_Fluor[static_cast<std::size_t>(c)] = std::string(ChannelDyeName(c));
    t.Index_Fluor = DefaultIndexFluor;
    t.Type_Pump = 1;
    if (!haveName) return;
    t.Name_Test = ReadContext::Text(name);
    std::uint32_t word = 0;
    if (haveKind) {
        std::string_view skipped;
        int skippedInt = 0;
        std::uint32_t skippedHex = 0;
        // Six fields are passed over by type: word, integer, word, integer, hex, word. The chain
        // stops at the first that does not fit, and then no variant name or level is taken either.
        bool ok = ScanWord(rest, skipped) && ScanInt(rest, skippedInt) && ScanWord(rest, skipped) &&
                  ScanInt(rest, skippedInt) && ScanHex32(rest, skippedHex) && ScanWord(rest, skipped);
        std::string_view a;
        std::string_view b;
        if (ok && ScanWord(rest, a)) {
            t.Names_Mutation[0] = ReadContext::Text(EscapeFieldText(false, a));
            if (ScanWord(rest, b)) {
                t.Names_Mutation[1] = ReadContext::Text(EscapeFieldText(false, b));
                double level = 0.0;
                if (ScanDouble(rest, level)) {
                    t.Level1_Mutation = level;
                    if (ScanDouble(rest, level)) {
                        t.Level2_Mutation = level;
                        ScanHex32(rest, word);
                    }
                }
            }
        }
    }
    // Word is 0 unless the whole chain up to the second level was read, so a shorter line is
    // unpacked as the word 0.
    UnpackOldTestWord(word, t.Preference);
}

}  // namespace

// CountTest is assigned at the end of ReadTests, so which indexes are accepted depends on that
// section having been read.
bool TestIndexOf(const ReadContext& ctx, int index) { return index >= 0 && index < ctx.out.CountTest; }

std::size_t ReadTests(ReadContext& ctx, std::size_t i) {
    std::size_t j = i + 1;
    const bool oldest = ctx.OldPositions32();
    if (ctx.Template()) {
        // A template's tests are kept as name and kind only, apart from the program's table.
        // ReadTubes later uses this list to find the matching program tests.
        ctx.Content().TemplateTests.clear();
        for (; j < ctx.Size() && !ctx.StartsWithDollar(j); ++j) {
            std::string_view rest = ctx.Line(j);
            int index = 0;
            std::string_view name;
            std::uint32_t kind = 0;
            TemplateTest entry;
            // A line that cannot be read still adds an empty entry below. The tubes refer to tests
            // by position, so dropping a line would shift all the later ones.
            if ((ctx.Header().FormatBuild < 7320 || ScanInt(rest, index)) && ScanWord(rest, name)) {
                entry.Name = ReadContext::Text(name);
                if (ScanHex32(rest, kind)) entry.Kind = static_cast<int>(kind);
            }
            if (ctx.Content().TemplateTests.size() >= static_cast<std::size_t>(MaxTests))
                ctx.Fail(j, "more than " + std::to_string(MaxTests) + " tests");
            ctx.Content().TemplateTests.push_back(std::move(entry));
        }
        return j;
    }
    int count = 0;
    std::size_t lines = 0;
    // The count stops at one above MaxTests, so a very long section cannot make the reservation
    // below large. The limit itself is enforced in the reading loop.
    for (std::size_t k = j; k < ctx.Size() && !ctx.StartsWithDollar(k) && lines <= static_cast<std::size_t>(MaxTests); ++k) ++lines;
    ctx.out.Tests.clear();
    ctx.out.Tests.reserve(std::min(lines, static_cast<std::size_t>(MaxTests)));
    for (; j < ctx.Size() && !ctx.StartsWithDollar(j); ++j) {
        if (count >= MaxTests) ctx.Fail(j, "more than " + std::to_string(MaxTests) + " tests; the table holds no more");
        // The entry is created first and filled in place. The reference is used only within this
        // turn, before another entry can be added.
        TEST_INFO& t = ctx.out.Tests.emplace_back();
        if (oldest) ReadOldestTestLine(ctx, ctx.Line(j), t);
        else ReadCurrentTestLine(ctx, ctx.Line(j), t);
        ++count;
    }
    // Set once, after the last line. From here on the other sections can address these entries by
    // index.
    ctx.out.CountTest = count;
    return j;
}

std::size_t ReadManual(ReadContext& ctx, std::size_t i) {
    std::size_t j = i + 1;
    if (ctx.Template()) return j;
    for (; j < ctx.Size() && !ctx.StartsWithDollar(j); ++j) {
        std::string_view rest = ctx.Line(j);
        int index = 0;
        if (!LeadingTestIndex(ctx, rest, index)) break;
        const std::string_view line = ctx.Line(j);
        const std::size_t tab = line.find('\t');
        // The manual starts after the first tab, which keeps its own blanks and further tabs. A
        // line without a tab gives an empty text.
        const std::string_view text = tab == std::string_view::npos ? std::string_view{} : line.substr(tab + 1);
        ctx.out.Tests[index].Manual_Test = UnescapeLineBreaks(ReadContext::Text(text));
    }
    return j;
}

std::size_t ReadProgName(ReadContext& ctx, std::size_t i) {
    std::size_t j = i + 1;
    if (ctx.Template()) return j;
    for (; j < ctx.Size() && !ctx.StartsWithDollar(j); ++j) {
        std::string_view rest = ctx.Line(j);
        int index = 0;
        if (!LeadingTestIndex(ctx, rest, index)) break;
        TEST_INFO& t = ctx.out.Tests[index];
        std::string_view prog;
        // Both texts are emptied before scanning, so a line holding only the index clears what the
        // entry had.
        t.progName.clear();
        t.reportSettings.clear();
        if (ScanWord(rest, prog)) {
            t.progName = ReadContext::Text(prog);
            // The settings are the rest of the line, so settings with blanks are kept whole.
            t.reportSettings = UnescapeLineBreaks(ReadContext::Text(TrimView(rest)));
        }
    }
    return j;
}

std::size_t ReadReportForms(ReadContext& ctx, std::size_t i) {
    std::size_t j = i + 1;
    for (; j < ctx.Size() && !ctx.StartsWithDollar(j); ++j) {
        // A template's forms are not stored, but its lines still have to be passed over to reach
        // the next heading.
        if (ctx.Template()) continue;
        std::string_view rest = ctx.Line(j);
        std::string_view name;
        // A line without a name is skipped and does not end the section, unlike a line without a
        // valid index in the per-test sections.
        if (!ScanWord(rest, name)) continue;
        ReportForms form;
        form.Name = ReadContext::Text(name);
        form.Value = ReadContext::Text(TrimView(rest));
        ctx.Content().ReportForms.push_back(std::move(form));
    }
    return j;
}

// Each test has one line of parameters followed by its genotype lines. The kind of the test, known
// from the test table, decides how the numbers are scaled and which labels may follow.
std::size_t ReadMeltingAuto(ReadContext& ctx, std::size_t i) {
    std::size_t j = i + 1;
    if (ctx.Template()) return j;
    while (j < ctx.Size() && !ctx.StartsWithDollar(j)) {
        const std::string_view line = ctx.Line(j);
        if (TrimView(line).empty()) {
            ++j;
            continue;
        }
        std::string_view rest = line;
        int index = 0;
        if (!LeadingTestIndex(ctx, rest, index)) break;
        // The parameter line is consumed before the kind is looked at, so the loop moves on even
        // for a kind that has no settings here.
        ++j;
        TEST_INFO& t = ctx.out.Tests[index];
        MeltCurve_auto& m = t.MeltCurve;
        // Ties the mark found behind the test index to the text field it fills, so both kinds can
        // share the loop below.
        struct Label {
            const char* mark;
            std::string MeltCurve_auto::*field;
        };
        std::vector<Label> labels;
        if (t.Type_Analysis == TestKind::SnpMeltingStandards) {
            double p = 0, q = 0, r = 0;
            int a = 0, b = 0;
            // The three values are stored only if all of them were read. They are tenths in the
            // file: 25 becomes 2.5. The two channel numbers are optional.
            if (ScanDouble(rest, p) && ScanDouble(rest, q) && ScanDouble(rest, r)) {
                m.MCauto_P = p * 0.1;
                m.MCauto_Q = q * 0.1;
                m.MCauto_R = r * 0.1;
                if (ScanInt(rest, a)) {
                    m.MCauto_ChannelsAnalysis = a;
                    if (ScanInt(rest, b)) m.MCauto_QualitativeChannel = b;
                }
            }
            labels = {{"-st1", &MeltCurve_auto::Homozygote_1},        {"-st2", &MeltCurve_auto::Homozygote_2},
                      {"-st0", &MeltCurve_auto::Heterozygote},        {"-st4", &MeltCurve_auto::Homozygote_1_second},
                      {"-st5", &MeltCurve_auto::Homozygote_2_second}, {"-st3", &MeltCurve_auto::Heterozygote_second}};
        } else if (t.Type_Analysis == TestKind::SnpMelting) {
            double p = 0, q = 0, amp = 0;
            int v[6] = {};
            if (ScanDouble(rest, p) && ScanDouble(rest, q) && ScanDouble(rest, amp)) {
                m.MCauto_P = p * 0.1;
                // For this kind Q is stored in hundredths, while P stays in tenths: 25 becomes a Q
                // of 0.25 but a P of 2.5. The writer multiplies by 100 and 10 to match.
                m.MCauto_Q = q * 0.01;
                m.MCauto_Amp = amp;
                // Counts how many of the six trailing integers could be read. A shorter line
                // leaves the fields behind the last one at their present values.
                int n = 0;
                while (n < 6 && ScanInt(rest, v[n])) ++n;
                if (n > 0) m.MCauto_a = v[0];
                if (n > 1) m.MCauto_b = v[1];
                if (n > 2) m.MCauto_c = v[2];
                if (n > 3) m.MCauto_validity_II = v[3] != 0;
                if (n > 4) m.MCauto_shift = v[4] != 0;
                if (n > 5) m.MCauto_channel = v[5];
            }
            labels = {{"-0", &MeltCurve_auto::Homozygote_1},
                      {"-1", &MeltCurve_auto::Homozygote_2},
                      {"-2", &MeltCurve_auto::Invalid_type},
                      {"-3", &MeltCurve_auto::Heterozygote}};
        } else {
            continue;
        }
        // At most as many lines are looked at as the kind has labels. The group may also end
        // earlier, at a heading or at a line of another test.
        for (std::size_t taken = 0; taken < labels.size() && j < ctx.Size(); ++taken) {
            if (ctx.StartsWithDollar(j)) return j;
            const std::string_view g = TrimView(ctx.Line(j));
            if (g.empty()) {
                ++j;
                continue;
            }
            std::string_view probe = g;
            int gIndex = 0;
            // A line of another test is not consumed: the outer loop takes it as that test's
            // parameter line.
            if (!ScanInt(probe, gIndex) || gIndex != index) break;
            const std::string_view first = WordAt(g, 0);
            // The writer puts a tab and a blank behind the label, so the text starts after the
            // first blank: from "3-st1", tab, " AA" the text is "AA". Without a blank it is empty.
            const std::size_t blank = g.find(' ');
            std::string text = blank == std::string_view::npos ? std::string() : std::string(g.substr(blank + 1));
            text = UnescapeLineBreaks(ReadContext::Text(text));
            // The word "null" anywhere in the text makes the genotype text empty.
            if (text.find("null") != std::string::npos) text.clear();
            for (const auto& label : labels) {
                // The mark is searched inside the first word because it is joined to the index, as
                // in "3-st1". The order of the genotype lines therefore does not matter.
                if (first.find(label.mark) != std::string_view::npos) {
                    m.*(label.field) = text;
                    break;
                }
            }
            ++j;
        }
    }
    return j;
}

std::size_t ReadMutationMC(ReadContext& ctx, std::size_t i) {
    std::size_t j = i + 1;
    if (ctx.Template()) return j;
    for (; j < ctx.Size() && !ctx.StartsWithDollar(j); ++j) {
        std::string_view rest = ctx.Line(j);
        int index = 0;
        if (!LeadingTestIndex(ctx, rest, index)) break;
        TEST_INFO& t = ctx.out.Tests[index];
        std::string_view a;
        std::string_view b;
        if (ScanWord(rest, a)) t.Names_Mutation[0] = ReadContext::Text(EscapeFieldText(false, a));
        if (ScanWord(rest, b)) t.Names_Mutation[1] = ReadContext::Text(EscapeFieldText(false, b));
        // Starts again from the beginning and passes over the index and the two names by count, so
        // the temperatures are found even if a name could not be scanned.
        std::string_view v = ctx.Line(j);
        for (int k = 0; k < 3; ++k) RemoveWord(v, kTestLineWordLimit);
        for (int k = 0; k < 6; ++k) {
            // The number is tried on a copy and the word is then removed regardless. An unreadable
            // temperature keeps its old value and does not shift the ones behind it.
            std::string_view probe = v;
            double value = 0.0;
            if (ScanDouble(probe, value)) t.Temperature_Mutation[static_cast<std::size_t>(k)] = value;
            RemoveWord(v, kTestLineWordLimit);
        }
        // These values apply from the first field that is missing: no difference, absolute values
        // on, type 0.
        int useDiff = 0, useAbs = 1, type = 0;
        double dt = 0, df = 0, diffDt = 0, cp = 0;
        if (ScanInt(v, useDiff) && ScanDouble(v, dt) && ScanDouble(v, df) && ScanInt(v, useAbs) &&
            ScanDouble(v, diffDt) && ScanDouble(v, cp))
            ScanInt(v, type);
        t.Use_Difference = useDiff == 1;
        // A zero, whether read or left from a missing field, is replaced by the standard 1.5 here,
        // 5.0 for MCurve_df and 1.5 for Diff_dt. Cp_melting has no such default and keeps its
        // zero.
        t.MCurve_dt = dt == 0.0 ? 1.5 : dt;
        t.MCurve_df = df == 0.0 ? 5.0 : df;
        t.Use_Abs = useAbs == 1;
        t.Diff_dt = diffDt == 0.0 ? 1.5 : diffDt;
        t.Cp_melting = cp;
        t.Type_MC_Analysis = type;
    }
    return j;
}

namespace {

// Serves both coefficient sections: a count of 1 stores into Coeff_HCV, a larger count fills
// Coeff_CpBorder channel by channel.
std::size_t ReadCoefficients(ReadContext& ctx, std::size_t i, int count) {
    std::size_t j = i + 1;
    // A template's test indexes are those of the template's own tests, not of the program's
    // table: its coefficients are not taken.
    const bool take = !ctx.Template();
    for (; j < ctx.Size() && !ctx.StartsWithDollar(j); ++j) {
        std::string_view rest = ctx.Line(j);
        int index = 0;
        // For a template any leading number keeps the section going; otherwise the number must
        // also be a test of the table. A line that fails ends the section unconsumed.
        if (take ? !LeadingTestIndex(ctx, rest, index) : !ScanInt(rest, index)) break;
        if (!take) continue;
        const std::string_view line = ctx.Line(j);
        const std::size_t tab = line.find('\t');
        // Decimal commas are turned into points before scanning, so "1,25" is read as 1.25. A line
        // without a tab has no values and leaves the test unchanged.
        const std::string text = ReplaceAll(tab == std::string_view::npos ? std::string_view{} : line.substr(tab + 1), ",", ".");
        std::string_view values = text;
        TEST_INFO& t = ctx.out.Tests[index];
        for (int k = 0; k < count; ++k) {
            double value = 0.0;
            // The first unreadable value ends the line; the coefficients of the remaining channels
            // keep what they had.
            if (!ScanDouble(values, value)) break;
            if (count == 1) t.Coeff_HCV = value;
            else t.Coeff_CpBorder[static_cast<std::size_t>(k)] = value;
        }
    }
    return j;
}

}  // namespace

std::size_t ReadCoeffHCV(ReadContext& ctx, std::size_t i) { return ReadCoefficients(ctx, i, 1); }
std::size_t ReadCoeffCpBorder(ReadContext& ctx, std::size_t i) { return ReadCoefficients(ctx, i, ChannelCount); }

std::size_t ReadAdditionalStandards(ReadContext& ctx, std::size_t i) {
    if (ctx.Template()) return i + 1;
    // The path stands on the heading line itself, as the third word behind "$Additional" and
    // "standarts:$". One line is therefore the whole section.
    const std::string path = ReadContext::Text(EscapeFieldText(false, WordAt(ctx.Line(i), 2)));
    std::error_code ec;
    // A path that does not name an existing regular file is dropped silently. The overload with an
    // error code keeps a failing file query from throwing.
    if (!path.empty() && std::filesystem::is_regular_file(path, ec)) ctx.Content().AdditionalStandards = path;
    return i + 1;
}

std::size_t ReadAnalysisPreferences(ReadContext& ctx, std::size_t i) {
    if (ctx.Template()) return i + 1;
    std::string_view rest = ctx.Line(i);
    std::string_view heading;
    ScanWord(rest, heading);
    ScanWord(rest, heading);  // "$Analysis" "preferences:$"
    int v[9] = {};
    int n = 0;
    while (n < 9 && ScanInt(rest, v[n])) ++n;
    TestPreference& p = ctx.Content().AnalysisDefaultPreference;
    // The order here is the order of the numbers on the line and has to stay the same as in
    // WriteRunSettingsSections.
    int* ints[] = {&p.Leng_LinFitting, &p.Depth_CheckLinFit, &p.Criteria_PCR, &p.CoefThreshold_Default, &p.Num_Exp_Fit};
    for (int k = 0; k < 5 && k < n; ++k) *ints[k] = v[k];
    if (n > 5) p.Sts_AmplNorm = v[5] != 0;
    if (n > 6) p.View_CalibrationData_Analysis = v[6] != 0;
    // A missing threshold is set to 0, whereas the seven values before it keep their present
    // content when the line is short.
    p.Threshold_PositiveResult = n > 7 ? v[7] : 0;
    p.Threshold_ValidityResult = n > 8 ? v[8] : 0;
    // Set even if no number could be read: it records that the heading was there.
    ctx.Content().HasAnalysisPreferences = true;
    return i + 1;
}

// The section order and the blanks between fields follow what ReadCurrentTestLine scans, with the
// index in front.
void WriteTestListSection(ResultWriter& w, const ResultFileSource& s) {
    const TEST_INFO* tests = s.Tests;
    // A protocol template's test lines are the run-start writer's.
    const bool runStart = s.Kind != ResultWriterKind::Saving;
    w.Raw("$Information about TESTs:$ ");
    w.EndLine();
    for (int i = 0; i < s.CountTest; ++i) {
        const TEST_INFO& t = tests[i];
        w.Raw(" ");
        w.Int(i);
        w.Raw(runStart ? "\t " : "\t");
        w.Text(TestNameField(t));
        w.Raw(" ");
        w.Hex(static_cast<std::uint32_t>(t.Type_Analysis));
        w.Raw(" ");
        w.Int(t.Method_Analysis);
        w.Raw(" ");
        // Unless the file is being saved, a multi test gets the word 0; a saved file holds the
        // packed word for it as well.
        w.Hex(runStart && t.Multi_Test ? 0 : PackTestWord(t));
        w.Raw(" ");
        w.Hex(static_cast<std::uint32_t>(t.Type_Fluor));
        w.Raw(" ");
        w.Text(DyeField(t));
        // The same kind check as in ReadCurrentTestLine, which expects these four fields directly
        // behind the dye field.
        if (t.Type_Analysis == TestKind::SnpTwoDyes) {
            w.Raw(" ");
            w.Text(VariantName(t.Names_Mutation[0], s.Variant_1_str));
            w.Raw(" ");
            w.Text(VariantName(t.Names_Mutation[1], s.Variant_2_str));
            w.Raw(" ");
            w.Fixed(t.Level1_Mutation, 1, 4);
            w.Raw(" ");
            w.Fixed(t.Level2_Mutation, 1, 4);
        }
        w.EndLine();
    }
}

void WriteTestSections(ResultWriter& w, const ResultFileSource& s) {
    const TEST_INFO* tests = s.Tests;
    // True for the run start alone, so a template is written in the saving form by the melting
    // parameters below, although its test list uses the run-start form.
    const bool runStart = s.Kind == ResultWriterKind::RunStart;
    WriteTestListSection(w, s);

    w.Raw("$Manual of TESTs:$ ");
    w.EndLine();
    for (int i = 0; i < s.CountTest; ++i) {
        const std::string_view text = TrimView(tests[i].Manual_Test);
        // Tests without a manual get no line at all, which is why each line carries its index.
        if (text.empty()) continue;
        w.Raw(" ");
        w.Int(i);
        w.Raw("\t");
        w.Text(EscapeLineBreaks(text));
        w.EndLine();
    }

    w.Raw("$progName of TESTs:$ ");
    w.EndLine();
    for (int i = 0; i < s.CountTest; ++i) {
        const std::string_view prog = TrimView(tests[i].progName);
        if (prog.empty()) continue;
        w.Raw(" ");
        w.Int(i);
        w.Raw("\t");
        // The reader takes the program name as one word and the rest of the line as settings, so a
        // blank within the name would move its second half into the settings.
        w.Text(ReplaceAll(SingleLine(prog), " ", "_"));
        w.Raw("\t");
        w.Text(TrimView(EscapeLineBreaks(tests[i].reportSettings)));
        w.EndLine();
    }

    w.Raw("$ReportForms:$ ");
    w.EndLine();
    for (const auto& form : s.Content->ReportForms) {
        // The blanks are trimmed before the replacement, so a name made of blanks ends up empty
        // and is skipped instead of becoming underscores.
        const std::string name = ReplaceAll(TrimView(SingleLine(form.Name)), " ", "_");
        if (name.empty()) continue;
        w.Raw(" ");
        w.Text(name);
        w.Raw("\t");
        w.Text(TrimView(SingleLine(form.Value)));
        w.EndLine();
    }

    w.Raw("$MeltingCurve_Auto:$ ");
    w.EndLine();
    for (int i = 0; i < s.CountTest; ++i) {
        const TEST_INFO& t = tests[i];
        const MeltCurve_auto& m = t.MeltCurve;
        // Joins the label to the index without a blank, giving "3-st1", because ReadMeltingAuto
        // looks for the mark inside the first word.
        auto genotype = [&](const char* label, const std::string& text) {
            w.Raw(" ");
            w.Int(i);
            w.Raw(label);
            w.Raw("\t ");
            w.Text(EscapeLineBreaks(text));
            w.EndLine();
        };
        if (t.Type_Analysis == TestKind::SnpMeltingStandards) {
            w.Raw(" ");
            w.Int(i);
            w.Raw("\t");
            // The file holds whole tenths: 2.5 is written as 25. Rounding comes before the cast,
            // which would otherwise cut a product such as 24.999 down to 24.
            w.Int(static_cast<long long>(RoundHalfEven(m.MCauto_P * 10)));
            w.Raw(" ");
            w.Int(static_cast<long long>(RoundHalfEven(m.MCauto_Q * 10)));
            w.Raw(" ");
            w.Int(static_cast<long long>(RoundHalfEven(m.MCauto_R * 10)));
            w.Raw(" ");
            w.Int(m.MCauto_ChannelsAnalysis);
            w.Raw(" ");
            w.Int(m.MCauto_QualitativeChannel);
            w.EndLine();
            // All six lines are written even when a text is empty, in line with the number of
            // labels the reader is prepared to take.
            genotype("-st1", m.Homozygote_1);
            genotype("-st2", m.Homozygote_2);
            genotype("-st0", m.Heterozygote);
            genotype("-st4", m.Homozygote_1_second);
            genotype("-st5", m.Homozygote_2_second);
            genotype("-st3", m.Heterozygote_second);
        } else if (t.Type_Analysis == TestKind::SnpMelting) {
            w.Raw(" ");
            w.Int(i);
            w.Raw("\t");
            w.Int(static_cast<long long>(RoundHalfEven(m.MCauto_P * 10)));
            w.Raw(" ");
            w.Int(static_cast<long long>(RoundHalfEven(m.MCauto_Q * 100)));
            w.Raw(" ");
            w.Int(static_cast<long long>(RoundHalfEven(m.MCauto_Amp)));
            for (int v : {m.MCauto_a, m.MCauto_b, m.MCauto_c, m.MCauto_validity_II ? 1 : 0, m.MCauto_shift ? 1 : 0,
                          m.MCauto_channel}) {
                w.Raw(" ");
                w.Int(v);
            }
            w.EndLine();
            genotype("-0", m.Homozygote_1);
            genotype("-1", m.Homozygote_2);
            genotype("-2", m.Invalid_type);
            genotype("-3", m.Heterozygote);
        }
    }

    w.Raw("$Parameters MutationMC:$ ");
    w.EndLine();
    // Rounds to one decimal with ties away from zero, so the step to one decimal does not depend
    // on how the formatter treats further digits.
    auto oneDecimal = [](double v) { return std::round(v * 10.0) / 10.0; };
    for (int i = 0; i < s.CountTest; ++i) {
        const TEST_INFO& t = tests[i];
        if (!IsMeltingSnpKind(t.Type_Analysis)) continue;
        w.Raw(" ");
        w.Int(i);
        if (runStart) {
            std::string text;
            for (int k = 0; k < 2; ++k) text += EscapeFieldText(true, t.Names_Mutation[static_cast<std::size_t>(k)]) + " ";
            for (double v : t.Temperature_Mutation) text += FormatFixed(v, 0, 1) + " ";
            w.Raw(" ");
            // The text is formatted as one piece, and a comma in it, including one inside a name,
            // becomes a point.
            w.Text(ReplaceAll(text, ",", "."));
        } else {
            w.Raw(" ");
            w.Text(VariantName(t.Names_Mutation[0], s.Variant_1_str));
            w.Raw(" ");
            w.Text(VariantName(t.Names_Mutation[1], s.Variant_2_str));
            w.Raw(" ");
            for (double v : t.Temperature_Mutation) {
                w.Raw(" ");
                w.Fixed(v, 1, 6);
            }
        }
        w.Raw(t.Use_Difference ? " 1 " : " 0 ");
        w.Raw(" ");
        w.Fixed(oneDecimal(t.MCurve_dt), 1, 3);
        w.Raw(" ");
        w.Fixed(oneDecimal(t.MCurve_df), 1, 3);
        w.Raw(t.Use_Abs ? " 1 " : " 0 ");
        w.Raw(" ");
        w.Fixed(oneDecimal(t.Diff_dt), 1, 3);
        w.Raw(" ");
        w.Fixed(oneDecimal(t.Cp_melting), 1, 3);
        w.Raw(" ");
        w.Int(t.Type_MC_Analysis);
        w.EndLine();
    }

    w.Raw("$Coeff_HCV:$ ");
    w.EndLine();
    for (int i = 0; i < s.CountTest; ++i) {
        const TEST_INFO& t = tests[i];
        // A coefficient of exactly 1.0 is left out, so only quantitative tests with another value
        // appear in the section.
        if (t.Type_Analysis != TestKind::Quantitative || t.Coeff_HCV == 1.0) continue;
        w.Raw(" ");
        w.Int(i);
        w.Raw("\t ");
        w.Fixed(t.Coeff_HCV, 6);
        w.EndLine();
    }
    w.Raw("$Coeff_CpBorder:$ ");
    w.EndLine();
    for (int i = 0; i < s.CountTest; ++i) {
        const TEST_INFO& t = tests[i];
        // Only this kind has border values; each line holds one value per channel in channel
        // order.
        if (t.Type_Analysis != TestKind::RelativeNorm) continue;
        w.Raw(" ");
        w.Int(i);
        w.Raw("\t");
        for (double v : t.Coeff_CpBorder) {
            w.Raw(" ");
            w.Fixed(v, 6);
        }
        w.EndLine();
    }
}

void WriteRunSettingsSections(ResultWriter& w, const ResultFileSource& s) {
    const ResultFileContent& c = *s.Content;
    // The whole section, heading included, is left out when no path is set.
    if (!TrimView(c.AdditionalStandards).empty()) {
        w.Raw("$Additional standarts:$ ");
        w.Text(EscapeFieldText(true, c.AdditionalStandards));
        w.Raw(" ");
        w.EndLine();
    }
    const TestPreference& p = c.AnalysisDefaultPreference;
    w.Raw("$Analysis preferences:$");
    // Nine numbers on the heading line, with the two switches written as 1 or 0.
    // ReadAnalysisPreferences assigns them by position alone.
    for (int v : {p.Leng_LinFitting, p.Depth_CheckLinFit, p.Criteria_PCR, p.CoefThreshold_Default, p.Num_Exp_Fit,
                  p.Sts_AmplNorm ? 1 : 0, p.View_CalibrationData_Analysis ? 1 : 0, p.Threshold_PositiveResult,
                  p.Threshold_ValidityResult}) {
        w.Raw(" ");
        w.Int(v);
    }
    w.EndLine();
}

}  // namespace lumora::sections
