/*
 * Counts and looks up measurement lines by the kind in the first word of their header rows, with
 * kinds 1 and 2 treated alike.
 */
#include "analysis/measure_kinds.h"

namespace lumora {

namespace {

int KindGroup(int kind) { return kind == 2 ? 1 : kind; }

}  // namespace

void CountMeasuresByKind(const std::int32_t* header, int lines, int& amplification, int& melting) {
    amplification = 0;
    melting = 0;
    for (int l = 0; l < lines; ++l) {
        const int kind = MeasurementKind(header[l * 5]);
        if (kind == 1 || kind == 2) ++amplification;
        if (kind == 3) ++melting;
    }
}

void FindMeasuresOfKind(const std::int32_t* header, int line, int repeats, int& sameKindLines, int& previousLine) {
    sameKindLines = 0;
    previousLine = 0;
    if (line <= 0) return;
    const int stride = 5 * repeats;
    const int group = KindGroup(MeasurementKind(header[line * 5]));
    int count = 0;
    for (int l = 0; l <= line; l += stride) {
        if (KindGroup(MeasurementKind(header[l * 5])) != group) continue;
        ++count;
        if (l < line) previousLine = l;
    }
    sameKindLines = count * stride - stride;
}

}  // namespace lumora
