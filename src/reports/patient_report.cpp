/*
 * Gives the patient reports their common core: storage of the laboratory header, patient records
 * matched by sample name and test, shared header variables and layout rules, and a batch export
 * one sample at a time. Prepare builds the template through the derived class and hands it to the
 * report engine, which calls back into GetValue and BeforePrint. In a batch, EndDocBatchStep
 * answers a finished document with what to export and whether to prepare again. Ticks decide which
 * samples print, so the batch steers the output by moving a tick along. MergeBack returns edited
 * records to the run's list.
 */
#include "reports/patient_report.h"

#include <algorithm>
#include <system_error>

#include "platform/file_io.h"
#include "platform/mem_ini.h"
#include "platform/temp_folder.h"
#include "shell/file_names.h"
#include "shell/language_file.h"
#include "shell/text_lines.h"
#include "shell/well_names.h"

namespace lumora {

namespace {

std::string Replace(std::string text, std::string_view from, std::string_view to) {
    // An empty pattern matches at every position, so the loop would never end. The search goes on
    // behind the inserted text, so a replacement is not itself replaced.
    if (from.empty()) return text;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Equivalence can only be established for files that exist; otherwise the normalised spellings
// decide. WriteLabInfo needs the answer because copy_file reports an error when source and target
// are the same file.
bool SamePath(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code ec;
    if (std::filesystem::equivalent(a, b, ec)) return true;
    return a.lexically_normal() == b.lexically_normal();
}

}  // namespace

// --- the lab-info file --------------------------------------------------------------------

std::filesystem::path LabInfoFilePath(const std::filesystem::path& applicationDir, int idLang) {
    return applicationDir / (idLang != 0 ? "InfoLab_velorin16.ini" : "InfoLab_velorin16_rus.ini");
}

InfoLab ReadLabInfo(const std::filesystem::path& file, const std::filesystem::path& applicationDir) {
    InfoLab lab;
    platform::MemIniFile ini;
    try {
        ini.LoadFile(file);
    } catch (const platform::FileError&) {
        return lab;
    }
    lab.Logotype = ini.ReadBool(kLabInfoSection, "Logotype", false);
    const std::string logo = ini.ReadString(kLabInfoSection, "FN_logo", "");
    std::error_code ec;
    const std::filesystem::path logoFile = applicationDir / logo;
    // The logo counts only when it is switched on, named and present on disk; in other cases the
    // flag is cleared, so a set flag comes with a usable path.
    if (lab.Logotype && !logo.empty() && std::filesystem::is_regular_file(logoFile, ec)) {
        lab.LogoFile = logoFile.string();
    } else {
        lab.Logotype = false;
    }
    // Turns the escape written by WriteLabInfo back into real line breaks.
    lab.LabText = Replace(ini.ReadString(kLabInfoSection, "Info_Lab", ""), "\\r\\n", "\r\n");
    lab.ResearchName = ini.ReadString(kLabInfoSection, "Name_Research", "");
    return lab;
}

bool WriteLabInfo(const std::filesystem::path& file, const std::filesystem::path& applicationDir, const InfoLab& lab) {
    platform::MemIniFile ini;
    try {
        // The existing content is loaded first so that keys not written below survive the save.
        ini.LoadFile(file);
    } catch (const platform::FileError&) {
        // An unreadable file is written afresh.
    }
    // One INI line each: the line breaks of the texts go as the escape, a lone CR or LF too.
    const auto oneLine = [](const std::string& text) {
        // CR-LF has to go first: with the lone CR handled before it, one line break would come out
        // as two escapes. The escape consists of backslashes and letters, so the later passes
        // leave it alone.
        return Replace(Replace(Replace(text, "\r\n", "\\r\\n"), "\r", "\\r\\n"), "\n", "\\r\\n");
    };
    ini.WriteString(kLabInfoSection, "Info_Lab", oneLine(lab.LabText));
    ini.WriteString(kLabInfoSection, "Name_Research", oneLine(lab.ResearchName));
    std::error_code ec;
    const std::filesystem::path logo(lab.LogoFile);
    if (!lab.LogoFile.empty() && std::filesystem::is_regular_file(logo, ec)) {
        // ReadLabInfo resolves the logo against the program folder, so the file is copied there
        // and just its bare name is stored. The keys are written only once the file is known to be
        // in place.
        const std::filesystem::path target = applicationDir / logo.filename();
        bool copied = SamePath(logo, target);
        if (!copied) copied = std::filesystem::copy_file(logo, target, std::filesystem::copy_options::overwrite_existing, ec) && !ec;
        if (copied) {
            ini.WriteBool(kLabInfoSection, "Logotype", lab.Logotype);
            ini.WriteString(kLabInfoSection, "FN_logo", logo.filename().string());
        }
    }
    try {
        ini.SaveFile(file);
    } catch (const platform::FileError&) {
        return false;
    }
    return true;
}

// --- batch files --------------------------------------------------------------------------

std::filesystem::path BatchPictureFolder() { return platform::ProcessTempDir() / "LM_TEMP"; }

// The index keeps two samples of the same name apart. EndDocBatchStep passes its zero-based index,
// so the first sample's file ends in _page0.
std::filesystem::path BatchPictureFile(const std::filesystem::path& folder, std::string_view sampleName, int index, bool jpeg) {
    return folder / ("Image_" + EscapedFileNamePart(sampleName) + "_page" + std::to_string(index) + (jpeg ? ".jpg" : ".pdf"));
}

// Starts from an empty INI without loading the old one, so a save replaces the previous tests.ini.
// The result reflects the save alone; an error in creating the folder is not examined separately.
bool WriteTestsIni(const std::filesystem::path& folder, const std::vector<TestsIniEntry>& entries, TestsIniRule rule) {
    platform::MemIniFile ini;
    for (const TestsIniEntry& entry : entries) {
        // A section name holding a bracket or a line end would break the file's structure.
        std::string section = entry.Section;
        for (char& ch : section)
            if (static_cast<unsigned char>(ch) < 0x20 || ch == '[' || ch == ']') ch = '_';
        std::string value = Replace(Replace(entry.Tests, "\r\n", ";"), "\n", ";");
        // Under Join, entries that share a section add up: tests "A" and then "B" for one sample
        // give "A;B". The comparison uses the cleaned section name, so names that differ only in
        // replaced characters are joined as well.
        if (rule == TestsIniRule::Join && ini.ValueExists(section, "Tests"))
            value = ini.ReadString(section, "Tests", "") + ";" + value;
        ini.WriteString(section, "Tests", value);
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    try {
        ini.SaveFile(folder / "tests.ini");
    } catch (const platform::FileError&) {
        return false;
    }
    return true;
}

// --- samples and their patient records ----------------------------------------------------

std::string SampleNameOfGroup(std::string_view groupName) { return std::string(groupName.substr(0, groupName.find(','))); }

// For example, S'_'1,A3 is shown as "S 1".
std::string DisplayedSampleName(std::string_view name) { return Replace(SampleNameOfGroup(name), "'_'", " "); }

std::string CleanPatientText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // The cast matters: where char is signed, the bytes of UTF-8 letters are negative, would
        // compare below 0x20 and be dropped.
        const unsigned char c = static_cast<unsigned char>(ch);
        if ((c < 0x20 && ch != '\t' && ch != '\r' && ch != '\n') || c == 0x7F) continue;
        out += ch;
    }
    return out;
}

// The visible fields get "..." as a placeholder, which is not blank and so prints as it stands.
// The conclusions are left unset, and name and test form the key by which the record is found
// again.
Medic_Info NewSampleInfo(const std::string& date, const std::string& name, int test) {
    Medic_Info m;
    m.date = date;
    for (std::string* field : {&m.display_name, &m.patient, &m.age, &m.organization, &m.physician, &m.note, &m.sex}) *field = "...";
    m.name = name;
    m.id_Test = test;
    return m;
}

// Both name and test must match exactly. The result points into the list, so copy the record
// before the list changes.
const Medic_Info* SavedSampleInfo(const MedicInfoList* list, const std::string& name, int test, bool last) {
    if (!list) return nullptr;
    const Medic_Info* found = nullptr;
    for (const Medic_Info& m : *list) {
        if (m.name != name || m.id_Test != test) continue;
        found = &m;
        if (!last) break;
    }
    return found;
}

// The search covers only the records present at the start. Two edited records with the same new
// name and test are therefore both appended, instead of the second overwriting the first: a list
// holding A, merged with A, B, B of one test, ends as A, B, B.
void MergeSampleInfo(MedicInfoList& list, const std::vector<Medic_Info>& edited) {
    const std::size_t before = list.size();
    for (const Medic_Info& record : edited) {
        // Taken anew in each round because push_back may invalidate iterators.
        const auto end = list.begin() + static_cast<std::ptrdiff_t>(before);
        const auto it = std::find_if(list.begin(), end, [&](const Medic_Info& m) { return m.name == record.name && m.id_Test == record.id_Test; });
        if (it != end) *it = record;
        else list.push_back(record);
    }
}

// --- the family core ----------------------------------------------------------------------

PatientReport::PatientReport(AssayReportSource source, std::string formName)
    : Source(std::move(source)), FormName(std::move(formName)) {
    // The handlers capture this, so a copied or moved report would still call back into the old
    // object. They reach the virtual methods at run time, when the derived class's overrides
    // answer.
    frxReport.Events.GetValue = [this](const std::string& name, std::string& value) { return GetValue(name, value); };
    frxReport.Events.BeforePrint = [this](report::Component& object) { BeforePrint(object); };
    frxReport.Events.BeginDoc = [this] { BeginDoc(); };
}

// A reference is returned, hence the static empty string for a missing key; a temporary would be
// gone before the caller reads it.
const std::string& PatientReport::Text(std::string_view key) const {
    static const std::string empty;
    const auto it = texts_.find(key);
    return it == texts_.end() ? empty : it->second;
}

void PatientReport::SetText(std::string_view key, std::string text) { texts_[std::string(key)] = std::move(text); }

// Both lists fill one map, so a common key with the same name as a form key replaces its text.
void PatientReport::LoadTexts(const std::vector<const char*>& formKeys, const std::vector<const char*>& commonKeys) {
    for (const char* key : formKeys) SetText(key, GetMessageText(std::string_view(FormName), key, Source.LanguageFile));
    for (const char* key : commonKeys) SetText(key, GetMessageText(std::nullopt, key, Source.LanguageFile));
}

std::filesystem::path PatientReport::LabInfoFile() const { return LabInfoFilePath(Source.ApplicationDir, Source.IdLang); }

void PatientReport::ReadLabInfoFile() { LabInfo = ReadLabInfo(LabInfoFile(), Source.ApplicationDir); }

bool PatientReport::WriteLabInfoFile() const { return WriteLabInfo(LabInfoFile(), Source.ApplicationDir, LabInfo); }

// A sample outside the list counts as unticked, so callers need not check the index.
bool PatientReport::Ticked(int sample) const {
    return sample >= 0 && sample < static_cast<int>(View.Ticked.size()) && View.Ticked[static_cast<std::size_t>(sample)];
}

void PatientReport::SetTicked(int sample, bool on) {
    if (sample < 0) return;
    // Samples added by growing the list start unticked.
    if (sample >= static_cast<int>(View.Ticked.size())) View.Ticked.resize(static_cast<std::size_t>(sample) + 1, false);
    View.Ticked[static_cast<std::size_t>(sample)] = on;
}

void PatientReport::TickAll(bool on) { std::fill(View.Ticked.begin(), View.Ticked.end(), on); }

// A data set that is not found reads as record 0, the same number as the first record.
int PatientReport::RecNo(const char* dataSet) const {
    const report::UserDataSet* data = frxReport.FindDataSet(dataSet);
    return data ? data->RecNo : 0;
}

report::PreparedReport PatientReport::Prepare(const report::TextMeasurer* measure, const std::string& dateText) {
    // Clearing first keeps the pages and bands of an earlier preview from piling up under the new
    // ones.
    frxReport.Clear();
    BuildTemplate();
    report::PrepareOptions options;
    options.Measurer = measure;
    options.DateText = dateText;
    return report::PrepareReport(frxReport, options);
}

// One step of the batch, run when a document is finished: it names the export of the sample just
// prepared, then ticks the next. With two samples and SampleIndex at -1, the first call exports
// nothing and requests sample 0, the second exports 0 and requests 1, the third exports 1 and asks
// to close.
BatchStep PatientReport::EndDocBatchStep() {
    BatchStep step;
    Auto_GenerationPDF& a = AutoGeneration;
    if (!a.Enabled) return step;
    if (a.SampleCount <= 0) {
        // Nothing to render: the walk would never reach an export.
        a.Enabled = false;
        step.Close = true;
        return step;
    }
    if (a.SampleIndex >= a.SampleCount) return step;
    const std::filesystem::path folder = BatchPictureFolder();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // A negative index means no batch document has been prepared yet, so there is nothing to
    // export. SampleName was set by the step that requested this document.
    if (a.SampleIndex >= 0) {
        step.Jpeg = a.OutputKind == 1;
        step.Export = BatchPictureFile(folder, a.SampleName, a.SampleIndex, step.Jpeg);
        step.ExportedSample = a.SampleName;
        // Taken off before the next sample is ticked, otherwise this one would print again in the
        // following document.
        SetTicked(a.SampleIndex, false);
        if (a.SampleIndex + 1 == a.SampleCount) {
            a.Enabled = false;
            step.Close = true;
        }
    }
    if (a.SampleIndex < a.SampleCount - 1) {
        ++a.SampleIndex;
        step.Progress = a.SampleIndex + 1;
        a.SampleName = ListText(a.SampleIndex);
        SetTicked(a.SampleIndex, true);
        step.PrepareNext = true;
    }
    // Holds once the walk has reached the last sample. The entries cover the report's whole result
    // list, not just the sample at hand.
    if (a.SampleIndex + 1 == a.SampleCount) {
        std::vector<TestsIniEntry> entries;
        for (int i = 0; i < ResultCount(); ++i) entries.push_back(TestsIni(i));
        WriteTestsIni(folder, entries, TestsRule());
    }
    return step;
}

std::vector<std::string> PatientReport::BatchLeftOut() const {
    const Auto_GenerationPDF& a = AutoGeneration;
    std::vector<std::string> left;
    // The walk turns the switch off when it closes the form after the last sample.
    if (!a.Enabled) return left;
    // The sample at SampleIndex is included, since its export comes only with the next step:
    // stopped at index 1 of 3, samples 1 and 2 are left. The maximum covers a walk still at -1.
    for (int i = std::max(a.SampleIndex, 0); i < a.SampleCount; ++i) left.push_back(ListText(i));
    return left;
}

void PatientReport::BatchExportFailed(const std::string& sample, const std::string& reason) {
    BatchFailures.push_back(sample + (reason.empty() ? std::string() : ": " + reason));
}

// The edited flag is raised even when there is no list to merge into. Without InfoChanged neither
// the flag nor the list is touched.
void PatientReport::MergeBack() {
    if (InfoChanged && Source.SampleInfoEdited) *Source.SampleInfoEdited = true;
    if (!InfoChanged || !Source.MedicInfo) return;
    std::vector<Medic_Info> edited;
    for (int i = 0; i < ResultCount(); ++i) edited.push_back(SampleInfo(i));
    MergeSampleInfo(*Source.MedicInfo, edited);
}

// Answers the variables the report families share and returns false for others, so the caller can
// go on to its own names. The prefix goes before the date and the patient fields only.
bool PatientReport::HeaderValue(const std::string& name, const Medic_Info& info, const std::string& identifierName, std::string& value,
                                const std::string& prefix) const {
    // Matched as a part of the name and before the exact comparisons, so a longer name containing
    // INFOLAB also gets the laboratory text.
    if (name.find("INFOLAB") != std::string::npos) {
        value = LabInfo.LabText;
        return true;
    }
    if (name == "date_") {
        // A blank date falls back to that of the run.
        value = prefix + (TrimText(info.date).empty() ? Source.DateText : info.date);
        return true;
    }
    struct Field {
        const char* Variable;
        const std::string Medic_Info::*Member;
    };
    static constexpr Field fields[] = {{"number_tube", &Medic_Info::display_name}, {"fio", &Medic_Info::patient},
                                       {"age", &Medic_Info::age},                  {"sex", &Medic_Info::sex},
                                       {"organization", &Medic_Info::organization}, {"physician", &Medic_Info::physician},
                                       {"note", &Medic_Info::note}};
    for (const Field& f : fields) {
        if (name != f.Variable) continue;
        value = prefix + info.*(f.Member);
        return true;
    }
    if (name == "N_ Пробирки") {
        value = "№ пробирки";
        return true;
    }
    if (name == "N_tube") {
        value = "№";
        return true;
    }
    if (name == "Identifier") {
        value = Text("Identifier_str") + " " + identifierName;
        return true;
    }
    return false;
}

// The first entry with the variable's name wins. A listed variable whose text is missing still
// returns true with an empty value; an unlisted one leaves value as it was.
bool PatientReport::FixedText(const std::string& name, std::initializer_list<std::pair<const char*, const char*>> table,
                              std::string& value) const {
    for (const auto& [variable, key] : table) {
        if (name != variable) continue;
        value = Text(key);
        return true;
    }
    return false;
}

// Page break and visibility go together, so an unticked sample takes up no page.
void PatientReport::MasterBandRule(report::Band& band, int sample) const {
    band.StartNewPage = Ticked(sample);
    band.Visible = Ticked(sample);
}

void PatientReport::LogoRule(report::Component& object) {
    auto* picture = dynamic_cast<report::Picture*>(&object);
    if (!picture) return;
    picture->Visible = LabInfo.Logotype;
    if (!LabInfo.Logotype) return;
    // The picture is loaded again only when the path changes. The path is noted before loading, so
    // a failed load stays empty and is not retried for every sample.
    if (LabInfo.LogoFile != logoPath_) {
        logoPath_ = LabInfo.LogoFile;
        logo_ = LoadPicture && !logoPath_.empty() ? LoadPicture(logoPath_) : nullptr;
    }
    if (logo_) picture->SetImage(logo_);
    else picture->Clear();
}

// Applies the layout rules the families share and returns false for an unticked sample, on which
// the caller should stop. The sex label is passed in by memo name, for instance Memo251 in the
// immunity report.
bool PatientReport::FamilyLayout(report::Component& o, int sample, int rows, const char* sexLabel) {
    static const std::pair<const char*, const char*> labels[] = {{"Memo4", "Date_str"},         {"Memo16", "NumTube_str"},
                                                                 {"Memo5", "NameSample_str"},   {"Memo6", "Age_str"},
                                                                 {"Memo7", "Organization_str"}, {"Memo9", "Note_str"},
                                                                 {"Memo8", "Physician_str"}};
    if (auto* memo = dynamic_cast<report::Memo*>(&o)) {
        for (const auto& [object, key] : labels)
            if (o.Name == object) memo->Text = Text(key);
        if (o.Name == sexLabel) memo->Text = Text("Sex_str");
    }
    if (o.Name == "MasterData1") {
        MasterBandRule(static_cast<report::Band&>(o), sample);
        // Set at the master band, ahead of its detail rows, because the number of rows can differ
        // from sample to sample.
        if (report::UserDataSet* detail = frxReport.FindDataSet("frxUserDataSet_Count")) detail->RangeEndCount = rows;
    }
    if (!Ticked(sample)) {
        o.Visible = false;
        return false;
    }
    // The object may still be hidden from an unticked sample before, so it is shown again first;
    // the rules below can then only hide it.
    o.Visible = true;
    const bool batch = AutoGeneration.Enabled;
    if (o.Name == "Memo_ResultInfo" || o.Name == "Memo_ResultHeader") {
        const bool blank = sample >= 0 && sample < ResultCount() && TrimText(SampleInfo(sample).Results_Analysis_User).empty();
        // Outside a batch a blank conclusion still shows its frame; in a batch it is hidden.
        o.Visible = View.ResultInfo && !(batch && blank);
    }
    if (o.Name == "Picture_LOGO") LogoRule(o);
    if (batch) {
        const ReportImageOptions& options = AutoGeneration.Options;
        // The image options act in a batch only, and come last so that they override the
        // visibility set above.
        if (!options.Header_Report && (o.Name == "Memo_Research" || o.Name == "Memo22")) o.Visible = false;
        if (!options.Info_Sample && o.Name == "MasterData1") o.Visible = false;
        if (!options.Date_Report && (o.Name == "Memo20" || o.Name == "Memo21")) o.Visible = false;
    }
    return true;
}

// --- the frame's data ---------------------------------------------------------------------

int AssayReportSource::SampleGroupCount() const {
    if (!Frame) return 0;
    const ReplicateGroupTables& r = Frame->Replicates;
    // Bounded by the shorter of the two tables, so the accessors below can index either after
    // checking the group number: a count of 10 with 8 well texts and 9 names gives 8. A negative
    // count becomes 0.
    return std::clamp(r.ReplicateGroupCount, 0, static_cast<int>(std::min(r.ReplicateGroupWells.size(), r.ReplicateGroupSample.size())));
}

std::string AssayReportSource::SampleGroupName(int group) const {
    return group >= 0 && group < SampleGroupCount() ? Frame->Replicates.ReplicateGroupSample[static_cast<std::size_t>(group)] : std::string();
}

std::string AssayReportSource::SampleGroupWellText(int group) const {
    return group >= 0 && group < SampleGroupCount() ? Frame->Replicates.ReplicateGroupWells[static_cast<std::size_t>(group)] : std::string();
}

// Splits the comma-separated wells and keeps their order, which the immunity report uses to pair
// tubes with values. Blank parts are skipped, so a trailing comma adds nothing.
std::vector<int> AssayReportSource::SampleGroupTubes(int group) const {
    std::vector<int> tubes;
    const std::string wells = SampleGroupWellText(group);
    std::size_t start = 0;
    while (start <= wells.size()) {
        const std::size_t comma = wells.find(',', start);
        const std::string name = TrimText(std::string_view(wells).substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!name.empty()) {
            const int tube = WellIndex(name, Plate);
            // The name is converted to a number and back and must come out the same, so a well in
            // another spelling is skipped, as is one outside the plate.
            if (tube >= 0 && tube < TubeCount() && WellName(tube, Plate) == name) tubes.push_back(tube);
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return tubes;
}

int AssayReportSource::TubeTest(int tube) const {
    return Frame && tube >= 0 && tube < TubeCount() ? Frame->TubeTest[static_cast<std::size_t>(tube)] : -1;
}

double AssayReportSource::Conc(int channel, int tube) const {
    // -1 stands for no value: no frame loaded, or a channel or tube out of range.
    if (!Frame || tube < 0 || tube >= TubeCount() || channel < 0 || channel >= kChannelCount) return -1.0;
    return Frame->ConcValue[static_cast<std::size_t>(Frame->Cell(channel, tube))];
}

}  // namespace lumora
