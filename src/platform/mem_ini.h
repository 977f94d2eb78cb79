// The in-memory INI class: ordered sections and lines, written in place and saved with CR-LF.
// It keeps the bytes of every line as the file holds them (signed sections of the test
// definitions file are verified over those bytes); texts given to and taken from the
// Read/Write calls are UTF-8 and are converted to the file's encoding at this edge.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lumora::platform {

enum class IniEncoding { Cp1251, Utf8 };

class MemIniFile {
public:
    explicit MemIniFile(IniEncoding encoding = IniEncoding::Cp1251);

    // Loading. Lines end at CR-LF, CR or LF. Each line is trimmed (blanks and control
    // characters at both ends); empty lines and lines starting with ";" are dropped; a line
    // "[name]" opens a section (a later section of the same name is a second section, but
    // lookups find the first); other lines are kept as trimmed key "=" trimmed value, or
    // whole when they hold no "=". Lines before the first section are dropped.
    void Parse(std::string_view bytes);
    // Loads a file; a missing file gives an empty object and false. Throws FileError when
    // the file exists but cannot be read.
    bool LoadFile(const std::filesystem::path& file);

    // "[name]" CR-LF, the section's lines each with CR-LF, then one empty line (CR-LF),
    // for every section in order.
    std::string Serialize() const;
    // Serialize, then WriteFileAtomically. Throws FileError.
    void SaveFile(const std::filesystem::path& file) const;

    // Section names in file order (duplicates included), UTF-8.
    std::vector<std::string> Sections() const;
    bool SectionExists(std::string_view section) const;
    // Keys of the first section of that name, in line order, UTF-8 (lines without "="
    // contribute their whole text).
    std::vector<std::string> SectionKeys(std::string_view section) const;
    // Lines of the first section of that name exactly as stored (file encoding).
    std::vector<std::string> SectionLinesRaw(std::string_view section) const;

    bool ValueExists(std::string_view section, std::string_view key) const;
    // Value of the first line whose key matches (case-insensitive), or def.
    std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
    // Raw bytes of the value in the file's encoding; def when missing.
    std::string ReadRaw(std::string_view section, std::string_view key, std::string_view def) const;
    // Decimal, or hexadecimal after "0x"/"0X"/"$"; def when missing or not an integer.
    int ReadInteger(std::string_view section, std::string_view key, int def) const;
    // Integer read; non-zero is true.
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;
    // "." as decimal point; def when missing or not a number.
    double ReadFloat(std::string_view section, std::string_view key, double def) const;

    // Replaces the first line of that key in the first section of that name, or appends
    // the line to the section; a missing section is appended at the end. The key keeps the
    // spelling given here. A key or value holding CR or LF (or a key holding "=") would
    // break the file's lines and throws std::invalid_argument naming the key.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteRaw(std::string_view section, std::string_view key, std::string_view rawValue);
    void WriteInteger(std::string_view section, std::string_view key, int value);
    void WriteBool(std::string_view section, std::string_view key, bool value);  // "1" / "0"

    void EraseSection(std::string_view section);  // every section of that name
    void DeleteKey(std::string_view section, std::string_view key);
    void Clear();

    IniEncoding Encoding() const { return encoding_; }

    // Lossy: true when some text written since construction had no form in the encoding.
    bool LossyWrite() const { return lossy_; }

private:
    struct Section {
        std::string name;                    // file encoding
        std::vector<std::string> lines;      // file encoding, as stored
        std::unordered_map<std::string, size_t> keyIndex;  // folded key -> first line
        void Reindex(const MemIniFile& owner);
    };
    IniEncoding encoding_;
    std::vector<Section> sections_;
    std::unordered_map<std::string, size_t> sectionIndex_;  // folded name -> first section
    bool lossy_ = false;

    std::string Enc(std::string_view utf8);
    std::string Dec(std::string_view raw) const;
    // Lookup key of a UTF-8 name in the file's encoding (a character without a form in it
    // stands as "?", as it would have been written).
    std::string FoldedName(std::string_view utf8) const;
    std::string FoldRaw(std::string_view raw) const;
    void ReindexSections();
    const Section* Find(std::string_view sectionUtf8) const;
    Section* Find(std::string_view sectionUtf8);
    const std::string* FindLine(std::string_view section, std::string_view key) const;
};

}  // namespace lumora::platform
