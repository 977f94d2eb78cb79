/*
 * Loads a shared library at run time and wraps its C exports in methods with C++ types. Load looks
 * up the addresses once; methods that receive string views copy them into strings first, because
 * the exports need terminated text. Texts coming back go through Take, which copies them and
 * releases the original with the library's own function. An absent export stays null and its
 * method returns early, except for the release function, without which Load fails. The addresses
 * are valid only while the handle is open, that is, for the life of the object.
 */
#include "testdefs/report_library.h"

#include <dlfcn.h>

#include <cstdlib>
#include <system_error>

#include "platform/paths.h"

namespace lumora {

std::filesystem::path ReportLibrary::DefaultFile() {
    // Configured has just found the variable set, so getenv does not give null to the path
    // constructor here.
    if (Configured()) return std::filesystem::path(std::getenv("LUMORA_PLUGIN_DIR")) / LUMORA_REPORT_LIBRARY_FILE;
    return platform::LibraryDir() / "plugins" / LUMORA_REPORT_LIBRARY_FILE;
}

bool ReportLibrary::Configured() {
    const char* folder = std::getenv("LUMORA_PLUGIN_DIR");
    // A variable that is set but empty counts as not set.
    return folder && *folder;
}

namespace {

// The order must be that of ReportEntry, because Has and Entry index by the enum's value:
// ShowPreview is 8, so its name stands ninth. A name left out would still compile and leave a null
// at the end.
constexpr std::array<const char*, kReportEntryCount> kEntryNames{
    LUMORA_REPORT_INITIALIZE,       LUMORA_REPORT_SHOW_RESULTS,     LUMORA_REPORT_CLOSE_RESULTS,
    LUMORA_REPORT_RESIZE_RESULTS,   LUMORA_REPORT_CHANGE_POSITION_COL, LUMORA_REPORT_CHANGE_STATUS_TUBES,
    LUMORA_REPORT_GROUP_CHANNELS_COLOR, LUMORA_REPORT_PREPARE_REPORTS, LUMORA_REPORT_SHOW_PREVIEW,
    LUMORA_REPORT_CLOSE_PREVIEW,    LUMORA_REPORT_EXPORT_REPORT,    LUMORA_REPORT_EXPORT_RESULTS,
    LUMORA_REPORT_SAVE_CALCULATED};

// The library's progress calls reach the caller's function.
void ForwardProgress(int32_t done, int32_t total, void* data) {
    // data is the address of the std::function that PrepareReportsForXMLFile passed along, so the
    // cast must name exactly that type.
    const auto* progress = static_cast<const std::function<void(int, int)>*>(data);
    if (progress && *progress) (*progress)(done, total);
}

}  // namespace

std::unique_ptr<ReportLibrary> ReportLibrary::Load(const std::filesystem::path& file, std::string* error) {
    auto fail = [error](std::string why) -> std::unique_ptr<ReportLibrary> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    // A bare or relative name would let the loader's search path choose the code.
    if (!file.is_absolute()) return fail(file.string() + ": the report library must be given by an absolute path");
    // With the error_code overload a failed look-up counts as no file instead of throwing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return fail(file.string() + ": no report library there");
    // RTLD_NOW resolves the library's function references here, so an unresolved one fails the
    // load and not a later call; RTLD_LOCAL keeps its symbols from serving libraries loaded
    // afterwards.
    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror clears its message when read, so it is called once and the pointer kept.
        const char* why = ::dlerror();
        return fail(file.string() + ": " + (why ? why : "cannot be loaded"));
    }
    std::unique_ptr<ReportLibrary> library(new ReportLibrary());
    // Stored at once, so that the failure return further down closes the library through the
    // destructor.
    library->handle_ = handle;
    library->getInfo_ = reinterpret_cast<LumoraGetReportFormInfoFn>(::dlsym(handle, LUMORA_REPORT_GET_FORM_INFO));
    library->showSetup_ = reinterpret_cast<LumoraShowSetupDialogFn>(::dlsym(handle, LUMORA_REPORT_SHOW_SETUP));
    library->displayInfo_ =
        reinterpret_cast<LumoraGetQZRDisplayInfoFn>(::dlsym(handle, LUMORA_REPORT_GET_DISPLAY_INFO));
    library->free_ = reinterpret_cast<LumoraReportLibraryFreeFn>(::dlsym(handle, LUMORA_REPORT_FREE));
    // A name that is not found leaves a null entry and does not fail the load.
    for (std::size_t i = 0; i < kEntryNames.size(); ++i) library->entries_[i] = ::dlsym(handle, kEntryNames[i]);
    // Without the release function no returned text could be freed.
    if (!library->free_) return fail(file.string() + ": the report library exports no " LUMORA_REPORT_FREE);
    return library;
}

ReportLibrary::~ReportLibrary() {
    if (handle_) ::dlclose(handle_);
}

// Takes ownership of a text allocated by the library; null gives an empty string. The copy must
// come before the release, and the pointer must not be used again.
std::string ReportLibrary::Take(char* text) const {
    if (!text) return {};
    std::string out(text);
    free_(text);
    return out;
}

ReportFormInfo ReportLibrary::GetReportFormInfo(std::string_view formName, std::string_view algorithm) const {
    ReportFormInfo result;
    if (!getInfo_) return result;
    // Zeroed first, so a text field the library does not fill is null and Take turns it into an
    // empty string.
    LumoraReportFormInfo info{};
    const std::string form(formName);
    const std::string alg(algorithm);
    getInfo_(form.c_str(), alg.c_str(), &info);
    for (size_t i = 0; i < 3; ++i) result.Flags[i] = info.flags[i];
    result.Caption = Take(info.caption);
    result.Algorithms = Take(info.algorithms);
    result.NameList = Take(info.name_list);
    // Not passed on to the caller, but taken so that its memory is released.
    Take(info.extra);
    return result;
}

ReportSetupResult ReportLibrary::ShowSetupDialog(std::string_view formId, std::string_view programName,
                                                 std::string_view testName, std::string_view descriptionXml,
                                                 std::string_view settings) const {
    ReportSetupResult result;
    if (!showSetup_) return result;
    const std::string form(formId), program(programName), test(testName), xml(descriptionXml), in(settings);
    char* out = nullptr;
    char* message = nullptr;
    unsigned char changed = 0;
    showSetup_(form.c_str(), program.c_str(), test.c_str(), xml.c_str(), 2, in.c_str(), &out, &changed, &message);
    // Both texts are taken before the outcome is judged, so each is released even when the call
    // reports an error.
    result.Settings = Take(out);
    result.Error = Take(message);
    // An error text overrides the changed flag. If the library sets changed to 1 and also returns
    // a message, Changed is false and Settings goes back to the caller's input, whatever the
    // library wrote.
    result.Changed = result.Error.empty() && changed != 0;
    if (!result.Changed) result.Settings = in;
    return result;
}

ReportFormVersion ReportLibrary::GetQZRDisplayInfo(std::string_view formName) const {
    ReportFormVersion version;
    if (!displayInfo_) return version;
    const std::string form(formName);
    // kind only gives the export a place to write; the result carries the other two.
    std::int32_t kind = 0, major = 0, minor = 0;
    displayInfo_(form.c_str(), &kind, &major, &minor);
    version.Major = major;
    version.Minor = minor;
    return version;
}

void ReportLibrary::Initialize(std::uint64_t applicationWindow, const LumoraReportHost* host) const {
    if (auto f = Entry<LumoraInitializeFn>(ReportEntry::Initialize)) f(applicationWindow, "forms", "7.9", 1033, host, 0);
}

ReportCallResult ReportLibrary::ShowResults(std::uint64_t parentWindow, std::string_view xmlFile, std::string_view analysisName,
                                            std::string_view testNumber, LumoraSelectTubeFn selectTube, void* host) const {
    ReportCallResult result;
    auto f = Entry<LumoraShowResultsFn>(ReportEntry::ShowResults);
    if (!f) return result;
    const std::string file(xmlFile), name(analysisName), number(testNumber);
    // Starts at 0, so an export that leaves it alone counts as not shown.
    unsigned char shown = 0;
    char* error = nullptr;
    f(parentWindow, file.c_str(), name.c_str(), number.c_str(), selectTube, host, &shown, &error);
    result.Shown = shown != 0;
    result.Error = Take(error);
    return result;
}

void ReportLibrary::CloseResults() const {
    if (auto f = Entry<LumoraCloseResultsFn>(ReportEntry::CloseResults)) f();
}

void ReportLibrary::ResizeResultsForm(std::uint64_t parentWindow) const {
    if (auto f = Entry<LumoraResizeResultsFormFn>(ReportEntry::ResizeResultsForm)) f(parentWindow);
}

void ReportLibrary::ChangePositionColInResults(int byProtocol) const {
    if (auto f = Entry<LumoraChangePositionColInResultsFn>(ReportEntry::ChangePositionColInResults)) f(byProtocol);
}

void ReportLibrary::ChangeStatusTubes(std::string_view deselectedWells) const {
    const std::string wells(deselectedWells);
    if (auto f = Entry<LumoraChangeStatusTubesFn>(ReportEntry::ChangeStatusTubes)) f(wells.c_str());
}

std::string ReportLibrary::GetGroupChannelsColor() const {
    auto f = Entry<LumoraGetGroupChannelsColorFn>(ReportEntry::GetGroupChannelsColor);
    if (!f) return {};
    char* colors = nullptr;
    f(&colors);
    return Take(colors);
}

std::string ReportLibrary::PrepareReportsForXMLFile(std::string_view xmlFile, std::string_view analysisName,
                                                    const std::function<void(int done, int total)>& progress) const {
    auto f = Entry<LumoraPrepareReportsForXMLFileFn>(ReportEntry::PrepareReportsForXMLFile);
    if (!f) return {};
    const std::string file(xmlFile), name(analysisName);
    char* error = nullptr;
    // The address of the caller's function travels as the callback's data and is valid only during
    // this call. The const_cast is needed because the parameter is a plain void pointer;
    // ForwardProgress restores the const and skips an empty function.
    f(file.c_str(), name.c_str(), 0, ForwardProgress, const_cast<std::function<void(int, int)>*>(&progress), &error);
    return Take(error);
}

std::string ReportLibrary::ShowPreview(std::uint64_t window) const {
    auto f = Entry<LumoraShowPreviewFn>(ReportEntry::ShowPreview);
    if (!f) return {};
    char* error = nullptr;
    f(window, 1, &error);
    return Take(error);
}

void ReportLibrary::ClosePreview() const {
    if (auto f = Entry<LumoraClosePreviewFn>(ReportEntry::ClosePreview)) f();
}

std::string ReportLibrary::ExportReport(std::string_view xmlFile, const LumoraExportParams& params) const {
    auto f = Entry<LumoraExportReportFn>(ReportEntry::ExportReport);
    if (!f) return {};
    const std::string file(xmlFile);
    // The value points into file, so both must live until the export returns. This export takes
    // its path as a tagged value, while ExportResults passes a plain string.
    const LumoraReportValue path{LUMORA_VALUE_TEXT, 0, file.c_str()};
    char* error = nullptr;
    f(&path, &params, &error);
    return Take(error);
}

std::string ReportLibrary::ExportResults(std::string_view targetFile, const LumoraExportParams& params) const {
    auto f = Entry<LumoraExportResultsFn>(ReportEntry::ExportResults);
    if (!f) return {};
    const std::string file(targetFile);
    char* error = nullptr;
    f(file.c_str(), &params, &error);
    return Take(error);
}

void ReportLibrary::SaveCalculatedResultsToLM() const {
    // Nothing is returned, so a caller that must know whether the export exists has to ask Has
    // first.
    if (auto f = Entry<LumoraSaveCalculatedResultsToLMFn>(ReportEntry::SaveCalculatedResultsToLM)) f();
}

}  // namespace lumora
