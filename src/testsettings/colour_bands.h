// The colour bands of the biocenosis settings: for one comment entry at a time the borders that
// cut a target's result scale into bands, set on five track bars whose positions stand for
// values on the relative, absolute or qualitative scale, and the colours of the bands.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "testsettings/biocenose_settings.h"

namespace lumora {

enum class BandScale { Relative = 0, Absolute = 1, Qualitative = 2 };

inline constexpr int kBandBars = 5;
inline constexpr int kRelativeMin = 1, kRelativeMax = 15000;
inline constexpr int kAbsoluteMin = 0, kAbsoluteMax = 1000;

// A stored relative border and the position that stands for it (truncated), and back.
int RelativePosition(double border);
double RelativeBorder(int position);
int AbsolutePosition(double value);
double AbsoluteValue(int position);

// The border page's state over the dialog's border and colour tables.
class ColourBandEditor {
public:
    explicit ColourBandEditor(BiocenoseSettings& settings);

    // The page shown with the dialog: the bars set from entry 0 on the relative formula while
    // the dialog is not yet shown (texts only, nothing pushed or stored); then `Shown`.
    void Prepare();
    bool Shown = false;

    // TrackBarNChange for a bar (0..4) set to a position (held to its range): its text, then,
    // once shown, the neighbours pushed and the entry's borders stored.
    void SetBar(int bar, int position);
    // CommentsBox_BorderCloseUp: the entry's borders onto the bars (which store them again,
    // quantised to the positions).
    void ChooseEntry(int entry);
    // RadioGroup_TypeAnalysisClick.
    void ChooseScale(BandScale scale);
    // PlusMinus_Click on bar 0..4.
    void PlusMinus(int bar, bool plus);

    int Entry() const { return entry_; }
    BandScale Scale() const { return scale_; }
    int Position(int bar) const { return pos_[static_cast<std::size_t>(bar)]; }
    int Minimum(int bar) const { return min_[static_cast<std::size_t>(bar)]; }
    int Maximum(int bar) const { return max_[static_cast<std::size_t>(bar)]; }
    const std::string& Text(int bar) const { return text_[static_cast<std::size_t>(bar)]; }
    // The colour slot of colour box `box` (its tag, 0..6) on the chosen scale.
    int ColourSlot(int box) const;
    int32_t& Colour(int box);
    // The rows of the border list: entries 0 to 5, their 16 borders " %5.3lf" each.
    std::vector<std::string> BorderList() const;

private:
    void Changed(int bar);
    void Push(int bar, int position);
    void Store();
    void Place(int bar, int position);

    BiocenoseSettings& s_;
    int entry_ = 0;
    BandScale scale_ = BandScale::Relative;
    bool bordersLive_ = true;
    std::array<int, kBandBars> pos_{};
    std::array<int, kBandBars> min_{};
    std::array<int, kBandBars> max_{};
    std::array<std::string, kBandBars> text_;
};

}  // namespace lumora
