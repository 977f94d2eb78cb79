/*
 * Keeps a short list of result paths in an ini file that several windows share. Loading takes no
 * lock and turns a failed read into an empty list. Saving takes the lock, reads the file again,
 * merges what it finds with this window's items and its last known state, and writes the outcome.
 */
#include "shell/last_results.h"

#include <chrono>

#include "platform/file_io.h"
#include "platform/file_lock.h"
#include "platform/mem_ini.h"
#include "platform/paths.h"
#include "shell/recent_list_merge.h"

namespace lumora {

namespace {

constexpr const char* kSection = "Archive";
constexpr int kMaxItems = 10;

std::filesystem::path LastResultsFile(const std::string& applicationDir) {
    return platform::JoinAppPath(applicationDir, "\\LastRes.ini");
}

std::vector<std::string> ItemsOf(const platform::MemIniFile& ini) {
    std::vector<std::string> items;
    for (int n = 0; n < kMaxItems; ++n) {
        // A missing key reads as "" and ends the list, so with only "_0" and "_2" present just
        // "_0" is returned.
        std::string value = ini.ReadString(kSection, "_" + std::to_string(n), "");
        if (value.empty()) break;
        items.push_back(std::move(value));
    }
    return items;
}

}  // namespace

std::vector<std::string> LoadLastResults(const std::string& applicationDir) {
    platform::MemIniFile ini;
    try {
        if (!ini.LoadFile(LastResultsFile(applicationDir))) return {};
    } catch (const std::exception&) {
        return {};
    }
    return ItemsOf(ini);
}

void SaveLastResults(const std::string& applicationDir, const std::vector<std::string>& items,
                     const std::vector<std::string>& base) {
    const auto file = LastResultsFile(applicationDir);
    // The lock is a separate file beside the list and is held to the end of the function; released
    // any earlier, another window could write between the read and SaveFile, and its change would
    // be lost.
    platform::FileLock lock(file.parent_path() / ("." + file.filename().string() + ".lock"));
    if (!lock.TryLockFor(std::chrono::seconds(5)))
        throw platform::FileError(file.string() + ": another window keeps the file locked");
    platform::MemIniFile ini;
    try {
        ini.LoadFile(file);
    } catch (const std::exception&) {
        ini.Clear();  // an unreadable file is written afresh
    }
    const std::vector<std::string> theirs = ItemsOf(ini);
    // The limit passed grows with this window's own list: 3 items give 10, 12 items give 12.
    const std::vector<std::string> merged = MergeRecentList(
        base, items, theirs, [](const std::string& a, const std::string& b) { return a == b; },
        std::max(items.size(), static_cast<size_t>(kMaxItems)));
    for (size_t n = 0; n < merged.size(); ++n) ini.WriteString(kSection, "_" + std::to_string(n), merged[n]);
    // The other window's items are all in the merged list or were removed here: none of its keys
    // is left behind to come back at the next read.
    if (theirs != base)
        for (size_t n = merged.size(); n < theirs.size(); ++n) ini.DeleteKey(kSection, "_" + std::to_string(n));
    ini.SaveFile(file);
}

}  // namespace lumora
