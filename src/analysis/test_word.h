// The test word: the 64-bit number in each test line of a result file that carries a test's
// nine analysis preferences, signature state, version, report-export flag and type_standart,
// with the pack and unpack operations and the rewriting of test lines in the older word order.
//
//   bits 0-4 Leng_LinFitting, 5-9 Depth_CheckLinFit, 10-14 Criteria_PCR,
//   15-19 CoefThreshold_Default, 20-24 Num_Exp_Fit, 25 amplitude normalisation,
//   26 View_CalibrationData_Analysis, 27-34 Threshold_PositiveResult,
//   35-42 Threshold_ValidityResult, 48-49 signature code (1 verified, 2 not verified),
//   50 report export off, 52-59 version x 10, 60-63 type_standart.
#pragma once

#include "testdefs/test_info.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace lumora {

// Every field masked to its width.
std::uint64_t PackAnalysisPreference(const TestPreference& preference);
void UnpackAnalysisPreference(std::uint64_t word, TestPreference& preference);
// Values 1-7 from the low 32 bits; values 8 and 9 keep what they hold.
void UnpackAnalysisPreferenceFields(std::uint32_t low, TestPreference& preference);

std::uint64_t PackSignatureState(int state);
void UnpackSignatureState(std::uint64_t word, int& state);

std::uint64_t PackTestVersion(const TEST_INFO& test);
void FormatTestVersion(std::uint64_t word, std::string& version);

std::uint64_t PackExportReportFlag(const TEST_INFO& test);
void UnpackExportReportFlag(std::uint64_t word, bool& exportReport);

// The whole word of a test as the result-file writers store it.
std::uint64_t PackTestWord(const TEST_INFO& test);
// What the result-file reader sets from a word: signature, version and export flag always,
// the preferences only from a non-zero word, type_standart always.
void UnpackTestWord(std::uint64_t word, TEST_INFO& test);
// Lower-case hexadecimal without leading zeros ("%I64x").
std::string FormatTestWord(std::uint64_t word);

// Test lines of the older 32-position files carry a 32-bit word of bits 0-26 only; 0 stands
// for 0x054520CC.
void UnpackOldTestWord(std::uint32_t word, TestPreference& preference);

// A test line (without its leading index) in the current word order.
std::string ConvertOldTestLine(std::string_view line);

}  // namespace lumora
