// Profile (Windows INI) semantics for files the program only reads, such as the language
// files: case-insensitive sections and keys, trimmed values, first occurrence wins, at most
// 2047 bytes of a value. The file is held in memory; Refresh() re-reads it only when its
// modification stamp changed, so repeated lookups do not touch the disk.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/file_io.h"
#include "platform/mem_ini.h"

namespace lumora::platform {

// Longest value a lookup gives, in bytes of the file's encoding (the profile reader's
// buffer of 2048 with its terminating zero).
inline constexpr size_t ProfileValueMaxBytes = 2047;

class ProfileFile {
public:
    explicit ProfileFile(IniEncoding encoding = IniEncoding::Cp1251);

    // Parses the bytes (lines end at CR-LF, CR or LF). Lines are trimmed of blanks and
    // control characters; empty lines and lines starting with ";" are skipped; a line
    // starting with "[" and holding a "]" opens a section named by the trimmed text up to
    // the last "]"; a line "key=value" gives a value, a line without "=" a key with an
    // empty value; lines before the first section belong to none. A value enclosed in a
    // pair of equal quotes (" or ') loses them, and is then cut to ProfileValueMaxBytes.
    void Parse(std::string_view bytes);
    // Loads the file when its stamp differs from the one loaded last; returns whether the
    // file exists. A missing or unreadable file leaves the object empty.
    bool Refresh(const std::filesystem::path& file);

    bool Exists() const { return exists_; }
    bool SectionExists(std::string_view section) const;
    // Keys of the section in file order (first occurrence of each), UTF-8.
    std::vector<std::string> SectionKeys(std::string_view section) const;
    // Value of the first occurrence of the key in the first section of that name, UTF-8.
    std::optional<std::string> Read(std::string_view section, std::string_view key) const;
    std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;

private:
    struct Section {
        std::vector<std::pair<std::string, std::string>> entries;  // original key, value (UTF-8)
        std::unordered_map<std::string, size_t> index;             // folded key -> entry
    };
    IniEncoding encoding_;
    bool exists_ = false;
    std::optional<FileStamp> stamp_;
    std::filesystem::path path_;
    std::vector<Section> sections_;
    std::unordered_map<std::string, size_t> sectionIndex_;  // folded name -> first section

    std::string Dec(std::string_view raw) const;
    std::string Fold(std::string_view raw) const;
    std::string FoldUtf8Name(std::string_view utf8) const;
    const Section* Find(std::string_view sectionUtf8) const;
};

// Profile lookups shared by the whole process, one cached ProfileFile (code page 1251) per
// path, refreshed by modification stamp before every lookup. Thread-safe.
class ProfileCache {
public:
    static ProfileCache& Instance();
    std::optional<std::string> Read(const std::filesystem::path& file, std::string_view section,
                                    std::string_view key);
    std::vector<std::string> SectionKeys(const std::filesystem::path& file, std::string_view section);
    bool FileExists(const std::filesystem::path& file);

private:
    std::mutex mutex_;
    std::unordered_map<std::string, std::unique_ptr<ProfileFile>> files_;
    ProfileFile& Fresh(const std::filesystem::path& file);  // called with mutex_ held
};

}  // namespace lumora::platform
