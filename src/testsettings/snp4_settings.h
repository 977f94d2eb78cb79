// The SNP4 settings: for every tube of the package the expected melting temperature of each
// genotype (I, II, I-II) in four channels, the melting-curve steps and the internal-control
// value, kept in the test as base64 of an XML document rooted at Property_snp4.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumora {

inline constexpr int kSnp4EntriesPerTube = 12;
inline constexpr double kSnp4MaxTemperature = 100.0;

struct Snp4Property {
    std::vector<std::string> Tmax;  // 12 entries a tube; "-" means none
    double Dt = 0.0;
    double DiffDt = 0.0;
    double Df = 0.0;
    double Ic = 0.0;
    bool UseAbs = false;
    bool UseDifference = false;
    bool UseIc = false;
};

// The settings of `tubes` tubes from the stored text: every entry "-", then what the document
// holds (Tmax lines in entry order, as far as both go; each attribute that reads). A text that
// is no base64 or no document, or lacks elements, leaves what it does not give at "-" or 0.
Snp4Property ReadSnp4Settings(std::string_view storedText, int tubes);
// Dt, difference dt and df of 0 become 1.5, 1.5 and 5.0 (the dialog's show).
void ApplySnp4Defaults(Snp4Property& settings);

// The document (declaration, encoding windows-1251) and its stored form (base64 of it).
std::string Snp4Document(const Snp4Property& settings);
std::string Snp4StoredText(const Snp4Property& settings);

// Index of the entry of a grid cell (row 1..3 = I, II, I-II; column 1..4 = channel).
int Snp4Entry(int tube, int row, int column);
// What a cell shows of its entry: the text, or empty when it reads as 0 or as no number.
std::string Snp4CellText(const std::string& entry);
// A cell edited: a number of 0 or less shows empty and above 100 shows "100", and the entry
// keeps its text; otherwise (an empty text too) the entry takes the text. Returns the cell's
// text.
std::string EditSnp4Cell(Snp4Property& settings, int tube, int row, int column, const std::string& text);

}  // namespace lumora
