// The immunity settings dialog's rules: the value grid, and for six immunity indicators the
// borders that cut each indicator's scale into colour bands with the band colours; the borders
// are set on track bars of 0..10000 positions whose scale is linear or logarithmic.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "testsettings/package_settings.h"

namespace lumora {

inline constexpr int kImmunityBorders = 15;
inline constexpr int kImmunityColors = 21;
inline constexpr int kImmunityBarMax = 10000;
inline constexpr int kWhite = 16777215;

enum class ImmunityScale { Tenths, Whole, Logarithmic };
struct ImmunityIndicator {
    const char* Name;
    int FirstBorder;
    int Bars;        // borders (and track bars) of the indicator
    int FirstColor;  // its colours are Bars + 1 slots from here
    ImmunityScale Scale;
    double Factor;   // logarithmic scales
    double SmallBelow;  // the "%5.1lf" form below this value (then "%5.0lf")
};
extern const std::array<ImmunityIndicator, 6> kImmunityIndicators;

struct ImmunityInput {
    PackageInput Package;
    std::string BorderText;
    std::string ColorText;
};
ImmunityInput ImmunityInputOf(const TEST_INFO& test);

struct ImmunityBands {
    std::array<double, kImmunityBorders> Borders{};
    std::array<int, kImmunityColors> Colors{};
};
// Exactly 15 (21) entries read each ("%lf", 0; "%d", white); any other count gives all 0 (all
// white).
ImmunityBands ReadImmunityBands(const std::string& borderText, const std::string& colorText);
std::string ImmunityBorderText(const ImmunityBands& bands);  // "%6.3lf;" each
std::string ImmunityColorText(const ImmunityBands& bands);   // "%d;" each

// The position of a value on an indicator's bars and back; the text a value box shows (which is
// also the precision the value is stored with).
int ImmunityPosition(const ImmunityIndicator& indicator, double value);
double ImmunityValue(const ImmunityIndicator& indicator, int position);
std::string ImmunityValueText(const ImmunityIndicator& indicator, double value);

// The border page: the chosen indicator and its three bars.
class ImmunityBorderEditor {
public:
    explicit ImmunityBorderEditor(ImmunityBands& bands) : bands_(bands) {}
    // CommentsBox_BorderCloseUp: the bars set from the indicator's borders, then the values
    // computed again as after a movement of bar 1 (so they are quantised to the bars).
    void ChooseIndicator(int indicator);
    // A bar moved (0..2): the others keep their order, then the indicator's values.
    void MoveBar(int bar, int position);
    // Plus (+1) or minus (-1) on a bar: 100 positions on the linear scales, 1 on the logarithmic.
    void Step(int bar, int direction);
    int Indicator() const { return indicator_; }
    int Position(int bar) const { return positions_[static_cast<std::size_t>(bar)]; }
    std::string BarText(int bar) const;
    // The colour slot of colour box k (0..3) of the indicator.
    int ColorSlot(int box) const { return kImmunityIndicators[static_cast<std::size_t>(indicator_)].FirstColor + box; }
    // How many bars and colour boxes the indicator shows.
    int VisibleBars() const { return kImmunityIndicators[static_cast<std::size_t>(indicator_)].Bars; }

private:
    void Order(int moved);
    void ComputeValues();
    ImmunityBands& bands_;
    int indicator_ = 0;
    std::array<int, 3> positions_{};
};

// Apply: the grid's rows (three value columns) and the bands as the five texts into the target
// record; the index of the first row that reads no number, and then nothing is written.
std::optional<std::size_t> ApplyImmunity(PackageGrid& grid, const std::vector<PackageRowCells>& rows,
                                         const ImmunityBands& bands, const FamilyTarget& target);

}  // namespace lumora
