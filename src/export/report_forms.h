// The report forms of the outside report library kept in the program's "Forms" folder: the
// list the analysis-type choices offer and the form lines that give each its display text.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace lumora {

struct ReportFormList {
    // "----------", then three blanks and the name of each form file; CR LF after every line.
    std::string Files;
    // "$" + name + "$:" + caption + " (" + major + "." + minor + ")" for each listed form whose
    // caption the report library gives; CR LF after every line; empty without the library.
    std::string FormNames;
};

// Shown when the report library is installed but cannot be loaded.
inline constexpr const char* kReportLibraryLoadText = "Impossible load library!";

// ListReportForms: the "*.qzr" files of `folder` (not folders), by name, leaving out the names
// holding "Default", "Report" or "QZReport"; each listed form is described by the report
// library `libraryFile`. A library that is not installed describes nothing and is not an
// error (the program works without it); one that is there but does not load is reported
// through `problem` with kReportLibraryLoadText.
ReportFormList ListReportForms(const std::filesystem::path& folder, const std::filesystem::path& libraryFile,
                               const std::function<void(const std::string&)>& problem);

}  // namespace lumora
