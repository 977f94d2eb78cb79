/*
 * Resets one well's record field by field, so the fields it does not name survive, and empties two
 * per-sample lists.
 */
#include "interpretation/result_records.h"

namespace lumora {

void ResetTubeResult(BIOCENOSE_ANALYSIS& r, int position) {
    r.Status = 0;
    r.Text1.clear();
    r.Text2.clear();
    r.Text3.clear();
    r.Text4.clear();
    r.Text5.clear();
    r.Position = position;
}

void ClearImmunityList(ResultRecords& records) { records.ImmunityList.clear(); }

void ClearSnp4List(ResultRecords& records) { records.Snp4List.clear(); }

}  // namespace lumora
