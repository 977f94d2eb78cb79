/*
 * Opens the settings dialog that fits the test being edited. Each branch follows the same steps:
 * build the dialog, mark it with the editor's tag and the test as target, copy the test's values
 * in, run it modally. The filling must come before the run, since the dialogs are given their data
 * through public members. Only the HLA branch looks at the dialog's result, because its report
 * settings go into the request's list of report forms. The returned bool says that a dialog was
 * shown, not that it was accepted.
 */
#include "testsettings/ui/editor_kind_settings.h"

#include "shell/text_lines.h"
#include "testdefs/test_kinds.h"
#include "testsettings/biocenose_settings.h"
#include "testsettings/control_settings.h"
#include "testsettings/family_target.h"
#include "testsettings/hla_settings.h"
#include "testsettings/hpv_settings.h"
#include "testsettings/immunity_settings.h"
#include "testsettings/package_settings.h"
#include "testsettings/settings_kinds.h"
#include "testsettings/ui/biocenose_preference_form.h"
#include "testsettings/ui/control_preference_forms.h"
#include "testsettings/ui/hla_preference_form.h"
#include "testsettings/ui/hpv_preference_form.h"
#include "testsettings/ui/immunity_preference_form.h"
#include "testsettings/ui/qp_preference_form.h"
#include "testsettings/ui/snp4_preference_form.h"

namespace lumora {

namespace {

// The key under which OpenHla both finds and adds the report settings; the two must use the same
// name.
inline constexpr const char* kHlaReportForm = "hla2";

int Run(const EditorKindSettingsOptions& o, QDialog& dialog) { return o.Run ? o.Run(dialog) : dialog.exec(); }

// A template because Tag, TestIndex and Target are not members of QDialog. The held pointer is
// null here, as the edited test itself is the target.
template <class Dialog>
void MarkForEditor(Dialog& dialog, const ui::KindSettingsRequest& r) {
    dialog.Tag = FamilyTag::Editor;
    dialog.TestIndex = r.TestIndex;
    dialog.Target = FamilyTarget{FamilyTag::Editor, r.Test, nullptr};
}

// Returns a pointer into the list, so it should not be kept while the list may change. A null list
// and a list without the entry both give null.
ReportForms* FirstHlaForm(ReportFormsList* list) {
    if (!list) return nullptr;
    for (auto& item : *list)
        if (item.Name == kHlaReportForm) return &item;
    return nullptr;
}

void OpenHla(const ui::KindSettingsRequest& r, const EditorKindSettingsOptions& o) {
    const TEST_INFO& test = *r.Test;
    TForm_AddHlaPreference dialog(r.Parent, o.LoadReportLibrary, o.ReportLib);
    MarkForEditor(dialog, r);
    dialog.Input = HlaInputOf(test);
    dialog.Input.ReportProgramName = test.progName;
    dialog.Input.ReportTestName = test.Name_Test;
    // Every HLA test shares the first "hla2" entry of the report-form list.
    if (const ReportForms* form = FirstHlaForm(r.ReportForms)) dialog.Input.ReportSettings = form->Value;
    // Only the DQ kind gets the other pages, without the tab at index 2; any other HLA kind sees
    // the report page alone.
    if (test.Type_Analysis == TestKind::HlaDq)
        dialog.MeltingCurve_Page->setTabVisible(2, false);
    else
        dialog.ShowReportPageOnly();
    const int result = Run(o, dialog);
    // Blank text leaves the stored settings as they were, so accepting with an empty text does not
    // erase them.
    if (result != QDialog::Accepted || !r.ReportForms || TrimText(dialog.ReportSettingsText).empty()) return;
    // Looked up afresh instead of keeping a pointer across the modal run. If no entry exists one
    // is added, so the next HLA test finds it; of two such entries the first is changed.
    if (ReportForms* form = FirstHlaForm(r.ReportForms))
        form->Value = dialog.ReportSettingsText;
    else
        r.ReportForms->push_back(ReportForms{kHlaReportForm, dialog.ReportSettingsText});
}

// Kinds with no case here, CpAll and Biocenose among them, show nothing and return false.
bool OpenPackageKind(const ui::KindSettingsRequest& r, const EditorKindSettingsOptions& o) {
    const TEST_INFO& test = *r.Test;
    switch (FamilyDialogOfKind(test.Type_Analysis)) {
        case FamilyDialog::Hla:
            OpenHla(r, o);
            return true;
        case FamilyDialog::Rhd: {
            TForm_AddRhdPreference dialog(r.Parent);
            MarkForEditor(dialog, r);
            dialog.Settings = RhdSettingsOf(test);
            Run(o, dialog);
            return true;
        }
        case FamilyDialog::Gender: {
            TForm_AddGenderPreference dialog(r.Parent);
            MarkForEditor(dialog, r);
            dialog.Settings = GenderSettingsOf(test);
            Run(o, dialog);
            return true;
        }
        case FamilyDialog::Qp: {
            TForm_AddQpPreference dialog(r.Parent);
            MarkForEditor(dialog, r);
            dialog.Input = QpInputOf(test);
            dialog.ViewLog = test.Quality.QualityPackage_viewLog;
            Run(o, dialog);
            return true;
        }
        case FamilyDialog::Hpv: {
            TForm_AddHpvPreference dialog(r.Parent);
            MarkForEditor(dialog, r);
            dialog.Input = HpvInputOf(test, {});
            // Must follow the line above, which replaces the whole Input: the tube count of the
            // request then overrides the one set there.
            dialog.Input.Package.TubeCount = r.TubeCount;
            Run(o, dialog);
            return true;
        }
        case FamilyDialog::Immunity: {
            TForm_AddImmunityPreference dialog(r.Parent);
            MarkForEditor(dialog, r);
            dialog.Input = ImmunityInputOf(test);
            Run(o, dialog);
            return true;
        }
        case FamilyDialog::Snp4: {
            TForm_AddSNP4Preference dialog(r.Parent);
            MarkForEditor(dialog, r);
            dialog.PackageTubeNames = test.CpAllMy.Tube_Names;
            dialog.Snp4SettingsText = test.CpAllMy.Property;
            Run(o, dialog);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace

// The Biocenose flag is tested before the kind, so on that page the test's kind does not matter.
// The null check here covers the helpers, which dereference r.Test unchecked.
bool OpenEditorKindSettings(const ui::KindSettingsRequest& r, const EditorKindSettingsOptions& o) {
    if (!r.Test) return false;
    if (!r.Biocenose) return OpenPackageKind(r, o);
    TForm_AddBiocenosePreference dialog(r.Parent);
    MarkForEditor(dialog, r);
    dialog.Settings = BiocenoseFromEditor(*r.Test, r.CellNames, r.DefaultComment);
    Run(o, dialog);
    return true;
}

}  // namespace lumora
