/*
 * Handles the separated texts that settings and results are stored in. SplitListItems underlies
 * most of it: it turns the separator into line breaks and lets SplitLines cut the text. The
 * melting functions read and write groups ended by "~~" whose items are divided by ";".
 * GroupListText and SortListText rewrite a list in place, sorted without regard to letter case.
 */
#include "interpretation/text_lists.h"

#include <algorithm>

#include "analysis/number_scan.h"
#include "interpretation/print_format.h"
#include "platform/codepage.h"
#include "shell/text_lines.h"

namespace lumora {

namespace {

// Up to three numbers read one after another as "%lf %lf %lf" does; the rest keep their value.
void ReadThree(std::string_view item, double& a, double& b, double& c) {
    double* targets[3] = {&a, &b, &c};
    for (double* target : targets) {
        double v = 0.0;
        std::size_t used = 0;
        // Stops at the first item that is no number, leaving this target and the later ones
        // untouched.
        if (!ScanDouble(item, v, used)) return;
        *target = v;
        item.remove_prefix(used);
    }
}

std::string Three(double a, double b, double c) {
    return PrintFixed(a, 4, 1) + " " + PrintFixed(b, 4, 1) + " " + PrintFixed(c, 4, 1);
}

}  // namespace

std::string ReplaceAllText(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    // An empty search text matches everywhere without moving forward, so the loop would never end.
    if (from.empty()) return std::string(text);
    std::size_t start = 0;
    for (std::size_t pos = text.find(from); pos != std::string_view::npos; pos = text.find(from, start)) {
        out.append(text.substr(start, pos - start));
        out.append(to);
        // The search resumes behind the match and never looks at inserted text: replacing "aa" by
        // "b" in "aaa" gives "ba".
        start = pos + from.size();
    }
    out.append(text.substr(start));
    return out;
}

// The sort of the string lists: letter case ignored, by the order of code page 1251.
bool LessNoCase(const std::string& a, const std::string& b) {
    return platform::CompareNoCase1251(platform::ToCp1251(a), platform::ToCp1251(b)) < 0;
}

// The stable sort keeps entries that differ only in letter case in their incoming order.
void SortNoCase(std::vector<std::string>& items) { std::stable_sort(items.begin(), items.end(), LessNoCase); }

std::string JoinItems(const std::vector<std::string>& items, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += separator;
        out += items[i];
    }
    return out;
}

int FindNoCase(const std::vector<std::string>& items, std::string_view entry) {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (platform::EqualNoCaseUtf8(items[i], entry)) return static_cast<int>(i);
    return -1;
}

std::vector<std::string> SplitListItems(std::string_view text, std::string_view separator) {
    // Line breaks already in the text divide items too.
    return SplitLines(ReplaceAllText(text, separator, "\r\n"));
}

double ValueFromList(std::string_view list, std::string_view separator, int index) {
    const std::vector<std::string> items = SplitListItems(list, separator);
    // A missing item and one that is no number both give 0.0, so the caller cannot tell them from
    // a stored zero.
    if (index < 0 || index >= static_cast<int>(items.size())) return 0.0;
    double value = 0.0;
    std::size_t used = 0;
    return ScanDouble(items[static_cast<std::size_t>(index)], value, used) ? value : 0.0;
}

void ReadMcTempValues(std::string_view text, McWindowSet& w, int group) {
    const std::string line = GetLine(ReplaceAllText(text, "~~", "\r\n"), group);
    const std::vector<std::string> items = SplitListItems(line, ";");
    // Checked before the fill, so a group of another shape leaves the caller's windows as they
    // were.
    if (items.size() != 4) return;
    w.fill(0.0);
    // The first item goes to the even places and the second to the odd ones: "60 65 70" sets w[0],
    // w[2] and w[4]. Numbers missing from an item stay 0.
    ReadThree(items[0], w[0], w[2], w[4]);
    ReadThree(items[1], w[1], w[3], w[5]);
}

void ReadMcNames(std::string_view text, std::array<std::string, 3>& names, int group) {
    const std::string line = GetLine(ReplaceAllText(text, "~~", "\r\n"), group);
    const std::vector<std::string> items = SplitListItems(line, ";");
    if (items.size() != 3) return;
    for (std::size_t i = 0; i < 3; ++i) names[i] = items[i];
}

bool WriteMcTempValues(std::string& text, const McWindowSet& w, int group) {
    std::vector<std::string> groups = SplitListItems(text, "~~");
    if (group < 0 || group >= static_cast<int>(groups.size())) return false;
    std::vector<std::string> items = SplitListItems(groups[static_cast<std::size_t>(group)], ";");
    // Both items about to be overwritten must exist. On each false return the text is unchanged.
    if (items.size() < 2) return false;
    items[0] = Three(w[0], w[2], w[4]);
    items[1] = Three(w[1], w[3], w[5]);
    std::string line;
    // Items after the second are written back as read, and each item is closed by ";", the last
    // included.
    for (const std::string& item : items) line += item + ";";
    groups[static_cast<std::size_t>(group)] = line;
    std::string joined;
    for (const std::string& g : groups) joined += g + "~~";
    text = std::move(joined);
    return true;
}

// Gathers "key:item" entries by key: "B:2,A:1,b:1" becomes "A(1), B(1,2)". Keys match without
// regard to letter case and keep the spelling met first.
void GroupListText(std::string& text) {
    if (text.empty()) return;
    std::vector<std::string> keys;
    std::vector<std::vector<std::string>> items;
    for (const std::string& entry : SplitListItems(text, ",")) {
        const std::size_t colon = entry.find(':');
        const std::string key = colon == std::string::npos ? entry : entry.substr(0, colon);
        const std::string item = colon == std::string::npos ? std::string() : TrimText(entry.substr(colon + 1));
        std::size_t k = 0;
        while (k < keys.size() && !platform::EqualNoCaseUtf8(keys[k], key)) ++k;
        if (k == keys.size()) {
            keys.push_back(key);
            items.emplace_back();
        }
        // An entry without an item still registers its key, which then shows as "key()".
        if (!item.empty()) items[k].push_back(item);
    }
    std::vector<std::string> groups;
    for (std::size_t k = 0; k < keys.size(); ++k) {
        // The items pass once more through a comma list: an item holding a comma splits.
        std::vector<std::string> list = SplitListItems(JoinItems(items[k], ","), ",");
        SortNoCase(list);
        std::string joined = JoinItems(list, ",");
        if (!joined.empty() && joined.back() == ',') joined.pop_back();
        groups.push_back(keys[k] + "(" + joined + ")");
    }
    SortNoCase(groups);
    text = JoinItems(groups, ", ");
}

void SortListText(std::string& text, std::string_view separator) {
    if (text.empty()) return;
    std::vector<std::string> entries = SplitListItems(text, separator);
    SortNoCase(entries);
    // The result is joined with ", " whatever separator was read: "c;a;b" split at ";" becomes "a,
    // b, c". Duplicates stay.
    text = JoinItems(entries, ", ");
}

}  // namespace lumora
