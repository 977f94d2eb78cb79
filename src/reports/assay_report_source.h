// What the patient reports of the assay families read of the open analysis: the frame's tube
// tables and sample groups, the result records the result pages left, the test table, the run's
// fluorescence, the saved patient records of the run and the program's folders and texts. The
// analysis frame fills it when a report command runs. The reports change nothing of it but the
// two things their design gives them: the biocenosis report writes adjusted comment lists back
// into the test table, and every report merges the patient records the user edited back into
// the run's list when it closes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "interpretation/result_records.h"
#include "shell/medic_info.h"
#include "shell/well_names.h"
#include "testdefs/test_info.h"
#include "analysedrun/analysis_frame_data.h"
#include "analysedrun/analysis_view.h"

namespace lumora {

struct AssayReportSource {
    const AnalysisFrameData* Frame = nullptr;
    const ResultRecords* Results = nullptr;
    TestTable* Tests = nullptr;
    int CountTest = 0;
    // TMainForm::MedicInfoList: read when the records are built, merged into when the form closes.
    MedicInfoList* MedicInfo = nullptr;
    // TAnalysisPCR::SampleInfoEdited: set when the form closes with edited sample information,
    // so that the run is not left or closed without the question to save it. A form closed
    // without edits leaves an earlier form's mark as it is.
    bool* SampleInfoEdited = nullptr;

    PlateGeometry Plate;
    ViewModes Modes;  // LocateColumn, LocateProtocol (the SNP report's tube order)
    ProtocolRowWellFunction ProtocolRowWell;
    std::span<const std::int32_t> TubeColors;  // Ana_ColorPump (0x00BBGGRR)
    // RunFluor of the loaded run ((channel x TubeCount + tube) x PointsCount + point).
    const std::vector<double>* RunFluor = nullptr;
    int DeviceType = 0;

    // The frame's texts: DateCurrentResult, "Invalid_str", "Unknown_str", "Result_str",
    // "AZF_SRY_str" and the synonym table "MultiLangValue_str".
    std::string DateText;
    // The text of the frame's test choice Test_Type (it begins with the chosen test's number).
    std::string TestTypeText;
    std::string InvalidText;
    std::string UnknownText;
    std::string ResultWord;
    std::string AzfSryText;
    std::string NameTable;

    std::filesystem::path LanguageFile;
    std::filesystem::path ApplicationDir;
    int IdLang = 0;
    std::string ResultDir;
    // The further preferences' "ReplaceBiocenoseComments" (the note below the conclusion).
    bool ReplaceBiocenoseComments = false;

    const TEST_INFO* Test(int index) const {
        return Tests && index >= 0 && index < CountTest && index < MaxTests ? &(*Tests)[static_cast<std::size_t>(index)] : nullptr;
    }
    TEST_INFO* MutableTest(int index) const {
        return Tests && index >= 0 && index < CountTest && index < MaxTests ? &(*Tests)[static_cast<std::size_t>(index)] : nullptr;
    }
    int TubeCount() const { return Frame ? std::min(Frame->TubeCount, kMaxTubes) : 0; }
    int SampleGroupCount() const;
    // Group g's name (Info_COPY's name of the group) and its wells as tube indexes; a well name
    // that names no tube of the plate is left out.
    std::string SampleGroupName(int group) const;
    std::string SampleGroupWellText(int group) const;
    std::vector<int> SampleGroupTubes(int group) const;
    // The test index of a tube, -1 for a tube outside the plate.
    int TubeTest(int tube) const;
    // The tube's quantity (ConcValue) in a channel.
    double Conc(int channel, int tube) const;
};

}  // namespace lumora
