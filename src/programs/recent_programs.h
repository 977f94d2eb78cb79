// The ten programs used last: the lines of My_Program.dat in memory, the table of entries
// that the Program page's combo box shows, and the file itself with its example seed.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lumora {

inline constexpr int kRecentProgramCount = 10;
inline constexpr const char* kRecentProgramFileName = "\\My_Program.dat";
inline constexpr const char* kExampleProgramFileName = "\\EXAMPLE_1.lma";

struct RecentProgram {
    int FirstLine = 0;  // index in List_MyProgram of the entry's header
    int LineCount = 0;  // lines from the header through the XSAV line
    std::string Path;
    std::string Name;
    std::string Description;
    bool operator==(const RecentProgram&) const = default;
};

// Path of a recent-list header: the text after "%path=" up to "%Description=", or at most 100
// characters when that part is missing; empty without "%path=".
std::string RecentHeaderPath(const std::string& header);
// Description of a header: at most 100 characters after "%Description=", trimmed.
std::string RecentHeaderDescription(const std::string& header);
// Name of a program from its XSAV line: the line without its first five characters, trimmed.
std::string NameOfSaveLine(const std::string& line);

// List_MyProgram with the entries of List_Program. A program is identified by its path
// (exact comparison): adding one with an entry's path replaces that entry. Entries beyond the
// tenth of a longer file are not shown; their lines stay in the file.
class RecentProgramList {
public:
    // TMainForm::FillProgramList: the lines become List_MyProgram and the entries are read.
    void FillProgramList(std::vector<std::string> lines);
    // TMainForm::AddProgramToList: a header line and a device text go to the top.
    void AddProgramToList(const std::vector<std::string>& lines);
    // TMainForm::DeleteProgramFromList: removes entry k (0 to Count() - 1; else nothing).
    void DeleteProgramFromList(int k);

    int Count() const { return count_; }
    const RecentProgram& Entry(int i) const { return entries_.at(static_cast<std::size_t>(i)); }
    // The names as the combo box lists them.
    std::vector<std::string> Names() const;
    const std::vector<std::string>& Lines() const { return lines_; }

    // The device text of entry i (its lines without the header), or nothing when the entry
    // does not exist or its lines run beyond the end of the list.
    std::optional<std::vector<std::string>> ProgramLines(int i) const;

private:
    std::vector<std::string> lines_;
    std::array<RecentProgram, kRecentProgramCount> entries_{};
    int count_ = 0;
};

// The XPRG line with the run panel's volume in place of the program's own: keyword, header
// value, volume and gradient type; any other line is returned as it is.
std::string WithRunVolume(const std::string& headerLine, int volume);

// What the start found in the program folder.
struct RecentProgramFile {
    std::vector<std::string> Lines;
    bool Seeded = false;                 // the example program was put in
    std::optional<std::string> Problem;  // the example file could not be written
};

// Loads My_Program.dat from the program folder (code page 1251); when it is missing,
// unreadable or blank, writes the example program to EXAMPLE_1.lma and seeds the list with it.
RecentProgramFile LoadRecentPrograms(const std::string& applicationDir);

// Writes the lines to My_Program.dat (code page 1251, CR-LF, crash-safe). Another window keeps
// the same file: under the file's lock it is read again, and the programs it lists that these
// lines neither hold (the same lines, or the same path) nor removed (held in `base`, what this
// window last read or wrote) follow them, ten programs at most. A file still as `base` gets the
// lines as they are. Throws platform::FileError naming the file.
void SaveRecentPrograms(const std::string& applicationDir, const std::vector<std::string>& lines,
                        const std::vector<std::string>& base);
// The lines as they are, whatever the file holds (a new list, not a window's).
void SaveRecentPrograms(const std::string& applicationDir, const std::vector<std::string>& lines);

}  // namespace lumora
