// Program files: the device text with an optional description line (".lma" written and read,
// ".apm" read), the older bracketed form converted on reading, and the checks that refuse a
// text that is not a program before anything of the current program is replaced.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lumora {

// Why a text was refused: the message box text and caption, and where in the source the
// fault lies (Line counts from 1 in the file or text as given; 0 when no line is to blame).
struct ProgramFileProblem {
    std::string Text;
    std::string Caption;
    std::string File;
    int Line = 0;
    std::string LineText;
};

// The pattern with "%file%" and "%line%" replaced by the problem's file and line number.
std::string DescribeProblemLocation(const ProgramFileProblem& problem, const std::string& pattern);

enum class ConvertResult { Converted, Refused, LinesMissing };

// Replaces the lines of an older bracketed program file by its device text, whose XSAV line
// carries the given name. On failure the lines are left as they were and badLine (when given)
// is the index of the offending line, or the line count when lines are missing.
ConvertResult ConvertOlderProgram(const std::string& name, std::vector<std::string>& lines, int* badLine = nullptr);

// Checks that the lines are a program in device text: an XPRG line first, blocks of levels
// (a gradient level preceded by its XTCH line) each ended by XCYC, XHLD or XPAU (hold and
// pause blocks of one level), and "XSAV " with the name last; every line holds the numbers
// its command takes and nothing else. The index of the first faulty line, or nothing.
std::optional<int> FindBadProgramLine(const std::vector<std::string>& lines);

// A program ready for the recent list: its header line ("%PROGRAM%name=...%path=...
// %Description=...") followed by its device text.
struct OpenedProgram {
    std::vector<std::string> Lines;
    std::string Name;
    std::string Description;
};

// Result of reading a program for the list. Neither a program nor a problem: the text was
// blank and the file does not exist (nothing to report).
struct ProgramOpenResult {
    std::optional<OpenedProgram> Program;
    std::optional<ProgramFileProblem> Problem;
};

// Reads a program the way the Program page's open command does: the given text when it is
// not blank, else the file (code page 1251); blank lines dropped; an older bracketed file
// converted under the file's name; a leading "%Description:" line taken as the description.
ProgramOpenResult ReadProgramForList(const std::string& path, const std::string& text);

// The file's name without folder, cut before the first occurrence of its extension.
std::string ProgramNameOfFile(const std::string& path);

// Writes the device text lines to the path with its extension replaced by ".lma" (code page
// 1251, CR-LF, crash-safe); a non-blank description goes first as "%Description:" line.
// Returns the path written; throws platform::FileError naming the file.
std::filesystem::path WriteProgramFile(const std::filesystem::path& path, const std::vector<std::string>& lines,
                                       const std::string& description = {});

}  // namespace lumora
