/*
 * Keeps the list of recent result paths, passes an opened path to other main windows, and checks a
 * path received that way. HandOffBlock writes the form that AcceptHandOffPath reads back, so the
 * two must agree on code page and terminator. Separately, TakeResultInfo copies the tubes of a
 * loaded protocol and IsProtocolChanged later holds the current tubes against that copy.
 */
#include "resultfile/recent_results.h"

#include <algorithm>
#include <filesystem>

#include "platform/codepage.h"

namespace lumora {

void RecentResultList::Add(const std::string& path) {
    for (auto it = paths_.begin(); it != paths_.end(); ++it) {
        if (*it == path) {
            paths_.erase(it);
            // The erase invalidates the iterator, so the loop must end here; only the first equal
            // entry goes.
            break;
        }
    }
    paths_.insert(paths_.begin(), path);
    // A full list of ten has grown to eleven by the insert and loses its last entry here.
    if (paths_.size() > kMaxEntries) paths_.pop_back();
}

void RecentResultList::Append(const std::string& path) { paths_.push_back(path); }

std::string HandOffBlock(const std::string& path) {
    std::string block = platform::ToCp1251(path);
    block.push_back('\0');
    return block;
}

int HandOffOpenedResult(const std::string& path, platform::WindowHandle self, const std::function<void()>& saveList) {
    const std::string block = HandOffBlock(path);
    int taken = 0;
    for (const auto& window : platform::EnumWindows("TMainForm")) {
        if (window.handle == self || window.parent != 0) continue;
        // A window that does not take the message is just not counted, and the loop goes on to the
        // next one.
        if (platform::SendCopyData(window.handle, self, 0, block).Ok()) ++taken;
    }
    if (saveList) saveList();
    return taken;
}

std::optional<std::string> AcceptHandOffPath(std::string_view block) {
    constexpr std::size_t kMaxPath = 1000;
    const std::size_t zero = block.find('\0');
    // Without a zero in the block, find gives npos and substr keeps the whole block.
    const std::string_view text = block.substr(0, zero);
    if (text.empty() || text.size() > kMaxPath) return std::nullopt;
    // The bytes are read as unsigned because Cyrillic letters in code page 1251 lie above 127; as
    // signed values they would be negative and fail the test for control characters.
    for (unsigned char c : text)
        if (c < 32 || c == 127) return std::nullopt;
    const std::string path = platform::Cp1251ToUtf8(text);
    if (!DeviceTypeOfPath(path)) return std::nullopt;
    // With the error code overload a failed file query gives false instead of throwing, so the
    // path is refused.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    return path;
}

Result_INFO TakeResultInfo(const ResultTubes& tubes, int tubeCount, const TEST_INFO* tests, int countTest,
                           const std::vector<std::string>& program) {
    // Valid stays false in the returned snapshot, and until it is set IsProtocolChanged reports
    // tube differences as no change.
    Result_INFO info;
    info.Program = program;
    const int n = std::clamp(tubeCount, 0, kResultMaxTubes);
    info.Tubes.resize(static_cast<std::size_t>(n));
    for (int t = 0; t < n; ++t) {
        const std::size_t i = static_cast<std::size_t>(t);
        ResultInfoTube& r = info.Tubes[i];
        r.Selected = tubes.Selected[i];
        r.Kind = tubes.Used[i];
        r.ChannelMask = tubes.ChannelMask[i];
        r.Number = tubes.Number[i];
        r.Copy = tubes.Copy[i];
        r.Color = tubes.Color[i];
        r.Test = tubes.Test[i];
        r.Name = tubes.Name[i];
        // Concentrations lie channel by channel, kResultMaxTubes apart: tube 5 in channel 2 is at
        // 2 * kResultMaxTubes + 5.
        for (int c = 0; c < kResultChannels; ++c)
            r.Concentration[static_cast<std::size_t>(c)] = tubes.Concentration[static_cast<std::size_t>(c * kResultMaxTubes) + i];
        // A tube without a test (-1), or with an index past the table, keeps the default mutation
        // fields.
        if (tests && r.Test >= 0 && r.Test < countTest) {
            r.Temperature_Mutation = tests[r.Test].Temperature_Mutation;
            r.Names_Mutation = tests[r.Test].Names_Mutation;
        }
    }
    return info;
}

bool IsProtocolChanged(const Result_INFO& snapshot, const ResultTubes& current, int tubeCount, bool sampleInfoEdited) {
    // The changed marks stand for edits the file does not hold yet, whatever became of the snapshot.
    if (sampleInfoEdited) return true;
    if (!snapshot.Valid) return false;
    // The smaller count bounds the loop, so neither the snapshot nor the current arrays are read
    // past their end.
    const int n = std::min<int>(std::clamp(tubeCount, 0, kResultMaxTubes), static_cast<int>(snapshot.Tubes.size()));
    for (int t = 0; t < n; ++t) {
        const std::size_t i = static_cast<std::size_t>(t);
        const ResultInfoTube& r = snapshot.Tubes[i];
        if (r.Kind != current.Used[i] || r.ChannelMask != current.ChannelMask[i] || r.Number != current.Number[i] ||
            r.Copy != current.Copy[i] || r.Color != current.Color[i] || r.Name != current.Name[i] ||
            r.Test != current.Test[i])
            return true;
    }
    return false;
}

}  // namespace lumora
