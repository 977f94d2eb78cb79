// Placing a block of tubes of one test at the end of one of the protocol grids: samples,
// standards, positive and negative controls, with numbers, names, roles, concentrations,
// probe names and plate marks; a block that does not fit beside the rows already there is
// refused as a whole.
#pragma once

#include <string>
#include <vector>

#include "protocol/protocol_arrays.h"
#include "protocol/protocol_state.h"

namespace lumora {

class TestTable;

// Texts of the placement (common section, and the add-test dialog's own "AmountPump_str").
struct TubeBlockTexts {
    std::string Sample_str, Standart_str, ControlPlus_str, ControlMinus_str, Attention_str, AmountPump_str;
};

// The add-test dialog's choices as the placement reads them.
struct TubeBlockRequest {
    int Test = 0;  // index into the dialog's working table
    bool Samples = false, Standards = false, PositiveControls = false, NegativeControls = false;
    int NumSample = 0, NumCopySample = 1, NumStandart = 0, NumCopyStandart = 1, NumKplus = 0, NumKminus = 0;
    int TubesPerSample = 0;  // N: the number shown in Label_MultiTest
    bool IsMultiTest = false;
    int ComponentCount = 0;
    int MultiTestIndex = -1;
    std::vector<std::string> Components;  // List_MultiTest
    bool StandardsFileUsed = false;       // Box_AdditionalStandart checked with an existing file
    std::string StandardsFile;
    std::vector<std::string> StandardConcTexts;  // column 1 of Standart_Grid, rows 1 ..
    TubeBlockTexts Texts;
};

struct TubeBlockResult {
    bool Refused = false;    // the block was not written; Caption and Message say why
    std::string Caption, Message;
    int TargetGrid = 0;      // 0 Grid_Protocol, 1 Biocenose_Protocol
    int RowsWritten = 0;
};

// PlaceTubeBlock. The working table's multi-test of Type_MultiTest 2 gets the kind 0x20001.
TubeBlockResult PlaceTubeBlock(ProtocolState& state, TestTable& working, int testCount, const TubeBlockRequest& request,
                               const ProbeNameLayout& layout = {});

// The first run of digits of the last line of the name column that contains `sampleText`
// (the header line when none does); 0 when that line holds no digit.
int FindLastSampleNumber(const std::vector<std::string>& nameColumn, const std::string& sampleText);

}  // namespace lumora
