/*
 * Holds an editing session over the patient records of an open report. Show copies the records and
 * the laboratory header out of the caller, the setters change just the copies, and Confirm writes
 * them back, so leaving without Confirm keeps the caller's records as they were. Show has to run
 * first, because the sample number, the copies and the header used for comparison come from it.
 */
#include "reports/medic_info_dialog.h"

#include <algorithm>
#include <filesystem>

#include "shell/text_lines.h"
#include "testdefs/test_kinds.h"

namespace lumora {

// The pointer aims into info itself, so writing through it edits that record. SetField relies on
// nullptr to ignore an unknown tag.
std::string* MedicInfoField(Medic_Info& info, int tag) {
    switch (tag) {
        case 0: return &info.date;
        case 1: return &info.display_name;
        case 2: return &info.patient;
        case 3: return &info.sex;
        case 4: return &info.age;
        case 5: return &info.organization;
        case 6: return &info.physician;
        case 7: return &info.note;
        default: return nullptr;
    }
}

void MedicInfoDialogState::Show(const PatientReport& caller) {
    ReportKind = caller.MedicInfoKind();
    SampleTotal = caller.ResultCount();
    MedicInfoCopy.clear();
    for (int i = 0; i < SampleTotal; ++i) {
        Medic_Info m = caller.SampleInfo(i);
        // The test number comes from the caller, since ResultEditable looks the test up by it.
        m.id_Test = caller.SampleTest(i);
        MedicInfoCopy.push_back(std::move(m));
    }
    const int page = caller.CurrentPage;
    if (ReportKind == 0) {
        // With the legend a sample takes two pages: pages 3 and 4 both give sample 2.
        CurrentSample = caller.View.Legend ? (page + 1) / 2 : page;
    } else if (ReportKind == 2) {
        // The page counts the ticked samples only.
        CurrentSample = page;
        // If the first of three samples is unticked, page 2 is the second ticked one, found at i =
        // 2, so sample 3 is shown.
        int ticked = 0;
        for (int i = 0; i < SampleTotal; ++i) {
            if (caller.Ticked(i)) ++ticked;
            if (ticked == page) {
                CurrentSample = i + 1;
                break;
            }
        }
    } else {
        CurrentSample = page;
    }
    Lab = caller.LabInfo;
    LogoFile = Lab.LogoFile;
    UpEnabled = DownEnabled = true;
    Clamp();
}

// Both buttons must be enabled beforehand, as this only switches them off. The lower bound comes
// last: with no samples the number goes to 0 and then to 1, so the setters still check it against
// the copies.
void MedicInfoDialogState::Clamp() {
    if (CurrentSample >= SampleTotal) {
        DownEnabled = false;
        CurrentSample = SampleTotal;
    }
    if (CurrentSample <= 1) {
        UpEnabled = false;
        CurrentSample = 1;
    }
}

void MedicInfoDialogState::Step(int delta) {
    CurrentSample += delta;
    UpEnabled = DownEnabled = true;
    Clamp();
}

std::string MedicInfoDialogState::SampleCaption(int n) const {
    if (n < 1 || n > static_cast<int>(MedicInfoCopy.size())) return "  ";
    return " " + DisplayedSampleName(MedicInfoCopy[static_cast<std::size_t>(n - 1)].name) + " ";
}

bool MedicInfoDialogState::ResultEditable(const PatientReport& caller, int n) const {
    if (ReportKind != 0 || n < 1 || n > static_cast<int>(MedicInfoCopy.size())) return true;
    const TEST_INFO* test = caller.Source.Test(MedicInfoCopy[static_cast<std::size_t>(n - 1)].id_Test);
    // The male kit's conclusion follows its rules alone (its variants included).
    return !(test && test->Type_Analysis == TestKind::Biocenose && (test->Biocenose.Biocenose_Type & 0xF) == 1);
}

void MedicInfoDialogState::SetField(int tag, const std::string& text) {
    if (CurrentSample < 1 || CurrentSample > static_cast<int>(MedicInfoCopy.size())) return;
    if (std::string* field = MedicInfoField(Shown(), tag)) *field = CleanPatientText(text);
}

void MedicInfoDialogState::SetResult(const std::string& text) {
    if (CurrentSample < 1 || CurrentSample > static_cast<int>(MedicInfoCopy.size())) return;
    Shown().Results_Analysis_User = CleanPatientText(TrimText(text));
}

void MedicInfoDialogState::ResultTyped(PatientReport& caller) const {
    if (ReportKind == 0) caller.View.AutoRes = false;
}

void MedicInfoDialogState::Confirm(PatientReport& caller, const std::string& researchName, const std::string& labText, bool logotype) {
    for (Medic_Info& m : MedicInfoCopy)
        if (TrimText(m.Results_Analysis_User).empty()) m.Results_Analysis_User = m.Results_Analysis;
    // The smaller count keeps both indexes in range should the two lists differ in length.
    const int count = std::min(static_cast<int>(MedicInfoCopy.size()), caller.ResultCount());
    for (int i = 0; i < count; ++i) caller.SampleInfo(i) = MedicInfoCopy[static_cast<std::size_t>(i)];
    // Sample 3 with a legend returns to page 5, the first of its two, which Show maps back to 3.
    caller.CurrentPage = ReportKind == 0 && caller.View.Legend ? 2 * CurrentSample - 1 : CurrentSample;
    const std::string lab = CleanPatientText(labText);
    const std::string research = CleanPatientText(researchName);
    // Cleaned texts are compared with the header Show found; when nothing differs, caller.LabInfo
    // stays untouched.
    if (research != Lab.ResearchName || lab != Lab.LabText || LogoFile != Lab.LogoFile || logotype != Lab.Logotype) {
        InfoLab changed;
        changed.ResearchName = research;
        changed.LabText = lab;
        std::error_code ec;
        const bool exists = !LogoFile.empty() && std::filesystem::is_regular_file(LogoFile, ec);
        changed.LogoFile = exists ? LogoFile : std::string();
        changed.Logotype = exists && logotype;
        caller.LabInfo = changed;
    }
}

}  // namespace lumora
