#include <algorithm>
#include "resultfile/result_file_writer.h"

#include <charconv>

#include "platform/codepage.h"
#include "resultfile/result_sections.h"
#include "testdefs/tests_file_formats.h"

namespace lumora {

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

void ResultWriter::Int(long long value) {
    char buffer[24];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out_.append(buffer, ptr);
}

void ResultWriter::Hex(std::uint64_t value) { out_.append(FormatHexLower(value)); }

void ResultWriter::Fixed(double value, int decimals, int width) { out_.append(FormatFixed(value, width, decimals)); }

ResultFileBytes BuildResultFileBytes(const ResultFileSource& source) {
    using namespace sections;
    static const ResultFileContent emptyContent;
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

}  // namespace lumora
