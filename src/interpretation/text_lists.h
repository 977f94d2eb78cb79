// Short texts of numbers and names kept in the test settings, with their own separators ("~~"
// between groups, ";" between items, blanks between numbers): a number of a separated list,
// the melting windows and window names of a group and their write-back after a window drag,
// and the two list texts of the genotype reports (grouped and sorted).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

// The items of a text cut at every separator, by the line rules of a string list (a separator
// at the end adds no empty item).
std::vector<std::string> SplitListItems(std::string_view text, std::string_view separator);

// Every occurrence of `from` replaced by `to` (nothing for an empty `from`).
std::string ReplaceAllText(std::string_view text, std::string_view from, std::string_view to);

// The items joined with the separator between them.
std::string JoinItems(const std::vector<std::string>& items, std::string_view separator);

// The order of the sorted string lists: letter case ignored (ASCII and Cyrillic), by code page
// 1251; equal entries keep their order.
bool LessNoCase(const std::string& a, const std::string& b);
void SortNoCase(std::vector<std::string>& items);

// Position of the first item equal to `entry` without regard to letter case, -1 when none is.
int FindNoCase(const std::vector<std::string>& items, std::string_view entry);

// ValueFromList: the number ("%lf") at `index` of the separated list; 0 when the index is
// outside the list or the item does not start with a number.
double ValueFromList(std::string_view list, std::string_view separator, int index);

// The three melting windows of a group: lower 0, upper 0, lower 1, upper 1, lower 2, upper 2.
using McWindowSet = std::array<double, 6>;

// ReadMcTempValues: the windows of group `group` of a melting-window text. Only a group of
// exactly four items changes the set: it is cleared, item 0 gives the three lower bounds and
// item 1 the three upper bounds ("%lf %lf %lf"; numbers that do not read stay 0).
void ReadMcTempValues(std::string_view text, McWindowSet& windows, int group);

// ReadMcNames: the three window names of group `group`; only a group of exactly three items
// changes them.
void ReadMcNames(std::string_view text, std::array<std::string, 3>& names, int group);

// WriteMcTempValues: writes the set into items 0 and 1 of group `group` ("%4.1lf %4.1lf
// %4.1lf" each), keeping its other items and every other group; the items are joined each
// followed by ";", the groups each followed by "~~". False, with the text unchanged, when the
// text has no such group or the group has fewer than two items.
bool WriteMcTempValues(std::string& text, const McWindowSet& windows, int group);

// GroupListText: "key:item" entries separated by "," regrouped as "key(item,item)" groups,
// keys in order of first appearance (letter case ignored), items and groups sorted without
// regard to case, groups joined with ", ". An empty text is left as it is.
void GroupListText(std::string& text);

// SortListText: the entries separated by `separator` sorted without regard to case and joined
// with ", ". An empty text is left as it is.
void SortListText(std::string& text, std::string_view separator);

}  // namespace lumora
