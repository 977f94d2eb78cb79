// The list of recently opened result files, the hand-off of an opened path to the other main
// windows, the check of a received path, and the protocol snapshot that tells whether the
// protocol of the open analysis was changed since it was loaded.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/winmsg.h"
#include "resultfile/result_file_model.h"
#include "testdefs/test_info.h"

namespace lumora {

// PopupMenu_LastResult's entries, newest first, at most 10. An entry is the path itself, kept
// apart from the menu caption: a "&" in a path is part of the path, and accelerator marks that
// a menu adds to its captions never reach a comparison or a file name.
class RecentResultList {
public:
    static constexpr std::size_t kMaxEntries = 10;
    // AddRecentResult: the path at the top; an equal entry (exact, case included) is removed.
    void Add(const std::string& path);
    // AppendRecentResult: the path as the last entry, nothing removed (the list read at start).
    void Append(const std::string& path);
    // The paths of the entries (what SaveLastResults writes).
    const std::vector<std::string>& Paths() const { return paths_; }

private:
    std::vector<std::string> paths_;
};

// The block of the hand-off message: the path in code page 1251 with its terminating zero.
std::string HandOffBlock(const std::string& path);

// HandOffOpenedResult: sends the path to every top-level window of class "TMainForm" but this
// program's own, synchronously, then saves the list through `saveList` (SaveLastResults).
// Returns the number of windows that took the message.
int HandOffOpenedResult(const std::string& path, platform::WindowHandle self,
                        const std::function<void()>& saveList);

// A received hand-off block is taken only when it is a text of at most 1,000 characters up to a
// zero, with no control characters, that names an existing regular file with a result-file
// extension; the path (UTF-8) or nothing.
std::optional<std::string> AcceptHandOffPath(std::string_view block);

// Result_INFO: the loaded protocol, kept to tell whether it was changed.
struct ResultInfoTube {
    std::uint8_t Selected = 0;
    int Kind = 0;
    int ChannelMask = 0;
    int Number = 0;
    int Copy = 0;
    int Color = 0;
    int Test = -1;
    std::string Name;
    std::array<float, kResultChannels> Concentration{};
    std::array<double, 6> Temperature_Mutation{};
    std::array<std::string, 5> Names_Mutation;
    bool operator==(const ResultInfoTube&) const = default;
};

struct Result_INFO {
    bool Valid = false;
    std::vector<std::string> Program;
    std::vector<std::array<int, 9>> TubePreferences;  // copied from Tube_Preference after a load
    std::vector<ResultInfoTube> Tubes;
};

// The snapshot of a loaded protocol (the tubes of the run, with the tests they refer to).
Result_INFO TakeResultInfo(const ResultTubes& tubes, int tubeCount, const TEST_INFO* tests, int countTest,
                           const std::vector<std::string>& program);

// TAnalysisPCR::IsProtocolChanged: true when the sample information was edited (or another
// changed mark is set), whatever the snapshot; otherwise false while the snapshot is not valid,
// and true when a tube's kind, roles, number, copy code, colour, name or test differs.
bool IsProtocolChanged(const Result_INFO& snapshot, const ResultTubes& current, int tubeCount, bool sampleInfoEdited);

}  // namespace lumora
