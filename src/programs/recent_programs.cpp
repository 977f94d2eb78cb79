/*
 * Keeps the recent programs as one flat list of lines plus a table of entries that give the first
 * line and line count of each program. Adding and deleting change both together, since an entry is
 * only valid while its range matches the lines. Loading reads the list file or, if that is blank
 * or absent, seeds the list with the built-in example. Saving with a base list merges in what
 * another window has written meanwhile. Text is UTF-8 in memory and code page 1251 in the files.
 */
#include "programs/recent_programs.h"

#include <algorithm>
#include <chrono>

#include "platform/codepage.h"
#include "platform/file_io.h"
#include "platform/file_lock.h"
#include "platform/paths.h"
#include "platform/utf8.h"
#include "programs/program_line.h"
#include "programs/program_text.h"
#include "shell/recent_list_merge.h"
#include "shell/text_lines.h"

namespace lumora {
namespace {

// At most `count` characters (not bytes) of the UTF-8 text.
std::string FirstCharacters(std::string_view text, std::size_t count) {
    // Moves on by whole decoded characters, so the cut does not fall inside a Cyrillic letter of
    // two bytes.
    std::size_t pos = 0;
    for (std::size_t taken = 0; pos < text.size() && taken < count; ++taken)
        pos += platform::DecodeUtf8(text, pos).length;
    return std::string(text.substr(0, pos));
}

constexpr std::string_view kPathTag = "%path=";
constexpr std::string_view kDescriptionTag = "%Description=";

}  // namespace

std::string RecentHeaderPath(const std::string& header) {
    const auto at = header.find(kPathTag);
    if (at == std::string::npos) return {};
    const std::string_view rest = std::string_view(header).substr(at + kPathTag.size());
    const auto end = rest.find(kDescriptionTag);
    // Without a description tag nothing marks the end of the path, so it is limited to 100
    // characters; a path closed by the tag is taken whole.
    if (end == std::string_view::npos) return FirstCharacters(rest, 100);
    return std::string(rest.substr(0, end));
}

std::string RecentHeaderDescription(const std::string& header) {
    const auto at = header.find(kDescriptionTag);
    if (at == std::string::npos) return {};
    return TrimText(FirstCharacters(std::string_view(header).substr(at + kDescriptionTag.size()), 100));
}

std::string NameOfSaveLine(const std::string& line) {
    // The minimum keeps substr from throwing on a line shorter than five characters, which then
    // gives an empty name.
    return TrimText(std::string_view(line).substr(std::min<std::size_t>(5, line.size())));
}

void RecentProgramList::FillProgramList(std::vector<std::string> lines) {
    lines_ = std::move(lines);
    entries_ = {};
    count_ = 0;
    RecentProgram current;
    int first = 0;
    int counted = 0;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const std::string& line = lines_[i];
        ++counted;
        if (line.find("%PROGRAM%") != std::string::npos) {
            current.Path = RecentHeaderPath(line);
            current.Description = RecentHeaderDescription(line);
        } else if (line.find("XSAV ") != std::string::npos) {
            // Programs beyond the table's size get no entry, but their lines stay in lines_.
            if (count_ < kRecentProgramCount) {
                current.FirstLine = first;
                current.LineCount = counted;
                current.Name = NameOfSaveLine(line);
                entries_[static_cast<std::size_t>(count_++)] = current;
            }
            // Without this reset a program that has no header line would take over the path and
            // description of the one before it.
            current = {};
            first = static_cast<int>(i) + 1;
            counted = 0;
        }
    }
}

// The first line must be the program's header and the last its XSAV line, because path,
// description and name are read from them.
void RecentProgramList::AddProgramToList(const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    const std::string path = TrimText(RecentHeaderPath(lines.front()));
    const std::string description = RecentHeaderDescription(lines.front());
    for (int k = 0; k < count_; ++k) {
        if (entries_[static_cast<std::size_t>(k)].Path == path) {
            // The new lines replace an entry of the same path. The deletion shifts the later
            // entries down, so the loop must end here.
            DeleteProgramFromList(k);
            break;
        }
    }
    // Room has to be made before the shift below, which writes one place past the last entry.
    if (count_ == kRecentProgramCount) DeleteProgramFromList(kRecentProgramCount - 1);

    const int n = static_cast<int>(lines.size());
    lines_.insert(lines_.begin(), lines.begin(), lines.end());
    // Runs from the last entry down so that each one is copied before it is overwritten. The new
    // lines go in front, so each start moves by n.
    for (int k = count_ - 1; k >= 0; --k) {
        auto& moved = entries_[static_cast<std::size_t>(k) + 1];
        moved = entries_[static_cast<std::size_t>(k)];
        moved.FirstLine += n;
    }
    entries_[0] = RecentProgram{0, n, path, NameOfSaveLine(lines.back()), description};
    ++count_;
}

void RecentProgramList::DeleteProgramFromList(int k) {
    if (k < 0 || k >= count_) return;
    const RecentProgram gone = entries_[static_cast<std::size_t>(k)];
    const auto size = static_cast<int>(lines_.size());
    // The clamps keep the erase inside the list even if an entry reaches past its end, and
    // `deleted` then counts only the lines really removed.
    const int from = std::clamp(gone.FirstLine, 0, size);
    const int to = std::clamp(gone.FirstLine + gone.LineCount, from, size);
    lines_.erase(lines_.begin() + from, lines_.begin() + to);
    const int deleted = to - from;
    for (int j = k; j + 1 < count_; ++j) {
        auto& entry = entries_[static_cast<std::size_t>(j)];
        entry = entries_[static_cast<std::size_t>(j) + 1];
        // With programs of 11 and 8 lines, deleting the first moves the start of the second from
        // 11 to 0.
        entry.FirstLine -= deleted;
    }
    entries_[static_cast<std::size_t>(--count_)] = {};
}

std::vector<std::string> RecentProgramList::Names() const {
    std::vector<std::string> names;
    for (int i = 0; i < count_; ++i) names.push_back(entries_[static_cast<std::size_t>(i)].Name);
    return names;
}

std::optional<std::vector<std::string>> RecentProgramList::ProgramLines(int i) const {
    if (i < 0 || i >= count_) return std::nullopt;
    const RecentProgram& entry = entries_[static_cast<std::size_t>(i)];
    std::vector<std::string> program;
    // Starts one past FirstLine to leave out the header. A range that leaves the list gives no
    // program at all instead of a shortened one.
    for (int line = entry.FirstLine + 1; line < entry.FirstLine + entry.LineCount; ++line) {
        if (line < 0 || static_cast<std::size_t>(line) >= lines_.size()) return std::nullopt;
        program.push_back(lines_[static_cast<std::size_t>(line)]);
    }
    return program;
}

// With volume 25, "XPRG 0 35 0" becomes "XPRG 0 25 0". Missing numbers are written as 0, and a
// line with another keyword comes back unchanged.
std::string WithRunVolume(const std::string& headerLine, int volume) {
    const std::string keyword = ProgramLineKeyword(headerLine);
    if (keyword != "XPRG") return headerLine;
    const auto n = ProgramLineNumbers(headerLine, 3);
    const int header = n.size() > 0 ? n[0] : 0;
    const int gradient = n.size() > 2 ? n[2] : 0;
    return keyword + " " + std::to_string(header) + " " + std::to_string(volume) + " " + std::to_string(gradient);
}

RecentProgramFile LoadRecentPrograms(const std::string& applicationDir) {
    RecentProgramFile result;
    const auto bytes = platform::TryReadFileBytes(platform::JoinAppPath(applicationDir, kRecentProgramFileName));
    const std::string text = bytes ? platform::Cp1251ToUtf8(*bytes) : std::string();
    // A file of nothing but white space is treated like a missing one. A FileError from the read
    // is not caught here and would reach the caller.
    if (!TrimText(text).empty()) {
        result.Lines = SplitLines(text);
        return result;
    }
    const auto example = platform::JoinAppPath(applicationDir, kExampleProgramFileName);
    try {
        platform::WriteFileAtomically(example, platform::ToCp1251(JoinLinesCrLf(ExampleProgramLines())));
    } catch (const platform::FileError& e) {
        // The list is seeded even if the example file cannot be written; the caller learns of it
        // through Problem.
        result.Problem = e.what();
    }
    result.Lines.push_back(std::string("%PROGRAM%name=") + kExampleProgramName + "%path=" + example.string());
    const auto& lines = ExampleProgramLines();
    result.Lines.insert(result.Lines.end(), lines.begin(), lines.end());
    result.Seeded = true;
    return result;
}

namespace {

// The lines of a recent-program list cut into its programs (a header through its XSAV line, as
// the list reads them); lines after the last XSAV line make a last part of their own.
std::vector<std::vector<std::string>> ProgramBlocks(const std::vector<std::string>& lines) {
    std::vector<std::vector<std::string>> blocks;
    std::vector<std::string> block;
    for (const std::string& line : lines) {
        block.push_back(line);
        if (line.find("XSAV ") != std::string::npos) {
            blocks.push_back(std::move(block));
            // A moved-from vector has no guaranteed content, so it is cleared before the next
            // program is collected.
            block.clear();
        }
    }
    if (!block.empty()) blocks.push_back(std::move(block));
    return blocks;
}

// The lines without the blank ones at the end (what a file's last line end leaves).
std::vector<std::string> WithoutTrailingBlanks(std::vector<std::string> lines) {
    while (!lines.empty() && TrimText(lines.back()).empty()) lines.pop_back();
    return lines;
}

// A program edited under the same path still counts as the same one. Programs without a path match
// only when their lines are equal.
bool SameProgram(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    if (a == b) return true;
    if (a.empty() || b.empty()) return false;
    const std::string path = TrimText(RecentHeaderPath(a.front()));
    return !path.empty() && path == TrimText(RecentHeaderPath(b.front()));
}

}  // namespace

// Replaces the file with these lines without looking at what it holds.
void SaveRecentPrograms(const std::string& applicationDir, const std::vector<std::string>& lines) {
    platform::WriteFileAtomically(platform::JoinAppPath(applicationDir, kRecentProgramFileName),
                                  platform::ToCp1251(JoinLinesCrLf(lines)));
}

// `base` is the list the caller's changes started from; comparing the file with it shows whether
// someone else has written since.
void SaveRecentPrograms(const std::string& applicationDir, const std::vector<std::string>& lines,
                        const std::vector<std::string>& base) {
    const auto file = platform::JoinAppPath(applicationDir, kRecentProgramFileName);
    // Taken before the read and held through the write, so that another window using the same lock
    // cannot save in between and lose its change.
    platform::FileLock lock(file.parent_path() / ("." + file.filename().string() + ".lock"));
    if (!lock.TryLockFor(std::chrono::seconds(5)))
        throw platform::FileError(file.string() + ": another window keeps the file locked");
    // These lines are written as they are when the file is missing, unreadable or still equal to
    // the base.
    std::vector<std::string> merged = lines;
    std::optional<std::string> bytes;
    try {
        bytes = platform::TryReadFileBytes(file);
    } catch (const platform::FileError&) {
        // An unreadable file is written afresh with these lines.
    }
    if (bytes) {
        const std::vector<std::string> theirs = WithoutTrailingBlanks(SplitLines(platform::Cp1251ToUtf8(*bytes)));
        // Both sides drop their trailing blank lines first, or the file's last line end alone
        // could look like a change.
        if (theirs != WithoutTrailingBlanks(base)) {
            const auto mine = ProgramBlocks(lines);
            // The merge works on whole programs, so lines of different programs are not mixed. The
            // limit is at least the number of parts in the caller's own list, even where that
            // exceeds kRecentProgramCount.
            const auto joined = MergeRecentList(ProgramBlocks(base), mine, ProgramBlocks(theirs), SameProgram,
                                                std::max(mine.size(), static_cast<size_t>(kRecentProgramCount)));
            merged.clear();
            for (const auto& block : joined) merged.insert(merged.end(), block.begin(), block.end());
        }
    }
    platform::WriteFileAtomically(file, platform::ToCp1251(JoinLinesCrLf(merged)));
}

}  // namespace lumora
