/*
 * Builds the bytes of a result file in memory and exchanges the report data inside a finished one.
 * The section writers append to one shared ResultWriter, so the order of the calls in
 * BuildResultFileBytes is the order of the sections in the file. A text that loses characters in
 * code page 1251 marks the writer, and the mark is handed back beside the bytes.
 */
#include <algorithm>
#include "resultfile/result_file_writer.h"

#include <charconv>

#include "platform/codepage.h"
#include "resultfile/result_sections.h"
#include "testdefs/tests_file_formats.h"

namespace lumora {

// ASCII bytes are the same in UTF-8 and code page 1251, so such a text goes in unconverted. lossy_
// is never reset: one lost character marks the whole file.
void ResultWriter::Text(std::string_view utf8) {
    bool ascii = true;
    for (char c : utf8) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) {
        out_.append(utf8);
        return;
    }
    const platform::Encoded1251 encoded = platform::Utf8To1251(utf8);
    lossy_ = lossy_ || encoded.lossy;
    out_.append(encoded.bytes);
}

std::vector<std::string> SamplesLosingCharacters(const std::vector<std::string>& tubeNames) {
    std::vector<std::string> samples;
    for (const std::string& name : tubeNames)
        if (platform::Utf8To1251(name).lossy && std::find(samples.begin(), samples.end(), name) == samples.end())
            samples.push_back(name);
    return samples;
}

std::string LostCharactersWarning(const std::string& lead, const std::vector<std::string>& samples) {
    if (samples.empty()) return {};
    std::string text = lead + " ";
    for (std::size_t i = 0; i < samples.size(); ++i) text += (i ? ", " : "") + samples[i];
    return text;
}

void ResultWriter::Int(long long value) {
    // The longest value, -9223372036854775808, takes 20 characters, so 24 suffice and ec needs no
    // check. to_chars writes no closing zero, hence the append up to ptr.
    char buffer[24];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out_.append(buffer, ptr);
}

void ResultWriter::Hex(std::uint64_t value) { out_.append(FormatHexLower(value)); }

void ResultWriter::Fixed(double value, int decimals, int width) { out_.append(FormatFixed(value, width, decimals)); }

ResultFileBytes BuildResultFileBytes(const ResultFileSource& source) {
    using namespace sections;
    static const ResultFileContent emptyContent;
    // A copy, so that the corrections below do not reach the caller's source: a missing test table
    // gives a count of 0, and the clamp turns a negative count into 0 too.
    ResultFileSource s = source;
    if (!s.Tests) s.CountTest = 0;
    if (!s.Content) s.Content = &emptyContent;
    s.CountTest = std::clamp(s.CountTest, 0, MaxTests);
    ResultWriter w;
    if (s.Kind == ResultWriterKind::Template) {
        // The version line and the test list let a template be opened again: the tube lines
        // are read in the layout of their version, and each tube's test is found by name and
        // kind in the test table of the day.
        WriteVersionSection(w, s);
        WriteProgramSection(w, s);
        WriteTestListSection(w, s);
        WriteTubeSections(w, s);
    } else {
        WriteHeaderSections(w, s);
        WriteProgramSection(w, s);
        WriteTestSections(w, s);
        WriteBiocenoseFamilySections(w, s);
        WriteOtherFamilySections(w, s);
        WriteRunSettingsSections(w, s);
        WriteTubeSections(w, s);
        WriteDeviceSections(w, s);
        WriteMeasurementSection(w, s);
    }
    return {std::move(w.Bytes()), w.Lossy()};
}

std::optional<std::string> WithReportData(std::string_view bytes, std::string_view data, std::string_view hash) {
    // The sections stand after the samples' section and before the concentrations, each at
    // the start of a line.
    const auto lineStart = [bytes](std::string_view heading, std::size_t from) {
        // A hit inside a line is passed over and the search goes on one byte later. In
        // "x$MultiChannel:$", CR LF, "$MultiChannel:$" the hit at 1 follows the x, the one at 18
        // follows the LF and is returned.
        for (std::size_t at = bytes.find(heading, from); at != std::string_view::npos; at = bytes.find(heading, at + 1))
            if (at == 0 || bytes[at - 1] == '\n') return at;
        return std::string_view::npos;
    };
    const std::size_t samples = lineStart("$Information about Samples:$", 0);
    if (samples == std::string_view::npos) return std::nullopt;
    // Each search starts at the heading found before it, so the three headings must stand in this
    // order.
    const std::size_t begin = lineStart("$Information about QZReportData:$", samples);
    if (begin == std::string_view::npos) return std::nullopt;
    const std::size_t end = lineStart("$MultiChannel:$", begin);
    if (end == std::string_view::npos) return std::nullopt;
    ResultWriter w;
    sections::WriteReportSections(w, data, hash);
    std::string out(bytes.substr(0, begin));
    out += w.Bytes();
    // The tail begins with the "$MultiChannel:$" heading itself, so that heading is kept.
    out.append(bytes.substr(end));
    return out;
}

}  // namespace lumora
