/*
 * Connects the C callback table of the report library to std::function members of ReportHost, and
 * holds the rules for what the library's calls change in the run. A call arrives at a free
 * function with the host pointer, is turned into C++ strings and goes on to the member if one is
 * set, with exceptions stopped at that border. The remaining functions work on the sample records,
 * test table and analysis frame passed to them and do not need a ReportHost.
 */
#include "export/report_link.h"

#include <algorithm>
#include <cstdio>

#include "shell/base64.h"
#include "shell/text_lines.h"

namespace lumora {

namespace {

// The pointer must be the ReportHost address itself, as stored in table_.host or given by Self();
// a void pointer carries no type to check it by.
ReportHost* HostOf(void* host) { return static_cast<ReportHost*>(host); }

// A callback must not throw into the library: a failure is reported on the error output.
template <typename F>
void Guarded(const char* what, F&& call) {
    // An exception leaving a callback would unwind through the library's C interface, so both
    // handlers end it here and the library sees a normal return.
    try {
        call();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "report library callback %s: %s\n", what, error.what());
    } catch (...) {
        std::fprintf(stderr, "report library callback %s failed\n", what);
    }
}

void SetReportDataAndSaveCallback(void* host, const LumoraReportValue* data, const LumoraReportValue* hash) {
    Guarded("SetReportDataAndSave", [&] {
        // An unset std::function throws when called, so each trampoline tests the member first; an
        // event nobody listens to is dropped.
        if (auto& f = HostOf(host)->SetReportDataAndSave) f(ReportValueText(data), ReportValueText(hash));
    });
}

void SetSampleInfoFieldCallback(void* host, const LumoraReportValue* sample, const LumoraReportValue* field,
                                const LumoraReportValue* value) {
    Guarded("SetSampleInfoField", [&] {
        if (auto& f = HostOf(host)->SetSampleInfoField) f(ReportValueText(sample), ReportValueText(field), ReportValueText(value));
    });
}

void CreateProtocolXmlFileCallback(void* host) {
    Guarded("CreateProtocolXmlFile", [&] {
        if (auto& f = HostOf(host)->CreateProtocolXmlFile) f();
    });
}

void ShowReportProgressCallback(void* host, unsigned char show, int32_t percent, const char* status) {
    Guarded("ShowReportProgress", [&] {
        if (auto& f = HostOf(host)->ShowReportProgress) f(show != 0, percent, status ? status : "");
    });
}

void StoreTestReportSettingsCallback(void* host, const LumoraReportValue* settings) {
    Guarded("StoreTestReportSettings", [&] {
        if (auto& f = HostOf(host)->StoreTestReportSettings) f(ReportValueText(settings));
    });
}

void SelectTubeCallback(void* host, const char* wellName) {
    Guarded("SelectTubeByWellName", [&] {
        if (auto& f = HostOf(host)->SelectTubeByWellName) f(wellName ? wellName : "");
    });
}

}  // namespace

ReportHost::ReportHost() {
    // The table stores this object's address, so the host has to stay in place for as long as the
    // library may call back. The function members can be set later, since the trampolines look
    // them up at each call.
    table_.host = this;
    table_.set_report_data_and_save = SetReportDataAndSaveCallback;
    table_.set_sample_info_field = SetSampleInfoFieldCallback;
    table_.create_protocol_xml_file = CreateProtocolXmlFileCallback;
    table_.show_report_progress = ShowReportProgressCallback;
    table_.store_test_report_settings = StoreTestReportSettingsCallback;
}

// This callback is not part of the table; it is handed out separately and needs the same host
// pointer beside it.
LumoraSelectTubeFn ReportHost::SelectTubeFunction() { return SelectTubeCallback; }

// A null value, a null text and any kind other than text or integer all give an empty string.
std::string ReportValueText(const LumoraReportValue* value) {
    if (!value) return {};
    if (value->kind == LUMORA_VALUE_TEXT) return value->text ? value->text : "";
    if (value->kind == LUMORA_VALUE_INT) return std::to_string(value->number);
    return {};
}

SampleFieldSet SetSampleInfoField(MedicInfoList& list, std::string_view sample, std::string_view field, std::string_view value) {
    static const std::pair<std::string_view, std::string Medic_Info::*> kFields[] = {
        {"date", &Medic_Info::date},
        {"display_name", &Medic_Info::display_name},
        {"patient", &Medic_Info::patient},
        {"age", &Medic_Info::age},
        {"organization", &Medic_Info::organization},
        {"physician", &Medic_Info::physician},
        {"note", &Medic_Info::note},
        {"sex", &Medic_Info::sex},
        {"Results_Analysis", &Medic_Info::Results_Analysis},
    };
    for (Medic_Info& record : list) {
        // The search stops at the first record with this name: later duplicates stay unchanged,
        // even when the field is unknown.
        if (record.name != sample) continue;
        for (const auto& [name, member] : kFields) {
            if (name != field) continue;
            // Comparing before writing lets the caller tell a real change from a repeated value.
            if (record.*member == value) return SampleFieldSet::Same;
            record.*member = std::string(value);
            return SampleFieldSet::Changed;
        }
        return SampleFieldSet::Unknown;
    }
    return SampleFieldSet::Unknown;
}

std::optional<int> StoreTestReportSettings(TestTable& tests, int countTest, std::string_view settings,
                                           std::string_view chosenItemText, int chosenItem, int itemCount) {
    if (settings.empty()) return std::nullopt;
    int number = -1;
    if (!ScanLeadingInt(chosenItemText, number)) number = -1;
    // The last two items of the list are not single tests: with 10 items, positions 0 to 7 are
    // accepted. The number read from the item's text is a separate value and must be a valid index
    // into the test table.
    if (chosenItem < 0 || chosenItem >= itemCount - 2 || number < 0 || number >= countTest) return std::nullopt;
    tests[number].reportSettings = EncodeBase64(settings);
    return number;
}

int ReportProgressPosition(int percent) { return std::clamp(percent, 0, 100); }

std::string UnselectedTubesText(std::span<const std::uint8_t> selected, int tubeCount, const PlateGeometry& plate) {
    std::string text = " ";
    // The comma goes before each name, the first included, so with all tubes selected the text is
    // just the blank. The span's size also limits the loop.
    for (int t = 0; t < tubeCount && t < static_cast<int>(selected.size()); ++t)
        if (selected[static_cast<std::size_t>(t)] == 0) text += "," + WellName(t, plate);
    return text;
}

void PrepareCpAllValues(AnalysisFrameData& frame, int fluorDeviceMask, bool missingChannelWarning) {
    if (!missingChannelWarning) return;
    const int tubes = std::clamp(frame.TubeCount, 0, kMaxTubes);
    for (int c = 0; c < kChannelCount; ++c) {
        bool used = false;
        // Each channel has four bits in the tube's mask: channel 2 is bits 8 to 11, so a mask of
        // 0x300 gives 3 and marks it used. One such tube is enough.
        for (int t = 0; t < tubes && !used; ++t) used = ((frame.TubeChannelMask[static_cast<std::size_t>(t)] >> (4 * c)) & 0xF) != 0;
        // The reader's instrument-channel rule: the run's instrument has channel c.
        const bool measured = (fluorDeviceMask & (1 << c)) != 0;
        if (!used || measured) continue;
        for (int t = 0; t < tubes; ++t) {
            double& ct = frame.CtValue[static_cast<std::size_t>(frame.Cell(c, t))];
            // The negated comparison also catches NaN, which "ct <= 0.0" would let through.
            // Positive values stay, even in a channel that was not measured.
            if (!(ct > 0.0)) ct = -2.0;
        }
    }
}

std::optional<std::string> CpAllPageCaption(std::string_view reportFormNames, std::string_view analysisName) {
    const std::string name = TrimText(analysisName);
    for (const std::string& line : SplitLines(reportFormNames)) {
        if (line.empty()) continue;
        // The first character is dropped without a check. "$Abc$:Panel" leaves "Abc$:Panel", the
        // mark is found at 3 and the caption starts at 5. Only the analysis name is trimmed, so
        // the name in the line must match it exactly.
        const std::string rest = line.substr(1);
        const std::size_t split = rest.find("$:");
        if (split == std::string::npos) continue;
        if (rest.substr(0, split) == name) return rest.substr(split + 2);
    }
    return std::nullopt;
}

}  // namespace lumora
