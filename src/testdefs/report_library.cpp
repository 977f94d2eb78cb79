#include "testdefs/report_library.h"

#include <dlfcn.h>

#include <system_error>

#include "platform/paths.h"

namespace lumora {

std::filesystem::path ReportLibrary::DefaultFile() {
    return platform::LibraryDir() / "plugins" / LUMORA_REPORT_LIBRARY_FILE;
}

std::unique_ptr<ReportLibrary> ReportLibrary::Load(const std::filesystem::path& file, std::string* error) {
    auto fail = [error](std::string why) -> std::unique_ptr<ReportLibrary> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    // A bare or relative name would let the loader's search path choose the code.
    if (!file.is_absolute()) return fail(file.string() + ": the report library must be given by an absolute path");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return fail(file.string() + ": no report library there");
    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        return fail(file.string() + ": " + (why ? why : "cannot be loaded"));
    }
    std::unique_ptr<ReportLibrary> library(new ReportLibrary());
    library->handle_ = handle;
    library->getInfo_ = reinterpret_cast<LumoraGetReportFormInfoFn>(::dlsym(handle, LUMORA_REPORT_GET_FORM_INFO));
    library->showSetup_ = reinterpret_cast<LumoraShowSetupDialogFn>(::dlsym(handle, LUMORA_REPORT_SHOW_SETUP));
    library->displayInfo_ =
        reinterpret_cast<LumoraGetQZRDisplayInfoFn>(::dlsym(handle, LUMORA_REPORT_GET_DISPLAY_INFO));
    library->free_ = reinterpret_cast<LumoraReportLibraryFreeFn>(::dlsym(handle, LUMORA_REPORT_FREE));
    // Without the release function no returned text could be freed.
    if (!library->free_) return fail(file.string() + ": the report library exports no " LUMORA_REPORT_FREE);
    return library;
}

ReportLibrary::~ReportLibrary() {
    if (handle_) ::dlclose(handle_);
}

std::string ReportLibrary::Take(char* text) const {
    if (!text) return {};
    std::string out(text);
    free_(text);
    return out;
}

ReportFormInfo ReportLibrary::GetReportFormInfo(std::string_view formName, std::string_view algorithm) const {
    ReportFormInfo result;
    if (!getInfo_) return result;
    LumoraReportFormInfo info{};
    const std::string form(formName);
    const std::string alg(algorithm);
    getInfo_(form.c_str(), alg.c_str(), &info);
    for (size_t i = 0; i < 3; ++i) result.Flags[i] = info.flags[i];
    result.Caption = Take(info.caption);
    result.Algorithms = Take(info.algorithms);
    result.NameList = Take(info.name_list);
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
    result.Settings = Take(out);
    result.Error = Take(message);
    result.Changed = result.Error.empty() && changed != 0;
    if (!result.Changed) result.Settings = in;
    return result;
}

ReportFormVersion ReportLibrary::GetQZRDisplayInfo(std::string_view formName) const {
    ReportFormVersion version;
    if (!displayInfo_) return version;
    const std::string form(formName);
    std::int32_t kind = 0, major = 0, minor = 0;
    displayInfo_(form.c_str(), &kind, &major, &minor);
    version.Major = major;
    version.Minor = minor;
    return version;
}

}  // namespace lumora
