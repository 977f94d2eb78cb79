// Copying test sections from one test definitions file into another, as the test file manager
// and the group import do. A source that is not sound as a whole is refused; a section the
// reader could not read back (no name, a value the record cannot hold) is left out by name and
// the others are taken; long names and long lines the reader reads travel as they are. The copy
// is planned (sections replaced, the name and version of every test unique, the limit of 384
// kept by stopping at the first section past it) and written atomically. Sections travel line
// for line as the source holds them, so a signed section stays exactly what was signed, and keys
// the reader does not know travel with them. A "#ReportForms" section meets the target's own key
// by key, unless the user asked replaces it: the target keeps every setting it has, takes the
// forms it has none for, and a setting it kept is named (a report, not a failure).
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "testdefs/signature.h"
#include "testdefs/tests_file_context.h"

namespace lumora {

// A file cut into its sections, every line as the file holds it (code page bytes, without
// its line end).
struct RawSection {
    std::string Name;       // between "[" and "]", trimmed, UTF-8
    int HeadingLine = 0;    // 1-based line of the heading
    std::vector<std::string> Lines;  // the heading and every line up to the next heading
};
struct RawSections {
    std::vector<std::string> Preamble;  // lines before the first heading
    std::vector<RawSection> Sections;
};
RawSections SplitRawSections(std::string_view bytes);
// Every line followed by CR-LF.
std::string JoinRawSections(const RawSections& file);

inline constexpr const char* kReportFormsSection = "#ReportForms";

// A section of a source file, checked.
struct CheckedSection {
    RawSection Raw;
    // Why the section cannot be taken (file, line, section and reason); empty for a sound one.
    std::string Refusal;
    bool ReportForms = false;
    // The test the section reads as: its name, its version and the section name the writer
    // gives it ("name version"); empty for "#ReportForms".
    std::string TestName;
    std::string Version;
    std::string Identity;
};

// The sections of a file that is to be copied from. Throws TestsFileError naming the file and
// the line when the file as a whole is unsound: larger than a test definitions file may be,
// binary data, an unclosed heading. A section without a name or with a value the test record
// cannot hold comes back with its Refusal; names and lines of any length that the reader reads
// are taken as they are. chosen (by section, in file order; empty: every
// section) picks the sections checked and given back; the file as a whole is always checked.
std::vector<CheckedSection> CheckSectionsForCopy(std::string_view bytes, const std::string& fileName,
                                                 const TestsFileContext& context,
                                                 const std::vector<bool>& chosen = {});

// The answer about a section whose test the target already holds (by the section's name, or by
// the test's name and version).
enum class ExistingSectionAnswer {
    Replace,  // the target's section goes, the new one is appended
    Skip,     // the section is not copied
    Stop,     // the section is not copied and the copy takes no further section
};

// Texts of the refusals (language texts; %1 a section name, %2 a second one).
struct SectionCopyTexts {
    std::string Test_Limit_str;    // followed by " 384"
    std::string OnlyRead_str;      // after the path and " - "
    std::string SameTestTwice_str; // %1 and %2 would be two tests of one name and version
    std::string NothingCopied_str; // closes every refusal
};

// How a copy keeps the limit of 384; it takes sections in order and stops at the first one that
// does not fit.
enum class CopyLimit {
    // The test file manager: the target's sections (every one it lists, "#ReportForms" too) and
    // the sections appended stay below 384.
    ListedSections,
    // The group import: the target's tests and the tests appended stay at 384 at most (report
    // forms are no test, as for the reader).
    Tests,
};

struct SectionCopyRequest {
    std::vector<CheckedSection> Sections;  // in the order they are to be appended
    std::filesystem::path Target;
    bool TargetMustExist = false;          // a missing target refuses the copy
    CopyLimit Limit = CopyLimit::ListedSections;
    std::function<ExistingSectionAnswer(const CheckedSection& section)> AskExisting;
    // The target's "#ReportForms" is asked about as a test is (the test file manager): Replace
    // puts the source's section in its place, Skip joins them key by key, Stop stops. Otherwise
    // they are joined without a question.
    bool AskAboutReportForms = false;
};

struct SectionCopyResult {
    bool Written = false;       // the target was replaced with the copy
    bool Refused = false;       // nothing was written; Message says why
    bool Failed = false;        // the save failed; the target is unchanged
    bool Stopped = false;       // an answer stopped the copy (what was planned before it is written)
    bool LimitReached = false;  // the copy stopped at the limit (what was taken before it is written)
    int Appended = 0;
    int Replaced = 0;           // sections of the target that made room for new ones
    int Skipped = 0;
    std::vector<std::string> LeftOut;  // the sections not taken, each with why
    // Report-form settings the target kept as the rule has it (a report, not a failure).
    std::vector<std::string> Kept;
    // Why nothing was written; or, for a copy that went ahead, the sections left out, the
    // limit message (Test_Limit_str + " 384" and the first section not taken) and the settings
    // kept; empty when all went as asked.
    std::string Message;
    bool Partial() const { return LimitReached || !LeftOut.empty(); }
};

// Plans the copy into the target (read under the writers' lock, so no save of another program
// slips in between) and writes it through a temporary file. The source's "#ReportForms" joins
// the target's (its settings of other values are in Kept) unless the request asks about it and
// the answer replaces it; appended when the target has none. Sections with a Refusal, and a
// section that would make a second section of one name or a second test of one name and
// version, are left out by name; the copy stops at the limit. A target that is damaged or
// cannot be written refuses the copy, and nothing is written.
SectionCopyResult CopyTestSections(const SectionCopyRequest& request, const TestsFileContext& context,
                                   const SectionCopyTexts& texts);

// The chosen sections of a source file (as CheckSectionsForCopy picks them) copied into the
// target: a source that cannot be read or is unsound as a whole refuses the copy.
SectionCopyResult CopyTestFileSections(const std::filesystem::path& source, const std::vector<bool>& chosen,
                                       SectionCopyRequest request, const TestsFileContext& context,
                                       const SectionCopyTexts& texts);

}  // namespace lumora
