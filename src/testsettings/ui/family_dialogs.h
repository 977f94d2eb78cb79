// The family settings dialog of a test, opened from the analysis-parameters dialog on the held
// copies of the test's settings (only that dialog's Apply writes them into the test); for the
// Cp_All kind the outside report library's settings dialog.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <string>

#include "testsettings/held_settings.h"

namespace lumora {

class ReportLibrary;

struct FamilyOpening {
    QWidget* Parent = nullptr;
    int TestIndex = -1;
    TEST_INFO* Test = nullptr;      // the test in the program-wide table
    HeldSettings* Held = nullptr;   // the analysis-parameters dialog's held copies
    const ReportLibrary* ReportLib = nullptr;
    std::string NameTable;          // the analysis frame's multi-language name list
    QString DefaultText;            // "default_str": the biocenosis default comment entry
    std::function<int(QDialog&)> Run;  // shows a dialog modally
};

// AdditionalPreference_ButtonClick's dispatch by the test's kind; nothing for a kind without a
// family dialog. Returns whether a dialog was opened.
bool OpenHeldFamilyDialog(const FamilyOpening& opening);

}  // namespace lumora
