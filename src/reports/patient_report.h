// The patient reports of the assay families, without their windows: what every family form
// shares. The laboratory header and its INI file, the picture options and the batch state of a
// batch export, the view switches, the patient header of the template with its values and its
// layout rules, the sample ticks, the merge of edited patient records into the run's list, and
// the batch step that walks the samples one report after another into the picture folder with
// its "tests.ini". Each family (biocenosis, HPV family, immune status, genotypes, SNP) derives
// and adds its records, template, values and rules; its form (reports/ui) shows it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/report/prepared_report.h"
#include "platform/report/report_engine.h"
#include "platform/report/report_model.h"
#include "reports/assay_report_source.h"
#include "shell/medic_info.h"

namespace lumora {

// The laboratory header of the patient reports (member LabInfo of each form).
struct InfoLab {
    bool Logotype = false;
    std::string LogoFile;      // full path; empty when none
    std::string LabText;       // with real line breaks (CR LF)
    std::string ResearchName;
    bool operator==(const InfoLab&) const = default;
};

// The lab-info INI file of the program folder: "InfoLab_velorin16_rus.ini" for the Russian
// interface, "InfoLab_velorin16.ini" for the others; one section "InfoBiocenose_Lab".
inline constexpr const char* kLabInfoSection = "InfoBiocenose_Lab";
std::filesystem::path LabInfoFilePath(const std::filesystem::path& applicationDir, int idLang);
// The header as the file holds it: the logo only while its flag is set and its file (in the
// program folder) exists; "\r\n" in the laboratory text becomes a line break. A missing or
// unreadable file gives the defaults.
InfoLab ReadLabInfo(const std::filesystem::path& file, const std::filesystem::path& applicationDir);
// After the information dialog's OK: the laboratory text (line breaks written as "\r\n") and
// the research name always; the logo copied into the program folder when it lies elsewhere,
// and "Logotype" and "FN_logo" written only when the logo file exists and is in the folder
// afterwards. False when the file could not be written.
bool WriteLabInfo(const std::filesystem::path& file, const std::filesystem::path& applicationDir, const InfoLab& lab);

// The picture options of a batch export (the LIS export's settings, field for field).
struct ReportImageOptions {
    bool PDF_compress = true;
    bool PDF_resolution = true;      // print-optimised PDF
    bool PDF_embeddedfonts = false;
    std::int32_t JPEG_quality = 50;
    std::int32_t JPEG_resolution = 300;
    bool JPEG_cutpage = false;
    bool Header_Report = true;
    bool Info_Sample = true;
    bool Conclusion_Report = true;
    bool Date_Report = true;
    bool Legend_Report = true;       // the biocenosis report only
};

// A form's batch export (member AutoGeneration).
struct Auto_GenerationPDF {
    bool Enabled = false;
    int SampleIndex = -1;   // the sample being rendered, -1 before the first
    int SampleCount = 0;
    std::string SampleName;
    std::uint8_t OutputKind = 0;  // 1 JPEG, any other value PDF
    ReportImageOptions Options;
};

// The folder of the batch pictures and "tests.ini": "LM_TEMP" in the process's temporary folder.
std::filesystem::path BatchPictureFolder();
// "Image_" + sample + "_page" + index (from 0) + extension, in the folder; the sample's name is
// written so that the file stays in the folder and the LIS package reads the name back whole
// (EscapedFileNamePart): a sample "12/5" keeps its patient record and its tests.
std::filesystem::path BatchPictureFile(const std::filesystem::path& folder, std::string_view sampleName, int index,
                                       bool jpeg);
// How a second record of one sample name fills its section of "tests.ini".
enum class TestsIniRule { Join, Replace };
struct TestsIniEntry {
    std::string Section;  // the sample name
    std::string Tests;    // test names separated by ";"
};
// Writes "tests.ini" afresh: section per sample name, key "Tests". False when it cannot be written.
bool WriteTestsIni(const std::filesystem::path& folder, const std::vector<TestsIniEntry>& entries, TestsIniRule rule);

// The name a report shows for a sample group's name: cut before its first ",".
std::string SampleNameOfGroup(std::string_view groupName);
// The name in the information dialog's frame and the identifier line: cut before its first ","
// and every "'_'" (the blank of a stored name) written as a blank.
std::string DisplayedSampleName(std::string_view name);
// A patient record's texts as they may be kept in the result file: the control characters
// other than tab, CR and LF dropped (the sample-information XML cannot hold them).
std::string CleanPatientText(std::string_view text);

// The new record of a sample: the frame's date, "..." in the seven patient fields, no conclusion.
Medic_Info NewSampleInfo(const std::string& date, const std::string& name, int test);
// The saved record of a sample: the first (or the last) entry of the run's list with the name
// (exact) and the test; nothing when none matches.
const Medic_Info* SavedSampleInfo(const MedicInfoList* list, const std::string& name, int test, bool last);
// The merge at closing: each edited record overwrites the first entry that existed before the
// merge with its name and test, or is appended.
void MergeSampleInfo(MedicInfoList& list, const std::vector<Medic_Info>& edited);

// The patient block of a family form's master band: labels and values of the eight patient
// fields, the identifier, the laboratory text and logo, in the places of the family's template.
struct PatientHeaderLayout {
    const char* SexLabel = "Memo251";  // the name of the sex label memo
    double LabelLeft = 110;
    double LabelWidth = 90;
    double ValueLeft = 210;
    double ValueWidth = 246;
    double FirstTop = 92;
    double IdentifierTop = 218;
    double LogoLeft = 534, LogoTop = 79, LogoWidth = 90, LogoHeight = 63;
    double LabLeft = 475, LabTop = 148, LabWidth = 150, LabHeight = 88;
};
void AddPatientHeader(report::Band& band, const PatientHeaderLayout& layout);
// The block of the immune-status and genotype reports' master band, 204 high.
PatientHeaderLayout CompactHeaderLayout();

// The frame of a family form's template: "Page1" (A4, margins 10 mm), the datasets
// "frxUserDataSet_Sample" (one record per sample) and "frxUserDataSet_Count" (the rows), and
// "MasterData1" with the report's title ("Memo_Research", and the comment line "Memo22" when
// the form has one) and the patient block.
struct FamilyPage {
    report::Page* Page = nullptr;
    report::Band* Master = nullptr;
    report::UserDataSet* Rows = nullptr;
};
FamilyPage AddFamilyPage(report::Report& report, int samples, double masterHeight, const char* title, double titleLeft,
                         bool commentLine, const PatientHeaderLayout& layout);
// The band "Footer1" after the rows (it prints when a sample has none too): the conclusion's
// heading (at `conclusionTop`) and text below it, the performed-by and signature lines at the
// band's bottom; then the empty page footer "PageFooter1".
report::Band& AddFamilyFooter(report::Page& page, double height, double left, double conclusionWidth, double conclusionHeight,
                              double signatureLeft, bool handCursor, double conclusionTop = 8);

// The view switches of a form.
struct PatientReportView {
    std::vector<bool> Ticked;   // List_Sample
    bool BlackWhite = false;
    bool ResultInfo = true;     // the conclusion shown (Result_info / ResultInfo)
    bool AutoRes = false;       // auto_res checked; else manual_res
    bool Legend = false;        // the biocenosis legend page
};

// What the form does after a preparation ended in a batch export (one step of the walk).
struct BatchStep {
    // Export the pages just prepared into this file (JPEG or PDF by the output kind).
    std::optional<std::filesystem::path> Export;
    bool Jpeg = false;
    std::string ExportedSample;
    // Prepare the next sample, close the form; progress position (-1: leave it).
    bool PrepareNext = false;
    bool Close = false;
    int Progress = -1;
};

class PatientReport {
public:
    PatientReport(AssayReportSource source, std::string formName);
    virtual ~PatientReport() = default;
    PatientReport(const PatientReport&) = delete;
    PatientReport& operator=(const PatientReport&) = delete;

    AssayReportSource Source;
    // The form's name: its texts are in the section "<name>_msg".
    const std::string FormName;
    InfoLab LabInfo;
    Auto_GenerationPDF AutoGeneration;
    PatientReportView View;
    bool InfoChanged = false;
    int CurrentPage = 0;
    report::Report frxReport;

    // The family's records.
    virtual int ResultCount() const = 0;
    virtual Medic_Info& SampleInfo(int sample) = 0;
    const Medic_Info& SampleInfo(int sample) const { return const_cast<PatientReport*>(this)->SampleInfo(sample); }
    // The text of the sample's entry in List_Sample.
    virtual std::string ListText(int sample) const = 0;
    // The section and value of the sample's record in "tests.ini", and how a second record of
    // one name fills it.
    virtual TestsIniEntry TestsIni(int sample) const = 0;
    virtual TestsIniRule TestsRule() const { return TestsIniRule::Replace; }
    // TForm_MedicInfo::ReportKind of the form.
    virtual int MedicInfoKind() const = 0;
    // The test the information dialog binds the sample's record to.
    virtual int SampleTest(int sample) const { return SampleInfo(sample).id_Test; }
    // The name of the form's conclusion check box, by which the language file finds it.
    virtual const char* ConclusionBoxName() const { return "Result_info"; }

    // The form's texts, read into members named after their keys; a missing key reads empty.
    const std::string& Text(std::string_view key) const;
    void SetText(std::string_view key, std::string text);
    // Reads the keys of the form's section and those of the common section.
    void LoadTexts(const std::vector<const char*>& formKeys, const std::vector<const char*>& commonKeys);

    // The lab-info INI file of the program folder, and its read and write.
    std::filesystem::path LabInfoFile() const;
    void ReadLabInfoFile();
    bool WriteLabInfoFile() const;

    bool Ticked(int sample) const;
    void SetTicked(int sample, bool on);
    void TickAll(bool on);
    // The record number of a dataset (0 when the report has no such dataset).
    int RecNo(const char* dataSet) const;

    // Prepares the pages from a fresh template with the switches as they are.
    report::PreparedReport Prepare(const report::TextMeasurer* measure, const std::string& dateText = {});

    // The batch walk: the step after a preparation ended, and the picture files that could not
    // be written (their samples named).
    BatchStep EndDocBatchStep();
    void BatchExportFailed(const std::string& sample, const std::string& reason);
    std::vector<std::string> BatchFailures;
    // The samples a batch that ended before its last picture (the form closed with Esc) never
    // wrote, from the one it was making; none when the batch went to its end or never ran.
    std::vector<std::string> BatchLeftOut() const;

    // The merge at closing: with InfoChanged every record's patient record into the run's list,
    // and the frame's SampleInfoEdited set.
    void MergeBack();

    // Reads a picture file (the laboratory's logo); the form gives it, the core reads no images.
    std::function<std::shared_ptr<const report::RasterImage>(const std::filesystem::path&)> LoadPicture;

protected:
    // The family's template (a fresh one at each preparation), values and layout rules.
    virtual void BuildTemplate() = 0;
    virtual bool GetValue(const std::string& name, std::string& value) = 0;
    virtual void BeforePrint(report::Component& object) = 0;
    virtual void BeginDoc() {}

    // The record of the sample the report prints now; nullptr past the records.
    template <class T>
    const T* RecordAt(const std::vector<T>& records) const {
        const int s = RecNo("frxUserDataSet_Sample");
        return s >= 0 && s < static_cast<int>(records.size()) ? &records[static_cast<std::size_t>(s)] : nullptr;
    }
    // A variable of the form's own table of fixed texts (variable, key): true when the name is one.
    bool FixedText(const std::string& name, std::initializer_list<std::pair<const char*, const char*>> table, std::string& value) const;
    // The variables of the patient header the families share (INFOLAB, date_, number_tube,
    // fio, age, sex, organization, physician, note, "N_ Пробирки", N_tube, Identifier): true
    // when the name is one of them. `prefix` goes before the patient fields (the biocenosis
    // report's two blanks).
    bool HeaderValue(const std::string& name, const Medic_Info& info, const std::string& identifierName, std::string& value,
                     const std::string& prefix = {}) const;
    // The start-new-page and visibility rule of a master band of one sample per record: each
    // ticked sample begins its page; an unticked one prints nothing.
    void MasterBandRule(report::Band& band, int sample) const;
    // Picture_LOGO: shown with the laboratory's logo while its flag is set.
    void LogoRule(report::Component& object);
    // The layout rules the family forms share, for an object of sample `sample` whose detail
    // rows number `rows`: the header's labels, the master band, every object shown with a
    // ticked sample and hidden with an unticked one, the conclusion, the logo and the switches
    // of a batch export. True when the sample is ticked (the form's own rules then follow).
    bool FamilyLayout(report::Component& object, int sample, int rows, const char* sexLabel);

    std::string Caption_;

private:
    std::map<std::string, std::string, std::less<>> texts_;
    std::string logoPath_;
    std::shared_ptr<const report::RasterImage> logo_;
};

}  // namespace lumora
