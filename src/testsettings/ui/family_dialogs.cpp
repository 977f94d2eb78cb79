/*
 * Opens the settings dialog of a test's family on the held copies of its parameters. The kind
 * comes from the test, the values to edit mainly from the held copy, and some branches then
 * replace members with the test's own, such as tube names. The dialogs get the Parameters tag and
 * a target pointing at the held copies, so the test is not their target. HLA report settings are
 * the exception and are stored in the test directly. CpAll has no dialog class here and runs the
 * report library's setup instead. The result tells whether something was opened, not whether the
 * user accepted.
 */
#include "testsettings/ui/family_dialogs.h"

#include <QMessageBox>

#include "shell/main_state.h"
#include "shell/text_lines.h"
#include "testdefs/report_library.h"
#include "testdefs/test_kinds.h"
#include "testdefs/report_setup.h"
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

int Run(const FamilyOpening& o, QDialog& dialog) { return o.Run ? o.Run(dialog) : dialog.exec(); }

// Expects Test, Held and ReportLib to be set, which OpenHeldFamilyDialog checks first. Method and
// names come from the test, while the property text is read from the held copy and written back
// there.
void OpenCpAllSetup(const FamilyOpening& o) {
    const TEST_INFO& test = *o.Test;
    const ReportSetupOutcome outcome = RunReportSetup(o.ReportLib, test.CpAll.CpALL_progMethod, test.CpAll.CpALL_progName,
                                                      test.Name_Test, o.Held->Test.CpAll.CpALL_property);
    // On an error the user is warned and the held property stays unchanged.
    if (!outcome.Error.empty()) {
        QMessageBox::warning(o.Parent, QString::fromStdString(MainForm().Messages.Attention_str),
                             QString::fromStdString(outcome.Error));
        return;
    }
    // Missing or blank settings keep the previous property, so a setup that returns nothing cannot
    // wipe it.
    if (outcome.Settings && !TrimText(*outcome.Settings).empty()) o.Held->Test.CpAll.CpALL_property = *outcome.Settings;
}

}  // namespace

bool OpenHeldFamilyDialog(const FamilyOpening& o) {
    if (!o.Test || !o.Held) return false;
    const TEST_INFO& held = o.Held->Test;
    // The test pointer is left null: under this tag the held copies are the target.
    const FamilyTarget target{FamilyTag::Parameters, nullptr, o.Held};
    switch (FamilyDialogOfKind(o.Test->Type_Analysis)) {
        case FamilyDialog::Gender: {
            TForm_AddGenderPreference dialog(o.Parent);
            dialog.Tag = FamilyTag::Parameters;
            dialog.TestIndex = o.TestIndex;
            dialog.Target = target;
            // Read from the held copy, so values already changed there show again at the next
            // opening instead of those of the test.
            dialog.Settings = GenderSettingsOf(held);
            Run(o, dialog);
            return true;
        }
        case FamilyDialog::Rhd: {
            TForm_AddRhdPreference dialog(o.Parent);
            dialog.Tag = FamilyTag::Parameters;
            dialog.TestIndex = o.TestIndex;
            dialog.Target = target;
            dialog.Settings = RhdSettingsOf(held);
            Run(o, dialog);
            return true;
        }
        case FamilyDialog::Qp: {
            TForm_AddQpPreference dialog(o.Parent);
            dialog.Tag = FamilyTag::Parameters;
            dialog.TestIndex = o.TestIndex;
            dialog.Target = target;
            dialog.Input = QpInputOf(held);
            dialog.ViewLog = held.Quality.QualityPackage_viewLog;
            Run(o, dialog);
            return true;
        }
        case FamilyDialog::Biocenose: {
            TForm_AddBiocenosePreference dialog(o.Parent);
            dialog.Tag = FamilyTag::Parameters;
            dialog.TestIndex = o.TestIndex;
            dialog.Target = target;
            // Needs both sources, the test and the held copies, plus the default comment text
            // converted to UTF-8.
            dialog.Settings = BiocenoseFromHeld(*o.Test, *o.Held, o.DefaultText.toStdString());
            Run(o, dialog);
            return true;
        }
        case FamilyDialog::Hla: {
            // The dialog is told to load a library itself only when the opener passes none.
            TForm_AddHlaPreference dialog(o.Parent, o.ReportLib == nullptr, o.ReportLib);
            dialog.Tag = FamilyTag::Parameters;
            dialog.TestIndex = o.TestIndex;
            dialog.Target = target;
            // The melting values come from the held copies, the report settings from the test.
            dialog.Input = HlaInputOf(held);
            // These assignments have to come after HlaInputOf, which sets the whole Input and
            // would overwrite them.
            dialog.Input.TubeNames = o.Test->Hla.Tube_Names;
            dialog.Input.ReportSettings = o.Test->reportSettings;
            dialog.Input.ReportProgramName = o.Test->progName;
            dialog.Input.ReportTestName = o.Test->Name_Test;
            // The plain Hla kind shows its report page alone; the other kinds that lead to this
            // dialog keep all their pages.
            if (o.Test->Type_Analysis == TestKind::Hla) dialog.ShowReportPageOnly();
            const int result = Run(o, dialog);
            // The report settings reach the test at once, not through the held copies.
            if (result == QDialog::Accepted && !TrimText(dialog.ReportSettingsText).empty())
                o.Test->reportSettings = dialog.ReportSettingsText;
            return true;
        }
        case FamilyDialog::Immunity: {
            TForm_AddImmunityPreference dialog(o.Parent);
            dialog.Tag = FamilyTag::Parameters;
            dialog.TestIndex = o.TestIndex;
            dialog.Target = target;
            dialog.Input = ImmunityInputOf(held);
            // The tube names and the tube count are taken from the test, the remaining values from
            // the held copy.
            dialog.Input.Package.TubeNames = o.Test->Immunity.Tube_Names;
            dialog.Input.Package.TubeCount = o.Test->Immunity.Count_tubes;
            Run(o, dialog);
            return true;
        }
        case FamilyDialog::Hpv: {
            TForm_AddHpvPreference dialog(o.Parent);
            dialog.Tag = FamilyTag::Parameters;
            dialog.TestIndex = o.TestIndex;
            dialog.Target = target;
            // The held N_i, E_i and types; the other members are the test's own.
            dialog.Input = HpvInputOf(*o.Test, o.NameTable);
            // The reverse of the immunity branch: Input is built from the test, then three texts
            // are replaced by the held ones. Without this the dialog would show the test's values
            // and hide changes kept in the held copy.
            dialog.Input.Package.NiText = held.Hpv.HPV_Ni_Param;
            dialog.Input.Package.EiText = held.Hpv.HPV_Ei_Param;
            dialog.Input.TypeText = held.Hpv.HPV_type_analysis;
            Run(o, dialog);
            return true;
        }
        case FamilyDialog::Snp4: {
            TForm_AddSNP4Preference dialog(o.Parent);
            dialog.Tag = FamilyTag::Parameters;
            dialog.TestIndex = o.TestIndex;
            dialog.Target = target;
            // The tube names belong to the test, the settings text to the held copy.
            dialog.PackageTubeNames = o.Test->CpAllMy.Tube_Names;
            dialog.Snp4SettingsText = held.CpAllMy.Property;
            Run(o, dialog);
            return true;
        }
        case FamilyDialog::CpAll:
            // With no library, or one without a setup dialog, nothing opens and false is returned.
            // Past this check true is returned even if the setup reports an error or yields no
            // settings.
            if (!o.ReportLib || !o.ReportLib->HasShowSetupDialog()) return false;
            OpenCpAllSetup(o);
            return true;
        default:
            return false;
    }
}

}  // namespace lumora
