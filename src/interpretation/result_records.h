// The result records the result pages leave behind for the assay reports and the exports: one
// record per well (TubeResults), one per sample group (the Info_COPY records), and the
// per-sample lists of the immunity and own-SNP pages.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "analysedrun/analysis_frame_data.h"

namespace lumora {

// One well's result texts; which text carries what is each family's own.
struct BIOCENOSE_ANALYSIS {
    std::int32_t Status = 0;  // flags or a count by family, 0 when reset
    std::string Text1;
    std::string Text2;
    std::string Text3;
    std::string Text4;
    std::string Text5;
    std::string Text6;
    std::string Text7;
    std::int32_t Position = 0;  // the tube's place in its sample group, 0 for the first tube
    std::string Text8;          // not written by the results table
};

// What a page does to a well's record before it fills it: status 0, texts 1 to 5 empty, the
// position set; texts 6 to 8 are kept.
void ResetTubeResult(BIOCENOSE_ANALYSIS& record, int position);

// One sample group's results: numeric group results in field order, the group's result text
// and its conclusion (ordinary blanks).
struct BIOCENOSE_INFO {
    std::array<double, 7> Values{};
    std::string ResultText;
    std::string Conclusion;
};

// Per-sample record of the immunity page.
struct ImmunityParams {
    std::vector<double> Values;
    std::vector<std::int32_t> Colors;
    std::string Marks;
    std::string Norms;
    double Result = -1.0;
    std::string Conclusion;
};

// Per-sample record of the own-SNP (Cp_All_My) page: target names, allele labels and genotype
// lines, tab-separated, and a text the reports do not read.
struct Snp4Params {
    std::string TestNames;
    std::string Alleles;
    std::string GenotypeCodes;
    std::string Reserved;
};

struct ResultRecords {
    std::array<BIOCENOSE_ANALYSIS, kMaxTubes> TubeResults;  // indexed by well
    // Info_COPY's result records: entry s belongs to sample group s of the frame's groups
    // (AnalysisFrameData::Replicates: count, comma-separated wells, sample names).
    std::vector<BIOCENOSE_INFO> SampleInfo;
    std::vector<ImmunityParams> ImmunityList;  // in sample order
    std::vector<Snp4Params> Snp4List;          // in sample order
    // TAnalysisPCR::BiocenoseGroupNames: the three flora groups of the biocenosis kit
    // (mycoplasmas, facultative anaerobes, obligate anaerobes) as its language file names them.
    std::array<std::string, 3> BiocenoseGroupNames;
    // The qualitative-package and own-SNP pages show percentages in their result column.
    bool PercentShown = false;
};

void ClearImmunityList(ResultRecords& records);
void ClearSnp4List(ResultRecords& records);

}  // namespace lumora
