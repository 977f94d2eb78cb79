// The section readers and writers of the result file, one group per file: header, tests,
// biocenosis-family and other family settings, tubes and samples, device and crosstalk, and
// the measurement lines. Shared by the reader walk and the writer; not for other callers.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "resultfile/result_file_reader.h"
#include "resultfile/result_file_writer.h"

namespace lumora::sections {

// The state of one read: the lines, the options and what is being filled.
struct ReadContext {
    const ResultLines& lines;
    const ResultReadOptions& options;
    LoadedResultFile& out;

    ResultFileContent& Content() { return out.Content; }
    ResultHeader& Header() { return out.Content.Header; }
    bool Template() const { return options.TemplateMode; }
    int Tubes() const { return out.TubeCount; }
    bool OldPositions32() const {
        return out.DeviceType == 2 && out.Content.Header.FormatVersion <= 4.1;
    }
    // View_CalibrationData_Analysis as it stands at this point of the read: the file's
    // "$Analysis preferences:$" turns it on.
    bool ViewCalibrationData() const {
        return options.ViewCalibrationData || out.Content.HasAnalysisPreferences;
    }
    std::size_t Size() const { return lines.Size(); }
    std::string_view Line(std::size_t i) const { return lines[i]; }
    bool StartsWithDollar(std::size_t i) const { return !lines[i].empty() && lines[i][0] == '$'; }
    [[noreturn]] void Fail(std::size_t index, const std::string& reason) const;
    void Message(ResultLoadMessage message) { out.Messages.push_back(std::move(message)); }
    // A text of the file (code page 1251) as the program keeps it.
    static std::string Text(std::string_view bytes);
};

// Each reader is given the index of its heading line and returns the index of the first line
// it did not take (which the walk then examines as usual).
using SectionReader = std::size_t (*)(ReadContext&, std::size_t heading);

// Header (version to program).
std::size_t ReadVersion(ReadContext&, std::size_t);
std::size_t ReadDate(ReadContext&, std::size_t);
std::size_t ReadBarcode(ReadContext&, std::size_t);
std::size_t ReadNumberProtocol(ReadContext&, std::size_t);
std::size_t ReadOperator(ReadContext&, std::size_t);
std::size_t ReadComments(ReadContext&, std::size_t);
std::size_t ReadProgram(ReadContext&, std::size_t);

// Tests and run-wide settings.
std::size_t ReadTests(ReadContext&, std::size_t);
std::size_t ReadManual(ReadContext&, std::size_t);
std::size_t ReadProgName(ReadContext&, std::size_t);
std::size_t ReadReportForms(ReadContext&, std::size_t);
std::size_t ReadMeltingAuto(ReadContext&, std::size_t);
std::size_t ReadMutationMC(ReadContext&, std::size_t);
std::size_t ReadCoeffHCV(ReadContext&, std::size_t);
std::size_t ReadCoeffCpBorder(ReadContext&, std::size_t);
std::size_t ReadAdditionalStandards(ReadContext&, std::size_t);
std::size_t ReadAnalysisPreferences(ReadContext&, std::size_t);

// Family settings: the table of headings and readers of both groups.
struct FamilySection {
    const char* Heading;
    SectionReader Read;
};
const std::vector<FamilySection>& BiocenoseFamilySections();
const std::vector<FamilySection>& OtherFamilySections();

// Tubes, samples, report data, concentrations.
std::size_t ReadTubes(ReadContext&, std::size_t);
std::size_t ReadSamples(ReadContext&, std::size_t);
std::size_t ReadReportData(ReadContext&, std::size_t);
std::size_t ReadReportHash(ReadContext&, std::size_t);
std::size_t ReadMultiChannel(ReadContext&, std::size_t);

// Device, channel mask, crosstalk.
std::size_t ReadDevice(ReadContext&, std::size_t);
std::size_t ReadDeviceMask(ReadContext&, std::size_t);
std::size_t ReadSpectral(ReadContext&, std::size_t);
std::size_t ReadUnequal(ReadContext&, std::size_t);
std::size_t ReadOptic(ReadContext&, std::size_t);
// CheckDeviceChannels on what was read so far.
void CheckDeviceChannels(ReadContext&);

// Measurements (reads to the end of the file).
std::size_t ReadMeasurements(ReadContext&, std::size_t);
// A measurement line holds one of the dye prefixes "Fam_", "Hex_", "Rox_", "Cy5_", "Cy5.5_".
bool HasDyePrefix(std::string_view line);
// The header word of a measurement line: its third token ("word decimal hex").
std::int32_t HeaderWordOf(std::string_view line);
// Whether a measurement line holds its header and every tube's reading, each a number the
// writers could have written (a header word of 32 bits, header values and readings of signed 32
// bits). A file's last line without its line end is cut when its last reading lacks the blank
// the writers put after every reading.
enum class MeasurementLineState { Whole, Cut, Damaged };
MeasurementLineState StateOfMeasurementLine(std::string_view line, int tubes, bool lastWithoutLineEnd);
// The measurement lines after a section's heading as far as they are whole: a run ends before
// its first line that is cut short or damaged (a file's last line cut inside its dye name
// included). The lines marked invalid by the instrument are passed over unless `countMarked`.
struct MeasurementLineScan {
    std::size_t First = 0;  // the first measurement line; 0 when there is none
    std::size_t End = 0;    // the line the run ends before: the faulty one, else the file's size
    long long Whole = 0;    // the lines that count before End
    long long Total = 0;    // every line of the section that counts, whole or not
    std::optional<ResultLoadMessage::Kind> Fault;  // why the line at End is not used
};
MeasurementLineScan ScanMeasurementLines(const ResultLines& lines, std::size_t heading, int tubes, bool countMarked);
// The message that names the faulty line (its number from 1) and how many of the section's lines
// went unused, `usedLines` of them having gone into whole measurements; nothing when every line
// was whole.
std::optional<ResultLoadMessage> MeasurementScanMessage(const MeasurementLineScan& scan, const std::string& fileName,
                                                        long long usedLines);
// The line's header word, header values and tube values as line `target` of the buffers (the
// line is cut after its first "_"; a missing field reads as 1).
void PlaceLine(std::string_view line, RunBuffers& run, int target, int tubes);
// The line t of an older file that lacks its dye (q = t mod (5 x repeats)): tube values 1,
// header values 0, the header word of the measurement's first line with the dye bits of q.
void SupplyLine(RunBuffers& run, int t, int q, int repeats, int tubes);

// Writers, in file order.
void WriteVersionSection(ResultWriter&, const ResultFileSource&);
void WriteHeaderSections(ResultWriter&, const ResultFileSource&);  // the version line first
void WriteProgramSection(ResultWriter&, const ResultFileSource&);
// "$Information about TESTs:$" alone, and with it every section of the tests.
void WriteTestListSection(ResultWriter&, const ResultFileSource&);
void WriteTestSections(ResultWriter&, const ResultFileSource&);
void WriteRunSettingsSections(ResultWriter&, const ResultFileSource&);
void WriteBiocenoseFamilySections(ResultWriter&, const ResultFileSource&);
void WriteOtherFamilySections(ResultWriter&, const ResultFileSource&);
void WriteTubeSections(ResultWriter&, const ResultFileSource&);
// The report library's two sections, from their headings to the blank lines after them.
void WriteReportSections(ResultWriter&, std::string_view data, std::string_view hash);
void WriteDeviceSections(ResultWriter&, const ResultFileSource&);
void WriteMeasurementSection(ResultWriter&, const ResultFileSource&);

// Leading test index (and further leading numbers) of a family line; false when the index is
// not a test of the table, which ends the section.
bool TestIndexOf(const ReadContext&, int index);

}  // namespace lumora::sections
