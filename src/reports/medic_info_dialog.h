// The patient and laboratory information dialog without its window: what TForm_MedicInfo reads
// of the patient report that opened it (the samples' patient records, the page shown, the
// laboratory header), its working copy, the sample it shows, and what its OK writes back.
#pragma once

#include <string>
#include <vector>

#include "reports/patient_report.h"

namespace lumora {

struct MedicInfoDialogState {
    int ReportKind = 0;      // 0 biocenosis, 1 SNP, 2 HPV family, 3 immune status, 4 genotypes
    int SampleTotal = 0;
    int CurrentSample = 1;   // 1-based
    std::string LogoFile;
    std::vector<Medic_Info> MedicInfoCopy;
    InfoLab Lab;             // the caller's header as the dialog found it
    bool UpEnabled = true;
    bool DownEnabled = true;

    // FormShow's reading of the caller: the copies, the first sample from the caller's page, the
    // header; the sample number is held within 1 .. SampleTotal.
    void Show(const PatientReport& caller);
    // Up (-1) and Down (+1).
    void Step(int delta);
    // The frame's caption of sample n: " " + its name without the part from "," on, "'_'" as a
    // blank, + " ".
    std::string SampleCaption(int n) const;
    // The conclusion of sample n may be edited (the male biocenosis kit's may not).
    bool ResultEditable(const PatientReport& caller, int n) const;
    // The edits: field by the edit's Tag (0 date ... 7 note), and the conclusion (trimmed).
    void SetField(int tag, const std::string& text);
    void SetResult(const std::string& text);
    Medic_Info& Shown() { return MedicInfoCopy[static_cast<std::size_t>(CurrentSample - 1)]; }
    const Medic_Info& Shown() const { return MedicInfoCopy[static_cast<std::size_t>(CurrentSample - 1)]; }
    // A character typed into the conclusion: the biocenosis report turns to the user's conclusion.
    void ResultTyped(PatientReport& caller) const;
    // OK: blank user conclusions take the automatic ones, the records and the page go back to
    // the caller, and the header when one of its fields changed (a logo file that no longer
    // exists is dropped with its flag).
    void Confirm(PatientReport& caller, const std::string& researchName, const std::string& labText, bool logotype);

private:
    void Clamp();
};

// The pointer of a field by the edits' Tag order (0 date, 1 display_name, 2 patient, 3 sex,
// 4 age, 5 organization, 6 physician, 7 note); nullptr for another tag.
std::string* MedicInfoField(Medic_Info& info, int tag);

}  // namespace lumora
