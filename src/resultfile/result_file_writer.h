// Writing a result file as bytes (code page 1251, CR LF): the saving writer of an analysed run,
// the run-start writer of a running run's header and its protocol-template form, and the
// measurement line that the saving writer and the run-time appender share.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "resultfile/result_file_model.h"
#include "analysedrun/run_buffers.h"
#include "testdefs/test_info.h"

namespace lumora {

enum class ResultWriterKind {
    Saving,    // TAnalysisPCR::WriteResultFile: every section and the measurement lines
    RunStart,  // TMainForm::WriteRunFileHeader, full mode: up to the measurement heading
    Template,  // TMainForm::WriteRunFileHeader, template mode: version, program, test list, tubes, samples, concentrations
};

// What the writers write from. The saving writer takes the loaded run; the run-start writer
// takes the next run's protocol arrays, mapped by its caller into Content.Tubes, and the
// connected instrument's data in Content.Device.
struct ResultFileSource {
    ResultWriterKind Kind = ResultWriterKind::Saving;
    const ResultFileContent* Content = nullptr;
    // Entries 0 .. CountTest-1, one after another (a table gives them by Records(CountTest)).
    const TEST_INFO* Tests = nullptr;
    int CountTest = 0;
    int DeviceType = 0;
    // Saving writer: the loaded run's buffers and counts (lines 0 .. P x 5 x R - 1 are written).
    const RunBuffers* Run = nullptr;
    const MeasurementCounts* Counts = nullptr;
    // The program's own version (format version) and its full version text.
    double ProgramVersion = 0.0;
    std::string VersionText;
    // Names written for blank variant names of a two-variant test.
    std::string Variant_1_str = "Вар_1";
    std::string Variant_2_str = "Вар_2";
};

struct ResultFileBytes {
    std::string bytes;
    bool lossy = false;  // a text had characters code page 1251 cannot hold ("?" written)
};

// Accumulates the bytes of one file.
class ResultWriter {
public:
    void Raw(std::string_view ascii) { out_.append(ascii); }
    void Char(char c) { out_ += c; }
    // A UTF-8 text in code page 1251.
    void Text(std::string_view utf8);
    void Int(long long value);
    void Hex(std::uint64_t value);
    // "%*.*lf" with "." as decimal mark.
    void Fixed(double value, int decimals, int width = 0);
    void EndLine() { out_.append("\r\n"); }
    std::string& Bytes() { return out_; }
    bool Lossy() const { return lossy_; }

private:
    std::string out_;
    bool lossy_ = false;
};

// The whole file of the kind. The Content's Tubes table is written as it stands: the caller
// puts "-" for blank names (the run-start writer stores it in its arrays too).
ResultFileBytes BuildResultFileBytes(const ResultFileSource& source);

// A saved file's bytes with the report library's data and hash in place of those it holds,
// every other byte as it was; nothing when the file has no such sections where the saving
// writer puts them.
std::optional<std::string> WithReportData(std::string_view bytes, std::string_view data, std::string_view hash);

// The tube names that hold characters code page 1251 cannot (written, those characters become
// "?"), each once, in their order. The patient records are not among them: their fields travel
// as character references and come back whole.
std::vector<std::string> SamplesLosingCharacters(const std::vector<std::string>& tubeNames);
// The warning that names them after `lead` (the language file's text); empty when there is none.
std::string LostCharactersWarning(const std::string& lead, const std::vector<std::string>& samples);

// One measurement line: the dye prefix of the header word, the index and header values
// (" %d %x %d %d %d %d   " for the saving writer, "%d %x %d %d %d %d   " for the run-time
// appender) and "%6d " per tube, then CR LF.
void AppendMeasurementLine(std::string& out, ResultWriterKind kind, int lineIndex, const std::int32_t* header,
                           const std::int32_t* values, int tubeCount);

// The dye of a header word: bits 0-1 and bit 8.
inline int HeaderWordDye(std::int32_t word) {
    return (word & 3) | ((word & 0x100) >> 6);
}

}  // namespace lumora
