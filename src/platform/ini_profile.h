// Profile (Windows INI) semantics for files the program only reads, such as the language
// files: case-insensitive sections and keys, trimmed values, first occurrence wins, at most
// 2047 bytes of a value. The file is held in memory; Reload() re-reads it only when its
// modification stamp changed, so repeated lookups do not touch the disk.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_io.h"
#include "platform/mem_ini.h"

namespace lumora::platform {

class ProfileFile {
public:
    explicit ProfileFile(IniEncoding encoding = IniEncoding::Cp1251);

    // Parses the bytes (lines end at CR-LF, CR or LF).
    void Parse(std::string_view bytes);
    // Loads the file when its stamp differs from the one loaded last; returns whether the
    // file exists. A missing file leaves the object empty.
    bool Refresh(const std::filesystem::path& file);

    bool Exists() const { return exists_; }
    bool SectionExists(std::string_view section) const;
    // Keys of the section in file order (first occurrence of each), UTF-8.
    std::vector<std::string> SectionKeys(std::string_view section) const;
    // Value of the first occurrence of the key in the first section of that name, UTF-8.
    std::optional<std::string> Read(std::string_view section, std::string_view key) const;
    std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;

private:
    IniEncoding encoding_;
    bool exists_ = false;
    std::optional<FileStamp> stamp_;
    std::filesystem::path path_;
    struct Section {
        std::string name;  // upper-cased key for lookup
        std::vector<std::pair<std::string, std::string>> entries;  // original key, value (UTF-8)
        std::map<std::string, size_t> index;                      // folded key -> first entry
    };
    std::vector<Section> sections_;
    std::map<std::string, size_t> sectionIndex_;  // folded name -> first section
};

// Profile lookups shared by the whole process, one cached ProfileFile per path, refreshed by
// modification stamp. Thread-safe.
class ProfileCache {
public:
    static ProfileCache& Instance();
    std::optional<std::string> Read(const std::filesystem::path& file, std::string_view section,
                                    std::string_view key);
    std::vector<std::string> SectionKeys(const std::filesystem::path& file, std::string_view section);
    bool FileExists(const std::filesystem::path& file);
};

}  // namespace lumora::platform
