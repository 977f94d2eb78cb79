/*
 * Answers lookups in read-only INI files from a parsed copy in memory. Parse stores keys and
 * values as UTF-8 and indexes them under folded names; lookups fold the caller's name to the same
 * form before searching. ProfileCache holds one ProfileFile per path text and, under one mutex,
 * refreshes it before each lookup, so a changed stamp takes effect on the next call. Results leave
 * the cache by value, since a later refresh replaces the parsed data.
 */
#include "platform/ini_profile.h"

#include <algorithm>

#include "platform/ini_text.h"

namespace lumora::platform {
namespace {

std::string_view ProfileValue(std::string_view value) {
    // The size test keeps a lone quote from counting as a pair. The quotes go before the cut, so
    // they do not use up any of the limit.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return value.substr(0, std::min(value.size(), ProfileValueMaxBytes));
}

}  // namespace

ProfileFile::ProfileFile(IniEncoding encoding) : encoding_(encoding) {}

std::string ProfileFile::Dec(std::string_view raw) const { return DecodeIniText(encoding_, raw); }

std::string ProfileFile::Fold(std::string_view raw) const { return FoldIniRaw(encoding_, raw); }

std::string ProfileFile::FoldUtf8Name(std::string_view utf8) const { return FoldIniName(encoding_, utf8); }

void ProfileFile::Parse(std::string_view bytes) {
    sections_.clear();
    sectionIndex_.clear();
    ForEachIniLine(bytes, [&](std::string_view rawLine) {
        const std::string_view line = TrimIniBlanks(rawLine);
        if (line.empty() || line.front() == ';') return;
        // The last "]" counts, so "[a]b] c" names the section "a]b"; a "[" line without any "]"
        // goes on as a key line.
        const size_t close = line.rfind(']');
        if (line.front() == '[' && close != std::string_view::npos) {
            sections_.emplace_back();
            // For a repeated name emplace keeps the first index. The later section still gets its
            // own element in sections_, so its keys do not mix into the first one.
            sectionIndex_.emplace(Fold(TrimIniBlanks(line.substr(1, close - 1))), sections_.size() - 1);
            return;
        }
        if (sections_.empty()) return;
        Section& section = sections_.back();
        const size_t eq = line.find('=');
        // Without "=" eq is npos, and substr then takes the whole line as the key.
        const std::string_view key = TrimIniBlanks(line.substr(0, eq));
        const std::string_view value =
            eq == std::string_view::npos ? std::string_view() : ProfileValue(TrimIniBlanks(line.substr(eq + 1)));
        // The size before the append is the new entry's position. A repeated key is not inserted
        // and its entry is skipped, so index and entries stay in step.
        if (section.index.emplace(Fold(key), section.entries.size()).second) {
            section.entries.emplace_back(Dec(key), Dec(value));
        }
    });
}

bool ProfileFile::Refresh(const std::filesystem::path& file) {
    const std::optional<FileStamp> stamp = StatFile(file);
    if (stamp && stamp_ && *stamp == *stamp_ && file == path_) return exists_;
    path_ = file;
    // Dropped before the load, so that after a failure no stamp is left to satisfy the early
    // return above.
    stamp_.reset();
    std::optional<FileSnapshot> snapshot;
    try {
        if (stamp) snapshot = ReadFileSnapshot(file);
    } catch (const FileError&) {
        snapshot.reset();  // an unreadable file reads as a missing one, and is tried again
    }
    if (!snapshot) {
        Parse({});
        exists_ = false;
        return false;
    }
    Parse(snapshot->bytes);
    exists_ = true;
    // Keeps the stamp delivered with the bytes, not the one taken at the top, since the file may
    // change between the two calls.
    stamp_ = snapshot->stamp;
    return true;
}

const ProfileFile::Section* ProfileFile::Find(std::string_view sectionUtf8) const {
    const auto it = sectionIndex_.find(FoldUtf8Name(sectionUtf8));
    return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

bool ProfileFile::SectionExists(std::string_view section) const { return Find(section) != nullptr; }

std::vector<std::string> ProfileFile::SectionKeys(std::string_view section) const {
    std::vector<std::string> keys;
    if (const Section* s = Find(section)) {
        keys.reserve(s->entries.size());
        for (const auto& entry : s->entries) keys.push_back(entry.first);
    }
    return keys;
}

std::optional<std::string> ProfileFile::Read(std::string_view section, std::string_view key) const {
    const Section* s = Find(section);
    if (!s) return std::nullopt;
    const auto it = s->index.find(FoldUtf8Name(key));
    if (it == s->index.end()) return std::nullopt;
    return s->entries[it->second].second;
}

std::string ProfileFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
    std::optional<std::string> value = Read(section, key);
    return value ? std::move(*value) : std::string(def);
}

ProfileCache& ProfileCache::Instance() {
    static ProfileCache cache;
    return cache;
}

ProfileFile& ProfileCache::Fresh(const std::filesystem::path& file) {
    // A new path gets a null pointer here, filled on the next line. The key is the path's text, so
    // two spellings of one file are cached separately.
    std::unique_ptr<ProfileFile>& entry = files_[file.string()];
    if (!entry) entry = std::make_unique<ProfileFile>(IniEncoding::Cp1251);
    entry->Refresh(file);
    return *entry;
}

std::optional<std::string> ProfileCache::Read(const std::filesystem::path& file, std::string_view section,
                                              std::string_view key) {
    std::lock_guard lock(mutex_);
    return Fresh(file).Read(section, key);
}

std::vector<std::string> ProfileCache::SectionKeys(const std::filesystem::path& file, std::string_view section) {
    std::lock_guard lock(mutex_);
    return Fresh(file).SectionKeys(section);
}

bool ProfileCache::FileExists(const std::filesystem::path& file) {
    std::lock_guard lock(mutex_);
    return Fresh(file).Exists();
}

}  // namespace lumora::platform
