// The CpAll page of the test editor without its window: the text functions of the name lists a
// calculation module offers, what the module tells about itself (its algorithms, whether it has
// settings of its own, the names per algorithm) and the name choices of a cell.
#pragma once

#include <string>
#include <vector>

namespace lumora {

class ReportLibrary;

// Every line trimmed; a line holding "=" keeps only what follows its first "=", and gets one
// "~" in front when it held a "~" anywhere. Lines end with CR-LF.
std::string StripProgramPrefixes(const std::string& text);
// Group k of a name-list text whose groups after the first begin with a line starting with
// "~": the names of group k, one per CR-LF line (empty lines included).
std::string GetNameGroup(const std::string& text, int k);
// The lines in order without those equal (letter case ignored) to an earlier one.
std::string UniqueLines(const std::string& text);

// The three lines every name choice list ends with: no name, the separator, a free name.
inline constexpr const char* kCpAllChoiceTail = "-\r\n----------------\r\n...\r\n";

// What a calculation module tells the page (LoadCpAllModuleInfo).
struct CpAllModuleInfo {
    std::vector<std::string> Algorithms;  // Box_ProgName's items; empty: no choice
    int Chosen = -1;                      // the item chosen
    std::string ProgName;                 // CpALL_progName after the load
    bool OwnSettings = false;             // enables the page's settings button
    std::string NameLists;                // CpAllNameLists
    std::vector<std::string> Choices;     // Type_TubeCPALL's items
};
// The module `method` asked through the library (GetReportFormInfo bound); progName is the
// test's algorithm, kept when the module still offers it (letter case ignored), else the first.
CpAllModuleInfo LoadCpAllModule(const ReportLibrary& library, const std::string& method, const std::string& progName);
// Name choices for algorithm `chosen` (-1 none) of a module with `algorithms` algorithms.
std::vector<std::string> CpAllNameChoices(const std::string& nameLists, int algorithms, int chosen);

}  // namespace lumora
