/*
 * Turns program files into checked device text and writes such text back to disk.
 * ReadProgramForList drives the reading: it picks the source, drops blank lines, has
 * ConvertOlderProgram translate the bracketed form, takes off the description, then checks
 * structure with FindBadProgramLine and ranges with ParseProgram. The first failing step returns a
 * Problem and no Program. Structure must be checked before ranges, and the description removed
 * before both. WriteProgramFile puts the description on the first line, where the reader looks for
 * it.
 */
#include "programs/program_file.h"
#include "programs/program_text.h"

#include <algorithm>
#include <limits>
#include <system_error>

#include "platform/codepage.h"
#include "platform/file_io.h"
#include "programs/program_line.h"
#include "shell/text_lines.h"

namespace lumora {
namespace {

constexpr const char* kCannotOpenText = "Невозможно открыть файл!";
constexpr const char* kCannotOpenCaption = "Ошибка при открытии файла...";
constexpr const char* kBadProgramText = "Неверный код программы...";
constexpr const char* kIncompleteProgramText = "Неверный код программы...!";
constexpr const char* kReadProgramCaption = "Чтение программы с диска";

// The search resumes after the inserted text, so a replacement that contains the pattern is not
// expanded again. The pattern must not be empty, since an empty one matches at every position and
// the loop would not end.
void ReplaceAll(std::string& text, std::string_view what, const std::string& by) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + by.size()))
        text.replace(at, what.size(), by);
}

// A bracketed line: its keyword must be there and at least `count` numbers must follow it.
bool ReadBracketed(const std::string& line, std::string_view keyword, std::size_t count, std::vector<int>& numbers) {
    if (!LineContains(line, keyword)) return false;
    numbers = ProgramLineNumbers(line, 8);
    // Callers rely on this count to index the numbers without further checks; extra numbers are
    // accepted.
    return numbers.size() >= count;
}

std::string Join(std::string_view word, const std::vector<int>& numbers) {
    std::string line(word);
    for (int n : numbers) line += " " + std::to_string(n);
    return line;
}

}  // namespace

std::string DescribeProblemLocation(const ProgramFileProblem& problem, const std::string& pattern) {
    std::string text = pattern;
    ReplaceAll(text, "%file%", problem.File);
    ReplaceAll(text, "%line%", std::to_string(problem.Line));
    return text;
}

// Walks the lines by nested counts: the header gives the number of blocks, each block line its
// number of levels, and r is the next unread line. The result grows in a separate vector and
// replaces the input only at the end, which is what keeps the input intact on failure.
ConvertResult ConvertOlderProgram(const std::string& name, std::vector<std::string>& lines, int* badLine) {
    auto fail = [&](ConvertResult result, std::size_t line) {
        if (badLine) *badLine = static_cast<int>(line);
        return result;
    };
    std::vector<std::string> out;
    std::vector<int> n;
    if (lines.empty()) return fail(ConvertResult::LinesMissing, 0);
    if (!ReadBracketed(lines[0], "[PROGRAM]", 3, n) || n[0] <= 0) return fail(ConvertResult::Refused, 0);
    const int blocks = n[0];
    // The two header values change places and a zero is added: "[PROGRAM] 2 25 105" becomes "XPRG
    // 105 25 0". The block count is not carried over.
    out.push_back(Join("XPRG", {n[2], n[1], 0}));
    std::size_t r = 1;
    for (int b = 0; b < blocks; ++b) {
        if (r >= lines.size()) return fail(ConvertResult::LinesMissing, r);
        if (!ReadBracketed(lines[r], "[BLOCK]", 3, n) || n[1] <= 0) return fail(ConvertResult::Refused, r);
        // Kept because r moves past the levels before the block kind is judged; an unknown kind is
        // then reported at the block's own line.
        const std::size_t blockLine = r++;
        // Copied out because reading the level lines overwrites n.
        const int kind = n[0], levels = n[1], cycles = n[2];
        for (int l = 0; l < levels; ++l, ++r) {
            if (r >= lines.size()) return fail(ConvertResult::LinesMissing, r);
            // For example "[LEVEL] 95 1 30 2 45 1" becomes "XLEV 950 1 1 4 2 30": the temperature
            // turns into tenths, and 45 / 10 drops its remainder.
            if (!ReadBracketed(lines[r], "[LEVEL]", 6, n)) return fail(ConvertResult::Refused, r);
            // A temperature whose tenths a program line cannot hold is no temperature.
            if (n[0] > std::numeric_limits<int>::max() / 10 || n[0] < std::numeric_limits<int>::min() / 10)
                return fail(ConvertResult::Refused, r);
            // T t M S D I  ->  XLEV T*10 t I D/10 S M
            out.push_back(Join("XLEV", {n[0] * 10, n[1], n[5], n[4] / 10, n[3], n[2]}));
        }
        // The cycle count is used for kind 0 only. A hold or pause with several levels still
        // converts here and is refused later by FindBadProgramLine.
        if (kind == 0) out.push_back("XCYC " + std::to_string(cycles));
        else if (kind == 1) out.push_back("XHLD");
        else if (kind == 2) out.push_back("XPAU");
        else return fail(ConvertResult::Refused, blockLine);
    }
    out.push_back("XSAV " + name);
    lines = std::move(out);
    return ConvertResult::Converted;
}

std::optional<int> FindBadProgramLine(const std::vector<std::string>& lines) {
    if (lines.empty()) return 0;
    std::vector<int> n;
    const std::string first = ProgramLineKeyword(lines[0]);
    bool headerOk = false;
    // Tries exactly 0, 1, 2 and 3 numbers in turn, so a header may carry up to three numbers but
    // not four.
    for (std::size_t count = 0; first == "XPRG" && !headerOk && count <= 3; ++count)
        headerOk = ReadExactNumbers(lines[0], count, n);
    if (!headerOk) return 0;

    // Levels seen since the last block end; it returns to 0 whenever a block closes.
    int levels = 0;
    int blocks = 0;
    const std::size_t last = lines.size() - 1;
    // The last line is left out here and judged after the loop, so an XSAV line anywhere earlier
    // is refused as an unknown command.
    for (std::size_t i = 1; i < last; ++i) {
        const std::string& line = lines[i];
        const std::string keyword = ProgramLineKeyword(line);
        const int at = static_cast<int>(i);
        if (keyword == "XTCH") {
            // The XLEV must follow directly and lie before the last line. XTCH itself does not
            // count as a level, so a gradient level still counts once.
            if (!ReadExactNumbers(line, 6, n) || i + 1 >= last || ProgramLineKeyword(lines[i + 1]) != "XLEV") return at;
        } else if (keyword == "XLEV") {
            if (!ReadExactNumbers(line, 6, n)) return at;
            ++levels;
        } else if (keyword == "XCYC") {
            // Zero cycles are accepted, but a block without levels is not.
            if (!ReadExactNumbers(line, 1, n) || n[0] < 0 || levels == 0) return at;
            levels = 0;
            ++blocks;
        } else if (line == "XHLD" || line == "XPAU") {
            // The whole line was compared, so "XHLD 1" does not get here and is refused below.
            if (levels != 1) return at;
            levels = 0;
            ++blocks;
        } else {
            return at;
        }
    }
    // Levels left over mean the final block was never closed, and the last line takes the blame. A
    // text of one line fails here with index 0.
    if (last == 0 || ProgramLineKeyword(lines[last]) != "XSAV" || !LineContains(lines[last], "XSAV ") || levels != 0 ||
        blocks == 0)
        return static_cast<int>(last);
    return std::nullopt;
}

// "run.apm.old.apm" gives "run", because the cut is at the first ".apm". A name such as ".lma" has
// no extension by the filesystem rules and stays whole.
std::string ProgramNameOfFile(const std::string& path) {
    const std::filesystem::path p(path);
    std::string name = p.filename().string();
    const std::string extension = p.extension().string();
    if (!extension.empty()) {
        const auto at = name.find(extension);
        if (at != std::string::npos) name.resize(at);
    }
    return name;
}

ProgramOpenResult ReadProgramForList(const std::string& path, const std::string& text) {
    ProgramOpenResult result;
    auto problem = [&](const char* message, const char* caption, int line, std::string lineText) {
        result.Problem = ProgramFileProblem{message, caption, path, line, std::move(lineText)};
        return result;
    };

    std::string source;
    // Given text is used without conversion, while file bytes are turned from code page 1251 into
    // UTF-8. The path still serves for naming and for problem reports when the text is given.
    if (!TrimText(text).empty()) {
        source = text;
    } else {
        // With the error code, a failed existence test yields false instead of throwing, and is
        // then treated like a file that does not exist.
        std::error_code ec;
        if (path.empty() || !std::filesystem::exists(path, ec)) return result;
        try {
            source = platform::Cp1251ToUtf8(platform::ReadFileBytes(path));
        } catch (const platform::FileError&) {
            return problem(kCannotOpenText, kCannotOpenCaption, 0, {});
        }
    }

    // Lines without the blank ones, each with its line number in the source.
    std::vector<std::string> lines;
    // Runs parallel to lines, so removing an element from one requires removing it from the other.
    // Source lines "XPRG", blank, "XLEV" give the numbers 1 and 3.
    std::vector<int> lineNumbers;
    const auto all = ProgramTextLines(source);
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (TrimText(all[i]).empty()) continue;
        lines.push_back(all[i]);
        lineNumbers.push_back(static_cast<int>(i) + 1);
    }
    // An index outside the list gives the source's total line count. This serves the missing-lines
    // case, where the reported index is one past the last line.
    auto sourceLine = [&](int index) {
        return index >= 0 && static_cast<std::size_t>(index) < lineNumbers.size() ? lineNumbers[index]
                                                                                     : static_cast<int>(all.size());
    };
    auto sourceText = [&](int index) {
        return index >= 0 && static_cast<std::size_t>(index) < lines.size() ? lines[index] : std::string();
    };

    bool converted = false;
    if (!lines.empty() && LineContains(lines[0], "[PROGRAM]")) {
        int bad = 0;
        switch (ConvertOlderProgram(ProgramNameOfFile(path), lines, &bad)) {
            case ConvertResult::Refused:
                return problem(kBadProgramText, kReadProgramCaption, sourceLine(bad), sourceText(bad));
            case ConvertResult::LinesMissing:
                return problem(kIncompleteProgramText, kReadProgramCaption, sourceLine(bad), {});
            case ConvertResult::Converted:
                converted = true;
                break;
        }
    }

    std::string description;
    if (!lines.empty() && LineContains(lines[0], "%Description:")) {
        // 13 is the length of "%Description:".
        description = TrimText(std::string_view(lines[0]).substr(std::min<std::size_t>(13, lines[0].size())));
        lines.erase(lines.begin());
        lineNumbers.erase(lineNumbers.begin());
    }

    // A text lacking either end is blamed on its first line, even when only the closing XSAV is
    // absent.
    if (lines.empty() || !LineContains(lines.front(), "XPRG") || !LineContains(lines.back(), "XSAV"))
        return problem(kBadProgramText, kReadProgramCaption, lines.empty() ? sourceLine(-1) : lineNumbers.front(),
                       lines.empty() ? std::string() : lines.front());
    if (const auto bad = FindBadProgramLine(lines)) {
        if (converted) return problem(kBadProgramText, kReadProgramCaption, 0, lines[static_cast<std::size_t>(*bad)]);
        return problem(kBadProgramText, kReadProgramCaption, sourceLine(*bad), sourceText(*bad));
    }
    {
        InfoProgram summary;
        // The parsed summary is discarded; only the range error matters here. Its line counts from
        // 1 within the joined lines, hence the step down to an index.
        if (const ProgramRangeError range = ParseProgram(JoinLinesCrLf(lines), summary)) {
            const int at = range.Line - 1;
            if (converted) return problem(kBadProgramText, kReadProgramCaption, 0, sourceText(at));
            return problem(kBadProgramText, kReadProgramCaption, sourceLine(at), sourceText(at));
        }
    }

    OpenedProgram program;
    const std::string& last = lines.back();
    // Skips the four letters of "XSAV", so "XSAV Test" gives the name "Test".
    program.Name = TrimText(std::string_view(last).substr(std::min<std::size_t>(4, last.size())));
    program.Description = description;
    program.Lines.reserve(lines.size() + 1);
    // The header takes index 0, which moves each device line up by one compared with lines.
    program.Lines.push_back("%PROGRAM%name=" + program.Name + "%path=" + path + "%Description=" + description);
    program.Lines.insert(program.Lines.end(), lines.begin(), lines.end());
    result.Program = std::move(program);
    return result;
}

std::filesystem::path WriteProgramFile(const std::filesystem::path& path, const std::vector<std::string>& lines,
                                       const std::string& description) {
    std::filesystem::path target = path;
    // "run.apm" and "run" both become "run.lma", so the returned path can differ from the one
    // passed in.
    target.replace_extension(".lma");
    std::vector<std::string> out;
    // A blank description writes no line, and reading such a file gives an empty description
    // again.
    if (!TrimText(description).empty()) out.push_back("%Description:" + TrimText(description));
    out.insert(out.end(), lines.begin(), lines.end());
    platform::WriteFileAtomically(target, platform::ToCp1251(JoinLinesCrLf(out)));
    return target;
}

}  // namespace lumora
