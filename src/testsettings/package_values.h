// The per-target values of the package dialogs (HPV, immunity, qualitative package): entry
// tube x 4 + channel of ";"-terminated texts, the grid rows of the named targets and their
// "tube/channel" labels, and the number forms those dialogs read and write.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

inline constexpr int kPackageChannels = 4;

// The entries of a stored list: every ";" ends one (a last entry without it counts too).
std::vector<std::string> SplitEntries(std::string_view text);
// The entries read as numbers ("%lf" from their start, "," read as "."): `count` values, 0 for
// an entry that is missing or starts with no number.
std::vector<double> EntryValues(std::string_view text, int count);
std::vector<int> EntryInts(std::string_view text, int count);
// Each value as printf("%W.Dlf") followed by ";", or "%d" followed by ";".
std::string JoinFixedEntries(const std::vector<double>& values, int width, int decimals);
std::string JoinIntEntries(const std::vector<int>& values);

// A target of a package that takes a grid row: its tube line t and name c (c < 4) and its name.
struct PackageTarget {
    int Tube = 0;
    int Channel = 0;
    std::string Name;
    int Entry() const { return Tube * kPackageChannels + Channel; }
};
// Every name of the first `tubeCount` lines of a tube-name text (names split at ";", at most
// four a line): `named` keeps only those that are neither empty nor "-" after trimming.
std::vector<PackageTarget> PackageTargets(std::string_view tubeNames, int tubeCount, bool named = true);

// The row label "t/c" (both from 1) and the entry a label stands for; nothing for a label that
// does not read as two numbers or names an entry outside 0 .. entries - 1.
std::string PackageRowLabel(int tube, int channel);
std::optional<int> EntryOfRowLabel(std::string_view label, int entries);

// A value cell's number ("%lf", "," read as "."); nothing when the text starts with none.
std::optional<double> CellNumber(std::string_view text);
// The value rounded to one decimal, halves to the even tenth.
double RoundOneDecimal(double value);
// printf("%W.Dlf") with a point, trimmed of the blanks in front.
std::string FixedText(double value, int width, int decimals);

// The key rule of the value grids: digits, Backspace, Enter and one "." (a "," goes in as "."),
// everything else refused. `text` is the cell's text without its selected part.
struct GridKey {
    bool Accept = false;
    char Insert = 0;
};
inline constexpr char kCellBackspace = '\b';
inline constexpr char kCellEnter = '\r';
GridKey ValueGridKey(char key, std::string_view text);

}  // namespace lumora
