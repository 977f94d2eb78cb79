// The outside report library, bound for the length of one handler: loaded by absolute path
// from the plugin folder, its exports bound by name, released when the object goes.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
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

class ReportLibrary {
public:
    // <plugin folder>/libQZReport2.so; the plugin folder is <library folder>/plugins.
    static std::filesystem::path DefaultFile();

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

private:
    ReportLibrary() = default;
    std::string Take(char* text) const;

    void* handle_ = nullptr;
    LumoraGetReportFormInfoFn getInfo_ = nullptr;
    LumoraShowSetupDialogFn showSetup_ = nullptr;
    LumoraGetQZRDisplayInfoFn displayInfo_ = nullptr;
    LumoraReportLibraryFreeFn free_ = nullptr;
};

}  // namespace lumora
