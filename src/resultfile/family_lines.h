// Reading the lines of a family settings section: the walk to the next heading, the leading
// test index and the field-by-field value readers the layouts share.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>

#include "resultfile/result_sections.h"

namespace lumora::sections {

inline constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

// Reads one value of the front field and drops the whole field, as the layouts' readers skip a
// field after reading it; false (nothing dropped) when the field holds no such value.
inline bool FieldInt(std::string_view& rest, int& value) {
    std::string_view probe = rest;
    if (!ScanInt(probe, value)) return false;
    RemoveWord(rest, kNoLimit);
    return true;
}
inline bool FieldHex(std::string_view& rest, std::uint32_t& value) {
    std::string_view probe = rest;
    if (!ScanHex32(probe, value)) return false;
    RemoveWord(rest, kNoLimit);
    return true;
}
inline bool FieldDouble(std::string_view& rest, double& value) {
    std::string_view probe = rest;
    if (!ScanDouble(probe, value)) return false;
    RemoveWord(rest, kNoLimit);
    return true;
}

// Leading numbers of a line read in one go, each of them dropped after; false when not all of
// them are there.
template <std::size_t N>
bool LeadingInts(std::string_view& rest, int (&values)[N]) {
    std::string_view probe = rest;
    for (auto& v : values)
        if (!ScanInt(probe, v)) return false;
    for (std::size_t k = 0; k < N; ++k) RemoveWord(rest, kNoLimit);
    return true;
}

// Walks the section after its heading: a line beginning with "$" ends it; `onLine` gets the
// rest of each other line and returns false when its index is no test of the table, which ends
// the section at that line. In template mode the lines are passed over. A file that ends inside
// the section is damaged.
template <class OnLine>
std::size_t FamilyLines(ReadContext& ctx, std::size_t heading, OnLine&& onLine) {
    for (std::size_t j = heading + 1;; ++j) {
        if (j >= ctx.Size()) {
            if (!ctx.Template()) ctx.Fail(ctx.Size() - 1, "the file ends inside the section begun at line " +
                                                               std::to_string(heading + 1));
            return j;
        }
        if (ctx.StartsWithDollar(j)) return j;
        if (ctx.Template()) continue;
        std::string_view rest = ctx.Line(j);
        if (!onLine(rest)) return j;
    }
}

// The leading test index of a line, dropped; false when it is no test of the table.
inline bool IndexLine(ReadContext& ctx, std::string_view& rest, int& index) {
    int v[1];
    if (!LeadingInts(rest, v) || !TestIndexOf(ctx, v[0])) return false;
    index = v[0];
    return true;
}

// A family section: the heading with one blank, then a line for every test of the table whose
// kind is one of the section's.
template <class Line>
void WriteFamilySection(ResultWriter& w, const ResultFileSource& s, const char* heading, std::initializer_list<int> kinds,
                        Line&& line) {
    w.Raw(heading);
    w.Raw(" ");
    w.EndLine();
    for (int i = 0; i < s.CountTest; ++i) {
        const TEST_INFO& t = s.Tests[i];
        if (std::find(kinds.begin(), kinds.end(), t.Type_Analysis) != kinds.end()) line(i, t);
    }
}

// " %d\t" with the test index.
inline void WriteIndex(ResultWriter& w, int i) {
    w.Raw(" ");
    w.Int(i);
    w.Raw("\t");
}

// Layout of the tube-name sections: index, tube count, the names with "~~" for each line break.
inline void WritePackageNames(ResultWriter& w, int i, int count, const std::string& names) {
    WriteIndex(w, i);
    w.Raw(" ");
    w.Int(count);
    w.Raw("\t ");
    w.Text(ReplaceLineBreaks(names, "~~"));
    w.EndLine();
}

// The text at the end of a line: trimmed at both ends.
inline std::string TailText(std::string_view rest) { return ReadContext::Text(TrimView(rest)); }

}  // namespace lumora::sections
