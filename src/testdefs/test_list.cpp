/*
 * Edits a table of tests in place and builds the records that go into it. The caller owns the
 * count: no function here changes it, so it has to be lowered after RemoveTestEntry and raised
 * after MakeRoomForTest. A new test takes its version from NextTestVersion and its index from
 * PlaceOfNewTest, then MakeRoomForTest shifts the later entries and the caller writes the record
 * into the gap. Multi-tests refer to their members by name alone, which is why renaming first asks
 * which entry a name stands for.
 */
#include "testdefs/test_list.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/codepage.h"
#include "shell/text_lines.h"
#include "testdefs/signature.h"
#include "testdefs/test_kinds.h"
#include "testdefs/tests_file_reader.h"
#include "testdefs/tests_file_writer.h"

namespace lumora {

TestTable EditTest_Test_Table;

// Indexes come back in ascending order, each once even if the group lists the name twice. An
// except of -1 leaves out no entry.
std::vector<int> MultiTestsWithMember(const TestTable& working, int count, const std::string& name, int except) {
    std::vector<int> found;
    for (int i = 0; i < count; ++i) {
        if (i == except || !working[i].Multi_Test) continue;
        const auto members = SplitLines(working[i].Multi_Text);
        if (std::any_of(members.begin(), members.end(),
                        [&](const std::string& m) { return platform::EqualNoCaseUtf8(m, name); }))
            found.push_back(i);
    }
    return found;
}

// Removes each line that matches, ignoring case, and ends the kept ones with CR-LF: "A", "B"
// without "a" gives "B" and its line end.
std::string MemberListWithout(const std::string& multiText, const std::string& name) {
    std::string out;
    for (const auto& member : SplitLines(multiText))
        if (!platform::EqualNoCaseUtf8(member, name)) out += member + "\r\n";
    return out;
}

// A member line has no version, so it stands for the first entry of that name: with the name at 2
// and 5, the answer is true for 2 and false for 5. The entry's own name is not compared, so it may
// already have been changed.
bool MembersOfNameMean(const TestTable& working, int count, const std::string& name, int entry) {
    for (int i = 0; i < count && i < entry; ++i)
        if (platform::EqualNoCaseUtf8(working[i].Name_Test, name)) return false;
    return entry >= 0 && entry < count;
}

void RenameMultiTestMember(TestTable& working, int count, const std::string& from, const std::string& to, int except) {
    // Another version of the old name before the renamed test is the one the members find:
    // they keep naming it.
    if (!MembersOfNameMean(working, count, from, except)) return;
    // The indexes are collected before the loop, so rewriting a member list cannot disturb the
    // search.
    for (int i : MultiTestsWithMember(working, count, from, except)) {
        std::string text;
        for (const auto& member : SplitLines(working[i].Multi_Text))
            text += (platform::EqualNoCaseUtf8(member, from) ? to : member) + "\r\n";
        working[i].Multi_Text = text;
    }
}

void RemoveTestEntry(TestTable& working, int count, int index) {
    if (index < 0 || index >= count) return;
    // Runs upwards so that each record is copied before it is overwritten. With count 4 and index
    // 1, entries 2 and 3 move to 1 and 2, and entry 3 keeps its old content until the count drops.
    for (int i = index; i + 1 < count; ++i) working[i] = working[i + 1];
}

// The version plays no part, so a name counts as taken whichever version holds it.
bool TestNameTaken(const TestTable& working, int count, const std::string& name) {
    for (int i = 0; i < count; ++i)
        if (SameSectionName(working[i].Name_Test, name)) return true;
    return false;
}

namespace {

// "%lf" of the version without its first character: blanks skipped, then the longest number.
double VersionNumber(const std::string& version) {
    if (version.size() < 2) return 10.0;
    std::string_view rest = std::string_view(version).substr(1);
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    // from_chars does not accept a leading plus sign, which "%lf" does.
    if (!rest.empty() && rest.front() == '+') rest.remove_prefix(1);
    double value = 0.0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    // from_chars also reads "inf" and "nan", which must not reach the rounding in NextTestVersion.
    // Text after the number is ignored, so "v1.2b" gives 1.2.
    if (error != std::errc() || end == rest.data() || !std::isfinite(value)) return 10.0;
    return value;
}

}  // namespace

std::string NextTestVersion(const TestTable& working, int count, const std::string& name) {
    // Counted in tenths, so the result is never below v1.1 once the name is in use. Versions v1.0
    // and v1.9 give 19, then 20, printed as v2.0; rounding absorbs the inexact product.
    long long highest = 10;
    bool used = false;
    for (int i = 0; i < count; ++i) {
        if (!SameSectionName(working[i].Name_Test, name)) continue;
        used = true;
        highest = std::max(highest, std::llrint(VersionNumber(working[i].Version_Test) * 10.0));
    }
    if (!used) return "v1.0";
    char text[64];
    std::snprintf(text, sizeof text, "v%3.1f", static_cast<double>(highest + 1) / 10.0);
    return text;
}

int PlaceOfNewTest(const TestTable& working, int count, const std::string& name, const std::string& version) {
    // Headings are read trimmed.
    const std::string section = platform::ToCp1251(TrimText(name + " " + version));
    // Takes the first heading that sorts strictly after the new one, so an equal heading stays in
    // front. This gives a sorted place only if the table is already in that order.
    for (int i = 0; i < count; ++i)
        if (platform::CompareNoCase1251(platform::ToCp1251(TrimText(TestSectionName(working[i]))), section) > 0) return i;
    return count;
}

void MakeRoomForTest(TestTable& working, int count, int index) {
    if (count >= MaxTests || index < 0 || index > count) return;
    // Runs downwards, or the first copy would overwrite a record still to be moved. With count 4
    // and index 1, entries 3, 2, 1 move to 4, 3, 2, and entry 1 holds its old record until it is
    // replaced. A full table is left unchanged without notice.
    for (int r = count - 1; r >= index; --r) working[r + 1] = working[r];
}

TEST_INFO NewTestRecord(const std::string& name, const std::string& version, bool multiTest,
                        const TestsFileContext& context) {
    // The reader's defaults for a test of which only the name is known.
    const std::string section = "[" + platform::ToCp1251(name + " " + version) + "]\r\nName_Test=" +
                                platform::ToCp1251(name) + "\r\nMulti_Test=" + (multiTest ? "1" : "0") + "\r\n";
    // Parsing a tiny section in the file's own form takes the defaults from the reader, so they
    // need no second list here.
    ParsedTestsFile parsed = ParseTestsFile(section, "new test", context, SignatureKey());
    TEST_INFO t = parsed.Count > 0 ? parsed.Table[0] : TEST_INFO{};
    if (multiTest) {
        t.Multi_Test = true;
        t.Multi_Text.clear();
        t.Type_MultiTest = 0;
    } else {
        t.Type_Analysis = TestKind::Qualitative;
        t.Method_Analysis = 1;
        t.Change_Test = true;
        t.Volume_Pump = 35;
        t.Type_Fluor = 0x21;
        t.Index_Fluor = 0x11111;
        // Needs the Index_Fluor set just above, and context.Dyes must not be null.
        DeriveDyeNames(t, *context.Dyes);
        // Differs from DefaultTypePump only in the standards count of bits 8 to 15: 4 here, 32
        // there.
        t.Type_Pump = 0x222040D;
        t.Multi_Test = false;
        t.Name_Program = "...";
        t.Text_Program.clear();
        // The melting fields are the reader's neutral values: no temperatures, no alleles,
        // both curves, steps 1.5 and 5.0.
        t.Preference = context.GlobalPreference;
    }
    // Set after the parse, so the caller's exact texts stand and not what came back through code
    // page 1251.
    t.Name_Test = name;
    t.Version_Test = version;
    t.Manual_Test = "...";
    t.Defined = true;
    return t;
}

TEST_INFO CopiedTestRecord(const TEST_INFO& source, const std::string& name, const std::string& version) {
    TEST_INFO t = source;
    t.Name_Test = name;
    t.Version_Test = version;
    // Melting temperatures and variant names start empty in the copy; other settings, such as the
    // two mutation levels, are kept.
    t.Temperature_Mutation.fill(0.0);
    for (auto& n : t.Names_Mutation) n.clear();
    return t;
}

}  // namespace lumora
