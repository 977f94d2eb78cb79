/*
 * Names the copies of unsaved edits and keeps track of which ones the user has been told about.
 * The record is a text file in the recovery folder itself, with one copy name a line.
 * UnannouncedRecoveryCopies lists the folder's copies less the names in that record, and
 * MarkRecoveryCopiesAnnounced adds names to it, so a copy goes on being listed until it is marked.
 */
#include "shell/recovery_copies.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <system_error>

#include "platform/file_io.h"
#include "shell/text_lines.h"

namespace lumora {

namespace {

constexpr const char* kPrefix = "Zentrivo-recovery-";
// The names of the copies a start has named, one a line.
constexpr const char* kAnnouncedFile = "announced";

// A record that cannot be read gives an empty set, so the copies then all count as not yet
// announced.
std::set<std::string> AnnouncedNames(const std::filesystem::path& folder) {
    std::set<std::string> names;
    if (const auto text = platform::TryReadFileBytes(folder / kAnnouncedFile))
        for (const std::string& line : SplitLines(*text))
            if (!line.empty()) names.insert(line);
    return names;
}

}  // namespace

std::string RecoveryCopyName(const std::string& runFileName, const std::string& extension, long pid, const std::tm& now) {
    char stamp[96];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d-%ld-", now.tm_year + 1900, now.tm_mon + 1, now.tm_mday,
                  now.tm_hour, now.tm_min, now.tm_sec, pid);
    const std::filesystem::path file = std::filesystem::path(runFileName).filename();
    std::string stem = file.empty() ? std::string("result") : file.stem().string();
    const std::string ext = file.empty() ? extension : file.extension().string();
    const std::string lead = std::string(kPrefix) + stamp;
    // Compared before subtracting because the sizes are unsigned and would wrap. With a 39-byte
    // lead and the extension ".res", 180 - 39 - 4 leaves 137 bytes for the stem.
    const std::size_t room = kRecoveryNameMax > lead.size() + ext.size() ? kRecoveryNameMax - lead.size() - ext.size() : 0;
    if (stem.size() > room) {
        // If byte 137 is the second half of a two-byte UTF-8 character, cut steps back to 136 and
        // the whole character goes.
        std::size_t cut = room;
        // Not inside a character of several bytes.
        while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
        stem.resize(cut);
    }
    return lead + stem + ext;
}

std::vector<std::filesystem::path> UnannouncedRecoveryCopies(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> copies;
    const std::set<std::string> announced = AnnouncedNames(folder);
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // An error code of its own, so an entry whose type cannot be read is skipped without
        // ending the walk.
        std::error_code kind;
        if (name.rfind(kPrefix, 0) != 0 || !it->is_regular_file(kind) || announced.count(name)) continue;
        copies.push_back(it->path());
    }
    // The fixed-width time right after the shared prefix makes name order the order of age.
    std::sort(copies.begin(), copies.end());
    return copies;
}

bool MarkRecoveryCopiesAnnounced(const std::filesystem::path& folder, const std::vector<std::filesystem::path>& copies) {
    std::set<std::string> names = AnnouncedNames(folder);
    // Copies the user has removed since are no longer listed.
    std::error_code ec;
    for (auto it = names.begin(); it != names.end();)
        it = std::filesystem::exists(folder / *it, ec) ? std::next(it) : names.erase(it);
    // The set keeps a copy that is marked twice on a single line.
    for (const auto& copy : copies) names.insert(copy.filename().string());
    std::string text;
    for (const std::string& name : names) text += name + "\n";
    try {
        platform::WritePrivateFileAtomically(folder / kAnnouncedFile, text);
        return true;
    } catch (const platform::FileError&) {
        return false;
    }
}

std::string RecoveryCopiesText(const std::vector<std::filesystem::path>& copies) {
    std::string text = "The program ended with nobody to answer whether to save the analysis; its unsaved edits were kept in:";
    for (const auto& copy : copies) text += "\n" + copy.string();
    text += "\nOpen a copy to look at the edits or save them; the run's own file was not changed.";
    return text;
}

}  // namespace lumora
