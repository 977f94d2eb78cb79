// The genotype rules of the HLA typing pages: DQA1 and DQB1 from the tube results of an HLA-DQ
// sample, DRB1 from the channel marks of an HLA-DRB1 sample. Lists are searched by whole
// entries without regard to letter case; "has" is a substring test that respects it.
#include <algorithm>

#include "interpretation/family_rows.h"
#include "interpretation/hla_typing.h"
#include "interpretation/text_lists.h"
#include "platform/codepage.h"
#include "shell/text_lines.h"

namespace lumora {

namespace {

bool InList(const std::vector<std::string>& list, std::string_view entry) { return FindNoCase(list, entry) >= 0; }

// Takes away one match; a second equal entry stays, and an absent entry changes nothing.
void RemoveFirst(std::vector<std::string>& list, std::string_view entry) {
    const int i = FindNoCase(list, entry);
    if (i >= 0) list.erase(list.begin() + i);
}

std::string WithoutBlanks(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

// Each entry once (the first of equal ones), sorted as a string list sorts.
std::vector<std::string> UniqueSorted(const std::vector<std::string>& list) {
    std::vector<std::string> unique;
    for (const std::string& entry : list)
        if (!InList(unique, entry)) unique.push_back(entry);
    SortNoCase(unique);
    return unique;
}

// The heading words of a DQ genotype: the invalid-result word when a tube result is that word,
// then "?" when one is "?" (or the sample is undetermined).
std::string DqHeading(const std::vector<std::string>& results, const std::string& invalid, bool undetermined) {
    std::string text;
    if (!invalid.empty() && InList(results, invalid)) text = invalid;
    if (InList(results, "?") || undetermined) text += (text.empty() ? "" : ",") + std::string("?");
    return text;
}

// The entries appended as "*entry", then a single one doubled (unless the text tells "?" or
// invalid), "!!!_" in front of more than two, blanks removed.
std::string DqGenotypeText(std::string text, const std::vector<std::string>& entries, const std::string& invalid) {
    // Two entries 0101 and 0102 give "*0101,*0102", and a single 0501 gives "*0501,*0501". The
    // count is that of the entries, so heading words do not add to it, and a pair such as
    // 0401/0402 is one entry.
    for (const std::string& entry : entries) text += (text.empty() ? "*" : ",*") + entry;
    if (entries.size() == 1 && !Contains(text, "?") && !Contains(text, invalid)) text = text + "," + text;
    if (entries.size() > 2) text = "!!!_" + text;
    return WithoutBlanks(text);
}

// DQA1 alleles added by the window names of tubes 3 and 4.
std::vector<std::string> Dqa1WindowAlleles(int third, int fourth) {
    // The arguments are positions in the window name lists, -1 for a name not found. A pair that
    // is not listed, including one with -1, adds no allele.
    if (third == 0 && fourth == 0) return {"0101"};
    if (third == 1 && fourth == 0) return {"0102"};
    if (third == 1 && fourth == 1) return {"0103"};
    if (third == 1 && fourth == 2) return {"0102", "0103"};
    if (third == 2 && fourth == 0) return {"0101", "0102"};
    if (third == 2 && fourth == 2) return {"0101", "0103"};
    return {};
}

// Names are compared as whole entries, so "14" does not match "14-1" or "1403". Groups that are
// only noted reach the genotype through the flags in HlaDrb1Genotype.
struct Drb1Group {
    const char* Name;
    const char* Adds;  // nullptr: the group is only noted
};

// In the order the groups are looked for.
constexpr Drb1Group kDrb1Groups[] = {
    {"01", "*01"},   {"03", "*03"},  {"04", "*04"}, {"08", "*08"},   {"09", "*09"}, {"11", "*11"},
    {"12", "*12"},   {"13a", nullptr}, {"13b", nullptr}, {"14-1", "*14"}, {"14", "*14"}, {"14-2", nullptr},
    {"1403", nullptr}, {"15", "*15"}, {"16", "*16"}, {"10", "*10"},   {"07", "*07"},
};

}  // namespace

// With "0501" and "-" in tubes 1 and 2, and window positions 1 and 0 in tubes 3 and 4, the alleles
// are 0501 and 0102 and the text is "*0102,*0501".
std::string HlaDqa1Genotype(const ResultTableInput& frame, std::string_view resultsText, const TEST_INFO& test) {
    const std::string& invalid = frame.Texts.Invalid;
    std::vector<std::string> results;
    for (const std::string& line : SplitLines(resultsText)) results.push_back(TrimText(line));
    std::vector<std::string> alleles;
    for (std::size_t i = 0; i < 2 && i < results.size(); ++i) {
        if (results[i] == "-" || results[i] == invalid) continue;
        for (const std::string& part : SplitListItems(WithoutBlanks(results[i]), ","))
            if (!part.empty()) alleles.push_back(part);
    }
    bool undetermined = false;
    // Tubes 3 and 4 take part only in a sample of four tubes.
    if (results.size() == 4) {
        // The window names hold one group per tube, separated by "~~"; as lines, numbers 2 and 3
        // belong to tubes 3 and 4.
        const std::vector<std::string> lines = SplitLines(ReplaceAllText(test.Hla.HLA_MC_Names, "~~", kLineBreak));
        const auto index = [&](int line, const std::string& result) {
            return FindNoCase(SplitListItems(line < static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(line)] : "", ";"),
                              result);
        };
        if (!Contains(results[2], "?") && !Contains(results[3], "?")) {
            const int third = index(2, results[2]);
            const int fourth = index(3, results[3]);
            for (const std::string& a : Dqa1WindowAlleles(third, fourth)) alleles.push_back(a);
            // A known window in tube 3 with an unknown one in tube 4 adds no allele, so the
            // heading gets a "?" instead.
            if (third >= 0 && fourth < 0) undetermined = true;
        }
    }
    std::vector<std::string> entries;
    // DqHeading has already put these two words in front. Left in, they would get a "*" and count
    // as alleles.
    for (const std::string& a : UniqueSorted(alleles))
        if (a != "?" && !(!invalid.empty() && platform::EqualNoCaseUtf8(a, invalid))) entries.push_back(a);
    return DqGenotypeText(DqHeading(results, invalid, undetermined), entries, invalid);
}

std::string HlaDqb1Genotype(const ResultTableInput& frame, std::string_view resultsText) {
    std::vector<std::string> results;
    for (const std::string& line : SplitLines(resultsText)) results.push_back(TrimText(line));
    if (results.size() < 6) return {};
    const std::string& T1 = results[0];
    const std::string& T2 = results[1];
    const std::string& T3 = results[2];
    const std::string& T4 = results[3];
    const std::string& T5 = results[4];
    const std::string& T6 = results[5];
    const auto has = [](const std::string& text, const char* part) { return Contains(text, part); };
    std::vector<std::string> list;
    const auto add = [&](std::string entry) { list.push_back(std::move(entry)); };

    // An allele group counts here when two tubes agree on it: tube 1 gives the broad group and
    // tube 5 confirms it. The rules that follow add "?" when one of the two speaks without the
    // other.
    if (has(T1, "0401") && has(T5, "0401")) add("0401/0402");
    if (has(T1, "03") && has(T5, "0305")) add("0305");
    if (!has(T1, "0401") && !has(T1, "03") && (has(T5, "0401") || has(T5, "0305"))) add("?");
    if (!has(T5, "0401") && has(T1, "0401")) add("?");
    // A 03 in tube 1 needs support from tube 3, 4 or 5.
    if (has(T1, "03") && !has(T5, "03") && !has(T3, "03") && !has(T4, "03")) add("?");
    // Compared as a whole entry, since a substring test would also find "02" in "0302".
    if (InList(SplitListItems(WithoutBlanks(T1), ","), "02")) add("02");
    if (has(T2, "0601")) add("0601");
    if (has(T2, "0602-8")) add("0602-8");
    // Tube 2 tells the 05 group and tube 6 its alleles, so each needs the other: 05 with "-" in
    // tube 6 is doubtful, and so is an allele in tube 6 without 05.
    if (has(T2, "05") && T6 == "-") add("?");
    for (const std::string& raw : SplitListItems(T6, ",")) {
        const std::string part = TrimText(raw);
        if (part.empty() || part == "-") continue;
        add(has(T2, "05") ? part : std::string("?"));
    }
    bool group03 = false;
    // Tubes 3 and 4 split the 03 group and are read only when tube 1 shows it. When both alleles
    // rose, the joined text is taken apart so that they count as two entries.
    const auto group03Tube = [&](const std::string& T, const char* first, const char* second) {
        if (T.empty() || T == "-" || !has(T1, "03")) return;
        if (has(T, first) && has(T, second)) {
            add(first);
            add(second);
        } else {
            add(T);
        }
        group03 = true;
    };
    group03Tube(T3, "0302", "0303");
    group03Tube(T4, "0301", "0304");
    // With "0401, 03" in tube 1, "0401, 0305" in tube 5, "0302" in tube 3 and "-" elsewhere,
    // dropping 0305 leaves 0302 and 0401/0402 instead of three entries.
    if (InList(list, "0305") && group03 && InList(list, "0401/0402")) RemoveFirst(list, "0305");
    if ((has(T3, "03") || has(T4, "03")) && !has(T1, "03")) add("?");
    // With "02, 03" in tube 1, "0302, 0303" in tube 3 and "-" elsewhere, the rules above give 02,
    // 0302 and 0303. This replaces the whole list, so the result is "*02,*0303" without the "!!!_"
    // mark.
    if (has(T1, "03") && has(T1, "02") && has(T3, "0302") && has(T3, "0303") && has(T2, "-") && has(T4, "-") && has(T5, "-") &&
        has(T6, "-"))
        list = {"02", "0303"};
    if (has(T3, "?") || has(T4, "?")) add("?");

    std::string text = DqGenotypeText(DqHeading(results, frame.Texts.Invalid, false), UniqueSorted(list), frame.Texts.Invalid);
    text = ReplaceAllText(text, "*0401/0402", "*0401/*0402");
    return ReplaceAllText(text, "*0502/0504", "*0502/*0504");
}

std::string HlaDrb1Genotype(const ResultTableInput& frame, std::string_view names, std::string_view marks,
                            std::string_view verdicts) {
    std::vector<std::string> list;
    // One doubtful or invalid tube is enough to give up the whole sample.
    if (Contains(verdicts, "?") || Contains(verdicts, frame.Texts.Invalid)) {
        list = {"?"};
    } else {
        bool g11 = false, g13a = false, g13b = false, g141 = false, g142 = false, g1403 = false;
        const std::vector<std::string> nameLines = SplitLines(names);
        const std::vector<std::string> markLines = SplitLines(marks);
        for (std::size_t i = 0; i < nameLines.size(); ++i) {
            const std::vector<std::string> tubeNames = SplitListItems(nameLines[i], "\t");
            const std::vector<std::string> tubeMarks = SplitListItems(i < markLines.size() ? markLines[i] : std::string(), "\t");
            for (const Drb1Group& group : kDrb1Groups) {
                // The position of the name is the channel, and the mark at that position must be
                // exactly "+". A missing mark line or item leaves the group out.
                const int at = FindNoCase(tubeNames, group.Name);
                if (at < 0 || static_cast<std::size_t>(at) >= tubeMarks.size() || tubeMarks[static_cast<std::size_t>(at)] != "+")
                    continue;
                if (group.Adds) list.push_back(group.Adds);
                const std::string_view name = group.Name;
                g11 = g11 || name == "11";
                g13a = g13a || name == "13a";
                g13b = g13b || name == "13b";
                g141 = g141 || name == "14-1";
                g142 = g142 || name == "14-2";
                g1403 = g1403 || name == "1403";
            }
        }
        // Both helpers look at the list as it stands at the call, so each rule below sees what
        // earlier ones added or removed and their order matters.
        const auto in = [&](const char* entry) { return InList(list, entry); };
        const auto listText = [&] { return JoinItems(list, kLineBreak); };
        const bool both13 = g13a && g13b;
        // The *03 group is accepted only together with 13a.
        if (in("*03") && !g13a) list.push_back("?");
        // 13a, 13b and 14-2 alone give "*13/14,*14". With another group already listed, only *14
        // is added.
        if (both13 && (g142 || g1403)) {
            if (list.empty()) list.push_back("*13/14");
            if (!in("*14")) list.push_back("*14");
        } else if (both13) {
            list.push_back("*13");
        }
        // Here *03 accounts for 13a and *11 for 13b, so *13 is not needed to explain them.
        if (Contains(listText(), "*03") && Contains(listText(), "*11") && Contains(listText(), "*13")) RemoveFirst(list, "*13");
        // 14-2, 1403, 13a and 13b tell nothing on their own. Each must be backed by the groups
        // named in its condition, otherwise the sample becomes "?".
        if (g142 && !both13) list.push_back("?");
        if (g1403 && !both13) list.push_back("?");
        if (g13a && !(in("*03") || g13b || g141)) list.push_back("?");
        if (g13b && !(in("*11") || g13a)) list.push_back("?");
        // With 11 and 14-1 both positive, *14 is dropped or merged when other groups are present:
        // 04, 11 and 14-1 give "*04,*11".
        if (g11 && g141) {
            for (bool holds : {in("*01"), g13a && in("*03"), in("*04"), in("*07"), in("*08"), in("*09"), in("*10")})
                if (holds) RemoveFirst(list, "*14");
            // 11, 13b and 14-1 give "*11,*11/14".
            if (g13b && !g13a) {
                RemoveFirst(list, "*14");
                list.push_back("*11/14");
            }
            if (in("*12")) RemoveFirst(list, "*14");
            // 11, 13a, 13b and 14-1 give "*11,*13/14".
            if (both13 && !g142) {
                RemoveFirst(list, "*14");
                RemoveFirst(list, "*13");
                list.push_back("*13/14");
            }
            if (in("*15")) RemoveFirst(list, "*14");
            if (in("*16")) RemoveFirst(list, "*14");
            // Comes last because it tests what the removals above have left: 11 and 14-1 alone
            // give "*11,*11/14".
            if (list.size() == 2 && in("*11") && in("*14") && !g13a && !g13b && !g142) {
                RemoveFirst(list, "*14");
                list.push_back("*11/14");
            }
        }
    }
    // A single group stands for both alleles, so *15 becomes "*15,*15". An empty list stays empty
    // and gives an empty text.
    if (list.size() == 1) list.push_back(list.front());
    SortNoCase(list);
    std::string text = JoinItems(list, ",");
    if (!text.empty() && text.back() == ',') text.pop_back();
    if (list.size() > 2) text = "!!!_" + text;
    // Runs after doubling and the "!!!_" mark because one "?" in the list replaces the whole text,
    // whatever groups were found.
    if (InList(list, "?")) text = "?";
    return text;
}

}  // namespace lumora
