/*
 * Lists the report form files of a folder and asks the report library for the caption and version
 * of each. The directory is read, filtered and sorted first, so the file list is complete before
 * the library is touched and is returned even when the library is absent or fails to load. Both
 * texts follow the same sorted order, but a form without a caption appears only in the file list.
 */
#include "export/report_forms.h"

#include <algorithm>
#include <cctype>
#include <system_error>
#include <vector>

#include "shell/text_lines.h"
#include "testdefs/report_library.h"

namespace lumora {

namespace {

// The extension is compared in lower case, so "A.QZR" passes as well. The unsigned char parameter
// matters, because std::tolower is undefined for negative char values.
bool IsFormFile(const std::filesystem::directory_entry& entry) {
    std::error_code ec;
    if (entry.is_directory(ec)) return false;
    std::string ext = entry.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".qzr";
}

// The forms of the library itself and the user's working copies are not offered.
bool Offered(const std::string& name) {
    return name.find("Default") == std::string::npos && name.find("Report") == std::string::npos &&
           name.find("QZReport") == std::string::npos;
}

std::vector<std::string> FormFileNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // The error_code overloads keep a missing or unreadable folder from throwing: the loop ends
    // and the names gathered so far are used, possibly none.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (IsFormFile(*it)) {
            std::string name = it->path().stem().string();
            if (Offered(name)) names.push_back(std::move(name));
        }
    // Directory iteration has no defined order, so the names are sorted here, ignoring case.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
            return std::tolower(x) < std::tolower(y);
        });
    });
    return names;
}

}  // namespace

ReportFormList ListReportForms(const std::filesystem::path& folder, const std::filesystem::path& libraryFile,
                               const std::function<void(const std::string&)>& problem) {
    ReportFormList list;
    list.Files = "----------\r\n";
    const std::vector<std::string> names = FormFileNames(folder);
    for (const std::string& name : names) list.Files += "   " + name + "\r\n";

    std::error_code ec;
    if (!std::filesystem::exists(libraryFile, ec)) return list;
    const std::unique_ptr<ReportLibrary> library = ReportLibrary::Load(libraryFile);
    if (!library) {
        if (problem) problem(kReportLibraryLoadText);
        return list;
    }
    for (const std::string& name : names) {
        const std::string form = TrimText(name);
        const std::string caption = library->HasGetReportFormInfo()
                                        ? TrimText(library->GetReportFormInfo(form, "").Caption)
                                        : std::string();
        // A library without the form-info function gives an empty caption for each form, which
        // leaves FormNames empty.
        if (caption.empty()) continue;
        const ReportFormVersion version = library->GetQZRDisplayInfo(form);
        // A form "Abc" with caption "Panel" and version 2.1 becomes "$Abc$:Panel (2.1)".
        // CpAllPageCaption takes lines of this shape apart, so the "$" and "$:" marks must stay in
        // step with it.
        list.FormNames += "$" + form + "$:" + caption + " (" + std::to_string(version.Major) + "." +
                          std::to_string(version.Minor) + ")\r\n";
    }
    return list;
}

}  // namespace lumora
