// The test description that the report library's setup dialog receives for a CpAll test (built
// for one call, never stored), and the two report-settings edits of the test editor: the
// calculation module's settings of a CpAll test and the "hla2" report settings of a package
// test. The settings are opaque to the program: decoded before the call, encoded after it.
#pragma once

#include <string>
#include <vector>

#include "testdefs/test_info.h"

namespace lumora {

class ReportLibrary;

// Code of a dye name (letter case ignored) in the table of dye families: row = channel family,
// code = row + 5 x column (Fam 0, Hex 1, Rox 2, Cy5 3, Cy5.5 4, R6G 6, R610 7); 0 for a name
// found nowhere.
int DyeFamilyCode(const std::string& dyeName);

// The algorithm of a target name: the part before "=" (trimmed) of the first item holding "="
// whose part after it, trimmed, equals the name; "-" when none does.
std::string AlgorithmOfName(const std::vector<std::string>& nameListItems, const std::string& name);

// The description of entry `index` of the working table: declaration (version 1.0, encoding
// windows-1251, standalone), root "item" with the test's number, name, kind, volume, channels
// and program; its report form, its channels and its tubes with their names and algorithms.
std::string BuildTestDescriptionXml(const TEST_INFO& test, int index, const std::vector<std::string>& nameListItems);

// What a settings edit came to.
struct ReportSettingsEdit {
    bool Changed = false;   // a field of the test took new settings
    std::string Message;    // the library's message to show (nothing changed)
};

// CpAll settings: the module's own dialog with the test described; accepted settings go into
// CpALL_property (base64) unless they are empty. The library must offer ShowSetupDialog and
// GetReportFormInfo.
ReportSettingsEdit EditCpAllSettings(TEST_INFO& test, int index, const ReportLibrary& library);
// "hla2" settings of the package page: accepted settings go into reportSettings (base64),
// empty ones too. The library must offer ShowSetupDialog.
ReportSettingsEdit EditHla2Settings(TEST_INFO& test, const ReportLibrary& library);

}  // namespace lumora
