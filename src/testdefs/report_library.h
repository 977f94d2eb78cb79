// The outside report library: loaded by absolute path from the plugin folder, its exports bound
// by name, released when the object goes. The analysis frame keeps one for its whole life;
// other users bind it for the length of one handler. A missing export skips its call.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "testdefs/report_plugin.h"

namespace lumora {

struct ReportFormInfo {
    std::array<unsigned char, 3> Flags{};
    std::string Caption;
    std::string Algorithms;
    std::string NameList;
    bool HasOwnSettings() const { return Flags[1] != 0; }
};

// A form's version as the library reports it.
struct ReportFormVersion {
    int Major = 0;
    int Minor = 0;
};

struct ReportSetupResult {
    bool Changed = false;   // the user accepted new settings: Settings holds them
    std::string Settings;
    std::string Error;      // non-empty: the call failed and the text is shown
};

// The library's entry points besides the three the test definitions use.
enum class ReportEntry {
    Initialize,
    ShowResults,
    CloseResults,
    ResizeResultsForm,
    ChangePositionColInResults,
    ChangeStatusTubes,
    GetGroupChannelsColor,
    PrepareReportsForXMLFile,
    ShowPreview,
    ClosePreview,
    ExportReport,
    ExportResults,
    SaveCalculatedResultsToLM,
};
inline constexpr int kReportEntryCount = 13;

// The result of a call that may report an error text.
struct ReportCallResult {
    bool Shown = false;  // ShowResults: the panel is shown
    std::string Error;   // empty: the call went well
};

class ReportLibrary {
public:
    // <plugin folder>/libQZReport2.so; the plugin folder is $LUMORA_PLUGIN_DIR, else
    // <library folder>/plugins.
    static std::filesystem::path DefaultFile();
    // True when the laboratory named a plugin folder ($LUMORA_PLUGIN_DIR): the library is meant
    // to be there, and a missing file is a failed load, not an absent option.
    static bool Configured();

    // Loads the library. Nothing (and the reason in *error) when the path is not absolute,
    // the file is absent or cannot be loaded, or it exports no release function.
    static std::unique_ptr<ReportLibrary> Load(const std::filesystem::path& file, std::string* error = nullptr);
    ~ReportLibrary();
    ReportLibrary(const ReportLibrary&) = delete;
    ReportLibrary& operator=(const ReportLibrary&) = delete;

    bool HasGetReportFormInfo() const { return getInfo_ != nullptr; }
    bool HasShowSetupDialog() const { return showSetup_ != nullptr; }
    bool HasGetQZRDisplayInfo() const { return displayInfo_ != nullptr; }

    // Precondition: the export is bound (Has... true); otherwise an empty result.
    ReportFormInfo GetReportFormInfo(std::string_view formName, std::string_view algorithm) const;
    ReportSetupResult ShowSetupDialog(std::string_view formId, std::string_view programName,
                                      std::string_view testName, std::string_view descriptionXml,
                                      std::string_view settings) const;
    ReportFormVersion GetQZRDisplayInfo(std::string_view formName) const;

    bool Has(ReportEntry entry) const { return entries_[static_cast<std::size_t>(entry)] != nullptr; }
    // Each call does nothing (and returns an empty result) when its entry point is missing.
    void Initialize(std::uint64_t applicationWindow, const LumoraReportHost* host) const;
    ReportCallResult ShowResults(std::uint64_t parentWindow, std::string_view xmlFile, std::string_view analysisName,
                                 std::string_view testNumber, LumoraSelectTubeFn selectTube, void* host) const;
    void CloseResults() const;
    void ResizeResultsForm(std::uint64_t parentWindow) const;
    void ChangePositionColInResults(int byProtocol) const;
    void ChangeStatusTubes(std::string_view deselectedWells) const;
    std::string GetGroupChannelsColor() const;
    // progress(done, total) while the library works.
    std::string PrepareReportsForXMLFile(std::string_view xmlFile, std::string_view analysisName,
                                         const std::function<void(int done, int total)>& progress) const;
    std::string ShowPreview(std::uint64_t window) const;
    void ClosePreview() const;
    std::string ExportReport(std::string_view xmlFile, const LumoraExportParams& params) const;
    std::string ExportResults(std::string_view targetFile, const LumoraExportParams& params) const;
    void SaveCalculatedResultsToLM() const;

private:
    ReportLibrary() = default;
    std::string Take(char* text) const;

    void* handle_ = nullptr;
    LumoraGetReportFormInfoFn getInfo_ = nullptr;
    LumoraShowSetupDialogFn showSetup_ = nullptr;
    LumoraGetQZRDisplayInfoFn displayInfo_ = nullptr;
    LumoraReportLibraryFreeFn free_ = nullptr;
    std::array<void*, kReportEntryCount> entries_{};
    template <typename F>
    F Entry(ReportEntry entry) const {
        return reinterpret_cast<F>(entries_[static_cast<std::size_t>(entry)]);
    }
};

}  // namespace lumora
