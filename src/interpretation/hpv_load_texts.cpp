/*
 * Walks the samples of a result table and, where the first tube belongs to an HPV test, turns each
 * tube's cycles into one text of loads in that tube's record. Names and coefficients are found by
 * the tube's position in its sample, cycles and records by its table index, so the two must not be
 * mixed.
 */
#include "interpretation/hpv_load_texts.h"

#include "analysis/standard_curve.h"
#include "interpretation/print_format.h"
#include "interpretation/result_cases.h"
#include "interpretation/text_lists.h"
#include "shell/text_lines.h"
#include "testdefs/test_kinds.h"

namespace lumora {

void MakeHpvLoadTexts(const ResultTableInput& input, ResultRecords& records) {
    if (!input.Frame) return;
    const ResultGrids noGrids;
    ResultFill f(noGrids, records, input);
    for (int s = 0; s < f.SampleCount(); ++s) {
        const std::vector<int> tubes = f.SampleTubes(s);
        const TEST_INFO* test = tubes.empty() ? nullptr : f.TestOf(tubes.front());
        if (!test || test->Type_Analysis != TestKind::Hpv) continue;
        const HPV_Package& hpv = test->Hpv;
        for (std::size_t k = 0; k < tubes.size(); ++k) {
            const int t = tubes[k];
            if (t < 0) continue;
            const std::vector<std::string> names = SplitListItems(GetLine(hpv.Tube_Names, static_cast<int>(k)), ";");
            std::string text;
            for (int c = 0; c < 4 && c < static_cast<int>(names.size()); ++c) {
                const std::string name = TrimText(names[static_cast<std::size_t>(c)]);
                if (name.empty() || name == "-") continue;
                double load = -1.0;
                const double ct = f.Ct(c, t);
                if (f.Valid(c, t) && ct > 0.0) {
                    // Skipped channels and tubes keep their places in the coefficient lists:
                    // position 1, channel 2 reads item 6.
                    const int item = static_cast<int>(k) * 4 + c;
                    const double a = ValueFromList(hpv.HPV_Ni_Param, ";", item);
                    const double b = ValueFromList(hpv.HPV_Ei_Param, ";", item);
                    if (a > 0.0 && b > 0.0) load = (a - ct) / b;
                }
                // An unset load stays -1.0 and prints as a dash, as does one that rounds to 0.0.
                // With a = 40, b = 2.5 and Ct = 30 the load is 4.0.
                const double rounded = RoundToTenth(load);
                text += (rounded > 0.0 ? PrintFixed(rounded, 4, 1) : std::string("-")) + "\t";
            }
            records.TubeResults[static_cast<std::size_t>(t)].Text1 = text;
        }
    }
}

}  // namespace lumora
