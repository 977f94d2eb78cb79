// The program's side of the outside report library: the callbacks it is given (as a C table
// over the program's functions), what each callback does to the run, and the small rules of the
// Cp_All result panel the library draws in the analysis frame.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysedrun/run_buffers.h"
#include "shell/medic_info.h"
#include "shell/well_names.h"
#include "testdefs/report_library.h"
#include "testdefs/report_plugin.h"
#include "testdefs/test_info.h"
#include "analysedrun/analysis_frame_data.h"

namespace lumora {

// The callbacks the library calls, as program functions; the C table points at trampolines
// that never let an exception reach the library.
class ReportHost {
public:
    ReportHost();
    ReportHost(const ReportHost&) = delete;
    ReportHost& operator=(const ReportHost&) = delete;

    std::function<void(const std::string& data, const std::string& hash)> SetReportDataAndSave;
    std::function<void(const std::string& sample, const std::string& field, const std::string& value)> SetSampleInfoField;
    std::function<void()> CreateProtocolXmlFile;
    std::function<void(bool show, int percent, const std::string& status)> ShowReportProgress;
    std::function<void(const std::string& settings)> StoreTestReportSettings;
    std::function<void(const std::string& wellName)> SelectTubeByWellName;

    const LumoraReportHost* Table() const { return &table_; }
    static LumoraSelectTubeFn SelectTubeFunction();
    void* Self() { return this; }

private:
    LumoraReportHost table_{};
};

// The analysis frame's binding of the library for its whole life: loaded and initialised with
// the callbacks when the frame is made, its result panel closed and the library freed with it.
struct ReportLibraryLink {
    std::unique_ptr<ReportLibrary> Library;
    ReportHost Host;
    ReportLibraryLink() = default;
    ReportLibraryLink(const ReportLibraryLink&) = delete;
    ReportLibraryLink& operator=(const ReportLibraryLink&) = delete;
    ~ReportLibraryLink() {
        if (Library) Library->CloseResults();
    }
};

// A value of the library as text: a text as it is, a number in decimal, empty as empty.
std::string ReportValueText(const LumoraReportValue* value);

// SetSampleInfoField: the first record of that sample name (exact) gets the field, when the field
// is one of date, display_name, patient, age, organization, physician, note, sex and
// Results_Analysis. Unknown when there is no such record or field (nothing is set); Same when
// the record held that value already.
enum class SampleFieldSet { Unknown, Same, Changed };
SampleFieldSet SetSampleInfoField(MedicInfoList& list, std::string_view sample, std::string_view field, std::string_view value);

// StoreTestReportSettings: the test whose number the chosen item of the test list begins with
// gets the text (base64) as its report settings, when the chosen item is a single test (one of
// the items before the last two). The test's index, or nothing when nothing was stored.
std::optional<int> StoreTestReportSettings(TestTable& tests, int countTest, std::string_view settings,
                                           std::string_view chosenItemText, int chosenItem, int itemCount);

// ShowReportProgress's position: at most 100, not below 0.
int ReportProgressPosition(int percent);

// UpdateReportTubeStatus's text: a blank, then "," and the name of each tube not selected.
std::string UnselectedTubesText(std::span<const std::uint8_t> selected, int tubeCount, const PlateGeometry& plate);

// PrepareCpAllValues: only after the load warned of channels the instrument did not measure
// (`missingChannelWarning`). For each channel the tubes use whose bit is clear in the run's
// instrument channel mask, every Ct of that channel not above 0 becomes -2.0, which the
// report library reads as "not measured".
void PrepareCpAllValues(AnalysisFrameData& frame, int fluorDeviceMask, bool missingChannelWarning);

// The caption of the Cp_All page from the report forms' lines ("$" name "$:" caption): the part
// after "$:" of the line whose name is the analysis name; nothing when no line names it.
std::optional<std::string> CpAllPageCaption(std::string_view reportFormNames, std::string_view analysisName);

}  // namespace lumora
