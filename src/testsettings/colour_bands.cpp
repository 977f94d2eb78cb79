/*
 * Keeps five track bars, their texts and the current entry's stored borders in step. SetBar,
 * PlusMinus and ChooseEntry go through Place, which holds the position to the bar's range and
 * calls Changed; Changed writes the text and, once Shown is true, pushes neighbours and stores.
 * Edits land directly in the BiocenoseSettings passed to the constructor, which must outlive the
 * editor. Nothing here sets Shown to true, so the owner does that after Prepare.
 */
#include "testsettings/colour_bands.h"

#include <algorithm>
#include <cmath>

#include "testdefs/tests_file_formats.h"

namespace lumora {

namespace {

double Round(double v, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(v * scale) / scale;
}

}  // namespace

// A border is the logarithm of a share of 1 and a position is hundredths of a per cent: border 0
// gives 10000 (100%), and -2 gives 100 (1%).
int RelativePosition(double border) { return static_cast<int>(std::trunc(std::pow(10.0, border + 2.0) * 100.0)); }

// Position 0 would give minus infinity; the relative range starts at 1, which gives -4.
double RelativeBorder(int position) { return std::log10(Round(position / 100.0, 2)) - 2.0; }

int AbsolutePosition(double value) { return static_cast<int>(std::trunc(value * 100.0)); }

double AbsoluteValue(int position) { return Round(position / 100.0, 2); }

// Bars 2 to 4 keep this relative range for good, since ChooseScale changes only bars 0 and 1.
ColourBandEditor::ColourBandEditor(BiocenoseSettings& settings) : s_(settings) {
    min_.fill(kRelativeMin);
    max_.fill(kRelativeMax);
    pos_.fill(kRelativeMin);
    text_.fill("-5.0");
}

void ColourBandEditor::Prepare() {
    // Must come before the Place calls: while bars still hold old positions, a push or store would
    // spoil the borders being loaded.
    Shown = false;
    entry_ = 0;
    const auto& b = s_.Borders[0];
    for (int bar = 0; bar < kBandBars; ++bar) Place(bar, RelativePosition(b[static_cast<std::size_t>(bar)]));
}

void ColourBandEditor::Place(int bar, int position) {
    pos_[static_cast<std::size_t>(bar)] = std::clamp(position, min_[static_cast<std::size_t>(bar)], max_[static_cast<std::size_t>(bar)]);
    Changed(bar);
}

void ColourBandEditor::SetBar(int bar, int position) {
    if (bar < 0 || bar >= kBandBars) return;
    Place(bar, position);
}

// A neighbour moved by the order rule: its own change runs only when its position changes.
void ColourBandEditor::Push(int bar, int position) {
    const int held = std::clamp(position, min_[static_cast<std::size_t>(bar)], max_[static_cast<std::size_t>(bar)]);
    // Ends the mutual calls between Push and Changed. The order tests use >=, so two equal bars
    // push each other, and this return stops them.
    if (held == pos_[static_cast<std::size_t>(bar)]) return;
    pos_[static_cast<std::size_t>(bar)] = held;
    Changed(bar);
}

void ColourBandEditor::Changed(int bar) {
    const auto k = static_cast<std::size_t>(bar);
    const double p = pos_[k] / 100.0;
    const bool relativeText = bar >= 2 || scale_ == BandScale::Relative;
    double x = p;
    std::string percent;
    // Position 250 reads -1.60 with 2.5%, and position 1234 reads -0.91 with 12%: above 5 the per
    // cent is whole.
    if (relativeText) {
        percent = p > 5.0 ? FormatFixed(std::round(p), 0, 0) : FormatFixed(Round(p, 1), 0, 1);
        // The logarithm of zero is minus infinity, so 0.001 stands in and gives -5.
        x = std::log10(p == 0.0 ? 0.001 : p) - 2.0;
    }
    const std::string value = FormatFixed(Round(x, 2), 0, 2);
    text_[k] = relativeText ? value + "  (" + percent + "%)" : value;
    if (!Shown) return;
    // A reference, so each test sees positions already moved by the push before it. With bars at
    // 100, 200 and 300 on the relative scale, setting bar 0 to 350 carries bars 1 and 2 to 350 as
    // well.
    auto& q = pos_;
    switch (bar) {
        case 0:
            if (q[0] >= q[1] && scale_ != BandScale::Qualitative) Push(1, q[0]);
            if (scale_ == BandScale::Relative && q[0] >= q[2]) Push(2, q[0]);
            break;
        case 1:
            if (q[0] >= q[1]) Push(0, q[1]);
            if (q[1] >= q[2]) Push(2, q[1]);
            break;
        case 2:
            if (q[1] >= q[2]) Push(1, q[2]);
            if (q[0] >= q[2]) Push(0, q[2]);
            break;
        case 3:
            if (q[3] >= q[4]) Push(4, q[3]);
            break;
        case 4:
            if (q[3] >= q[4]) Push(3, q[4]);
            break;
        default:
            break;
    }
    Store();
}

void ColourBandEditor::Store() {
    if (!bordersLive_) return;
    auto& b = s_.Borders[static_cast<std::size_t>(entry_)];
    // Relative writes all five bars to slots 0 to 4, Absolute only bars 0 and 1 to slots 5 and 6.
    switch (scale_) {
        case BandScale::Relative:
            for (int k = 0; k < kBandBars; ++k) b[static_cast<std::size_t>(k)] = RelativeBorder(pos_[static_cast<std::size_t>(k)]);
            break;
        case BandScale::Absolute:
            b[5] = AbsoluteValue(pos_[0]);
            b[6] = AbsoluteValue(pos_[1]);
            break;
        case BandScale::Qualitative:
            break;
    }
}

void ColourBandEditor::ChooseEntry(int entry) {
    if (entry < 0 || entry >= BiocenoseSlots) return;
    entry_ = entry;
    // A copy is needed: the first Place may store all five bars into this same entry, overwriting
    // borders not yet read. Placing bar 2, then 1, then 0 sets each ascending border below the one
    // already placed.
    const auto b = s_.Borders[static_cast<std::size_t>(entry)];
    Place(2, RelativePosition(b[2]));
    if (scale_ == BandScale::Absolute) {
        Place(1, AbsolutePosition(b[6]));
        Place(0, AbsolutePosition(b[5]));
    } else {
        Place(1, RelativePosition(b[1]));
        Place(0, RelativePosition(b[0]));
    }
    Place(4, RelativePosition(b[4]));
    Place(3, RelativePosition(b[3]));
}

void ColourBandEditor::ChooseScale(BandScale scale) {
    bordersLive_ = false;
    scale_ = scale;
    const auto& b = s_.Borders[static_cast<std::size_t>(entry_)];
    // Both bars get their new range and position before Changed runs, so the order rule does not
    // compare positions of two different scales.
    for (int bar = 0; bar < 2; ++bar) {
        const auto k = static_cast<std::size_t>(bar);
        if (scale == BandScale::Relative) {
            min_[k] = kRelativeMin;
            max_[k] = kRelativeMax;
            pos_[k] = std::clamp(RelativePosition(b[k]), min_[k], max_[k]);
        } else {
            // Absolute and Qualitative share this branch: positions 0 to 1000 stand for 0.00 to
            // 10.00, read from slots 5 and 6.
            min_[k] = kAbsoluteMin;
            max_[k] = kAbsoluteMax;
            pos_[k] = std::clamp(AbsolutePosition(b[5 + k]), min_[k], max_[k]);
        }
    }
    bordersLive_ = true;
    Changed(0);
    Changed(1);
}

void ColourBandEditor::PlusMinus(int bar, bool plus) {
    if (bar < 0 || bar >= kBandBars) return;
    const auto k = static_cast<std::size_t>(bar);
    if (bar < 2 && scale_ == BandScale::Qualitative) return;
    // Steps follow the shown decimals: from 500 a plus gives 510 (5.1%), and the next gives 610.
    // Place cuts a step that passes the end of the range.
    int step = pos_[k] / 100.0 > 5.0 ? 100 : 10;
    if (bar < 2 && scale_ == BandScale::Absolute) step = 1;
    if (plus && pos_[k] < max_[k]) Place(bar, pos_[k] + step);
    else if (!plus && pos_[k] > min_[k]) Place(bar, pos_[k] - step);
}

int ColourBandEditor::ColourSlot(int box) const {
    // Boxes 0 to 2 use slots 7 to 9 here, and boxes 0 and 1 use slots 12 and 13 on the qualitative
    // scale; the other boxes keep one slot on every scale.
    if (scale_ == BandScale::Absolute && box < 3) return box + 7;
    if (scale_ == BandScale::Qualitative && box < 2) return box + 12;
    return box;
}

// Refers to the current entry's stored colour, so assigning to it changes the settings at once.
int32_t& ColourBandEditor::Colour(int box) {
    return s_.Colors[static_cast<std::size_t>(entry_)][static_cast<std::size_t>(std::clamp(ColourSlot(box), 0, BorderColumns - 1))];
}

std::vector<std::string> ColourBandEditor::BorderList() const {
    std::vector<std::string> rows;
    for (int e = 0; e < 6; ++e) {
        std::string row;
        for (double v : s_.Borders[static_cast<std::size_t>(e)]) row += " " + FormatFixed(v, 5, 3);
        rows.push_back(row);
    }
    return rows;
}

}  // namespace lumora
