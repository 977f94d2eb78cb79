/*
 * Packs a test's settings into one 64-bit number and reads them back. Every pack function returns
 * its bits already shifted into place, so PackTestWord can simply OR the parts together. Shifts
 * and widths are repeated in the matching unpack function, and both sides have to change together.
 * The 32-bit word of older files shares the unpacker of the low fields.
 */
#include "analysis/test_word.h"

#include "analysis/number_scan.h"
#include "shell/text_lines.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace lumora {

namespace {

// A value that doesn't fit loses its high bits instead of spilling into the neighbouring field:
// with width 5, 33 is stored as 1 and -1 as 31. The width must stay below 64 for the mask shift to
// be defined.
std::uint64_t Field(std::int64_t value, int width, int shift) {
    const std::uint64_t mask = (std::uint64_t{1} << width) - 1;
    return (static_cast<std::uint64_t>(value) & mask) << shift;
}

int Bits(std::uint64_t word, int shift, int width) {
    return static_cast<int>((word >> shift) & ((std::uint64_t{1} << width) - 1));
}

}  // namespace

std::uint64_t PackAnalysisPreference(const TestPreference& p) {
    return Field(p.Leng_LinFitting, 5, 0) | Field(p.Depth_CheckLinFit, 5, 5) | Field(p.Criteria_PCR, 5, 10) |
           Field(p.CoefThreshold_Default, 5, 15) | Field(p.Num_Exp_Fit, 5, 20) | Field(p.Sts_AmplNorm ? 1 : 0, 1, 25) |
           Field(p.View_CalibrationData_Analysis ? 1 : 0, 1, 26) | Field(p.Threshold_PositiveResult, 8, 27) |
           Field(p.Threshold_ValidityResult, 8, 35);
}

void UnpackAnalysisPreferenceFields(std::uint32_t low, TestPreference& p) {
    p.Leng_LinFitting = Bits(low, 0, 5);
    p.Depth_CheckLinFit = Bits(low, 5, 5);
    p.Criteria_PCR = Bits(low, 10, 5);
    p.CoefThreshold_Default = Bits(low, 15, 5);
    p.Num_Exp_Fit = Bits(low, 20, 5);
    p.Sts_AmplNorm = Bits(low, 25, 1) != 0;
    p.View_CalibrationData_Analysis = Bits(low, 26, 1) != 0;
}

void UnpackAnalysisPreference(std::uint64_t word, TestPreference& p) {
    UnpackAnalysisPreferenceFields(static_cast<std::uint32_t>(word & 0xffffffffu), p);
    p.Threshold_PositiveResult = Bits(word, 27, 8);
    p.Threshold_ValidityResult = Bits(word, 35, 8);
}

std::uint64_t PackSignatureState(int state) {
    // Zero bits are kept for the unknown state, so a word that never had a signature reads back as
    // -1 and not as 0.
    const int code = state == 1 ? 1 : state == 0 ? 2 : 0;
    return Field(code, 2, 48);
}

void UnpackSignatureState(std::uint64_t word, int& state) {
    const int code = Bits(word, 48, 2);
    state = code == 1 ? 1 : code == 2 ? 0 : -1;
}

std::uint64_t PackTestVersion(const TEST_INFO& test) {
    const std::string text = TrimText(test.Version_Test);
    // Four characters after trimming are required: "v1.2" is stored as 12, while "v10.0" or "1.20"
    // gives 0.
    if (text.size() != 4 || text[0] != 'v') return 0;
    double value = 0.0;
    std::size_t used = 0;
    if (!ScanDouble(std::string_view(text).substr(1), value, used)) value = 0.0;
    // Rounding keeps a product just below a whole number from losing a tenth.
    const auto tenths = static_cast<std::int64_t>(std::nearbyint(value * 10.0));
    return Field(tenths, 8, 52);
}

void FormatTestVersion(std::uint64_t word, std::string& version) {
    const double v = Bits(word, 52, 8) * 0.1;
    // Stored values 1 to 99 become v0.1 to v9.9; 0 and anything from 100 up read as v1.0.
    if (v > 0.0 && v < 10.0) {
        char buffer[16];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::nearbyint(v * 10.0) / 10.0, std::chars_format::fixed, 1);
        version = "v";
        version.append(buffer, static_cast<std::size_t>(result.ptr - buffer));
    } else {
        version = "v1.0";
    }
}

// Stored inverted, so a zero word means that the report is exported.
std::uint64_t PackExportReportFlag(const TEST_INFO& test) { return test.ExportReport ? 0 : std::uint64_t{1} << 50; }

void UnpackExportReportFlag(std::uint64_t word, bool& exportReport) { exportReport = Bits(word, 50, 1) == 0; }

std::uint64_t PackTestWord(const TEST_INFO& test) {
    return PackAnalysisPreference(test.Preference) | Field(test.type_standart, 4, 60) | PackSignatureState(test.Sign_State) |
           PackTestVersion(test) | PackExportReportFlag(test);
}

void UnpackTestWord(std::uint64_t word, TEST_INFO& test) {
    int state = -1;
    UnpackSignatureState(word, state);
    test.Sign_State = state;
    FormatTestVersion(word, test.Version_Test);
    UnpackExportReportFlag(word, test.ExportReport);
    // A zero word leaves the preferences as the caller set them, while the other fields still take
    // their zero meanings: state -1, v1.0, export on, type 0.
    if (word != 0) UnpackAnalysisPreference(word, test.Preference);
    test.type_standart = static_cast<std::uint8_t>(Bits(word, 60, 4));
}

std::string FormatTestWord(std::uint64_t word) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, word, 16);
    return std::string(buffer, static_cast<std::size_t>(result.ptr - buffer));
}

void UnpackOldTestWord(std::uint32_t word, TestPreference& preference) {
    // Unlike in UnpackTestWord, zero selects a fixed set here: fields 12, 6, 8, 10 and 20,
    // normalisation off, calibration view on.
    UnpackAnalysisPreferenceFields(word == 0 ? 0x054520CCu : word, preference);
}

std::string ConvertOldTestLine(std::string_view line) {
    if (line.find("&&&") != std::string_view::npos) return std::string(line);
    std::vector<std::string> words;
    std::size_t pos = 0;
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    while (words.size() < 7) {
        while (pos < line.size() && blank(line[pos])) ++pos;
        if (pos >= line.size()) break;
        const std::size_t start = pos;
        while (pos < line.size() && !blank(line[pos])) ++pos;
        words.emplace_back(line.substr(start, pos - start));
    }
    // Padding with empty words makes the indexes 5 and 6 below valid for short lines.
    words.resize(7);
    const std::string_view marker = "Fam~Hex";
    if (words[5].find(marker) != std::string::npos) return std::string(line);
    if (words[6].find(marker) == std::string::npos) return std::string(line);
    // The marker in the seventh word instead of the sixth shows one word too many at the front, so
    // the first two are joined: "a b c d e f Fam~Hex" becomes "a_b c d e f Fam~Hex".
    std::string result = words[0] + "_" + words[1];
    for (int i = 2; i < 6; ++i) {
        result += " ";
        result += words[static_cast<std::size_t>(i)];
    }
    result += " ";
    // Copied from the line and not from the words, so blanks after the marker survive, up to 100
    // characters.
    result += line.substr(line.find(marker), 100);
    return result;
}

}  // namespace lumora
