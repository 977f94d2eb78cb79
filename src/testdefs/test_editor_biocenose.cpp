/*
 * Keeps the probe choices of the biocenosis page as codes packed into one 32-bit word per tube,
 * one byte per channel. ChooseBiocenoseProbe changes a single cell, while RebuildBiocenoseCodes
 * recomputes the whole grid from names and may extend the probe list. Both write through WithByte,
 * so the other channels of a tube keep their bytes.
 */
#include "testdefs/test_editor_biocenose.h"

#include <cstdint>

#include "platform/codepage.h"
#include "shell/text_lines.h"

namespace lumora {

int BiocenoseTubeCount(int item) {
    switch (item) {
        case 0: return 4;
        case 1: return 8;
        case 3: return 24;
        default: return 16;
    }
}

namespace {

// Clears the channel's byte and puts the new value there: word 0x0201, channel 1, value 5 gives
// 0x0501. The arithmetic is unsigned because channel 3 reaches the sign bit.
int32_t WithByte(int32_t word, int channel, int value) {
    const int shift = 8 * channel;
    return static_cast<int32_t>((static_cast<uint32_t>(word) & ~(0xFFu << shift)) |
                                (static_cast<uint32_t>(value & 0xFF) << shift));
}

}  // namespace

void ChooseBiocenoseProbe(TEST_INFO& test, int tube, int channel, int item) {
    if (tube < 0 || tube >= BiocenoseRows || channel < 0 || channel > 3) return;
    const auto t = static_cast<size_t>(tube);
    if (item >= 0 && item < kProbeNone)
        test.Index_Biocenose[t] = WithByte(test.Index_Biocenose[t], channel, item + 1);
    else if (item == kProbeNone)
        test.Index_Biocenose[t] = WithByte(test.Index_Biocenose[t], channel, 0);
    else
        return;
    test.Index_Comments[t] = WithByte(test.Index_Comments[t], channel, 0);
}

void RebuildBiocenoseCodes(TEST_INFO& test, const std::array<std::array<std::string, 4>, BiocenoseRows>& cells,
                           const std::string& baseNames) {
    std::vector<std::string> list = SplitLines(baseNames);
    bool grown = false;
    for (int t = 0; t < BiocenoseRows; ++t) {
        for (int c = 0; c < 4; ++c) {
            const std::string name = TrimText(cells[static_cast<size_t>(t)][static_cast<size_t>(c)]);
            int code = 0;
            if (!name.empty() && name != "-") {
                size_t p = 0;
                while (p < list.size() && !platform::EqualNoCaseUtf8(list[p], name)) ++p;
                if (p == list.size()) {
                    // Appending at once lets a later cell with the same name find it and share its
                    // code. After five base names, the first new one gets 6.
                    list.push_back(name);
                    grown = true;
                }
                code = static_cast<int>(p) + 1;
            }
            auto& word = test.Index_Biocenose[static_cast<size_t>(t)];
            word = WithByte(word, c, code);
        }
    }
    if (grown) test.Names_Biocenose = JoinLinesCrLf(list);
}

std::string ShownProbeName(const std::string& name, int32_t biocenoseType) {
    if (!(biocenoseType & 1)) return name;
    std::string out = name;
    const std::string from = "КВМ", to = "ГДЧ";
    // The search resumes behind the inserted text, so replaced text is not scanned again.
    for (size_t at = out.find(from); at != std::string::npos; at = out.find(from, at + to.size()))
        out.replace(at, from.size(), to);
    return out;
}

}  // namespace lumora
