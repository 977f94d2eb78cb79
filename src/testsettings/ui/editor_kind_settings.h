// The test editor's "Дополнительно..." buttons: the analysis-settings dialog of the edited
// test's kind, writing into the editor's working-table entry (tag 1) on Apply.
#pragma once

#include <QDialog>

#include <functional>

#include "testdefs/ui/test_system_form.h"

namespace lumora {

class ReportLibrary;

struct EditorKindSettingsOptions {
    std::function<int(QDialog&)> Run;  // shows a dialog modally (exec when not given)
    // The HLA dialog's report library: the default one is loaded when none is given and
    // LoadReportLibrary holds.
    const ReportLibrary* ReportLib = nullptr;
    bool LoadReportLibrary = true;
};

// The tube-package page's dispatch on the test's kind (nothing for a kind without a dialog
// there), or the biocenosis dialog for the biocenosis page. Returns whether a dialog was shown.
bool OpenEditorKindSettings(const ui::KindSettingsRequest& request, const EditorKindSettingsOptions& options = {});

}  // namespace lumora
