/*
 * Keeps an INI file as ordered sections of stored lines, with hash indexes on top that lead from a
 * folded name to the first matching position. Parse fills the lines and then builds the indexes;
 * reads go through Find and FindLine and cut the value out of the stored line. Writes convert to
 * the file's encoding, change the line in place or append it, and have to leave both indexes
 * matching the vectors. Serialize walks only the vectors, so order and duplicates survive a save.
 */
#include "platform/mem_ini.h"

#include <stdexcept>
#include <system_error>

#include "platform/codepage.h"
#include "platform/file_io.h"
#include "platform/ini_numbers.h"
#include "platform/ini_text.h"

namespace lumora::platform {
namespace {

// The key is a view into line and ends at the first "="; without one it is the whole line, and
// hasEquals tells the two cases apart.
std::string_view KeyOf(std::string_view line, bool& hasEquals) {
    const size_t eq = line.find('=');
    hasEquals = eq != std::string_view::npos;
    return hasEquals ? line.substr(0, eq) : line;
}

// A line break or a "=" in a key would split or shift the line when the file is read again.
void CheckWritable(std::string_view section, std::string_view key, std::string_view value) {
    const std::string name = "INI key '" + std::string(key) + "' of section '" + std::string(section) + "'";
    // A section name may hold "=", because Parse tests for the brackets before it looks for "=".
    if ((section.find_first_of("\r\n") != std::string_view::npos) ||
        (key.find_first_of("\r\n=") != std::string_view::npos)) {
        throw std::invalid_argument(name + ": a line break or '=' in the name");
    }
    if (value.find_first_of("\r\n") != std::string_view::npos) {
        throw std::invalid_argument(name + ": a line break in the value");
    }
}

}  // namespace

MemIniFile::MemIniFile(IniEncoding encoding) : encoding_(encoding) {}

std::string MemIniFile::Enc(std::string_view utf8) {
    if (encoding_ == IniEncoding::Utf8) return std::string(utf8);
    Encoded1251 e = Utf8To1251(utf8);
    // The flag only accumulates: a later write that converts fully must not hide an earlier loss.
    lossy_ = lossy_ || e.lossy;
    return std::move(e.bytes);
}

std::string MemIniFile::Dec(std::string_view raw) const { return DecodeIniText(encoding_, raw); }

std::string MemIniFile::FoldRaw(std::string_view raw) const { return FoldIniRaw(encoding_, raw); }

std::string MemIniFile::FoldedName(std::string_view utf8) const { return FoldIniName(encoding_, utf8); }

void MemIniFile::Section::Reindex(const MemIniFile& owner) {
    keyIndex.clear();
    for (size_t i = 0; i < lines.size(); ++i) {
        bool hasEquals = false;
        const std::string_view key = KeyOf(lines[i], hasEquals);
        // Lines without "=" stay out of the index, so value lookups cannot find them. emplace
        // ignores a key already present, which makes the first line win.
        if (hasEquals) keyIndex.emplace(owner.FoldRaw(key), i);
    }
}

void MemIniFile::ReindexSections() {
    sectionIndex_.clear();
    for (size_t i = 0; i < sections_.size(); ++i) sectionIndex_.emplace(FoldRaw(sections_[i].name), i);
}

void MemIniFile::Parse(std::string_view bytes) {
    sections_.clear();
    ForEachIniLine(bytes, [&](std::string_view rawLine) {
        const std::string_view line = TrimIniBlanks(rawLine);
        if (line.empty() || line.front() == ';') return;
        // The "]" must end the line here, so "[a] b" is stored as an ordinary line; the size test
        // keeps the length below from going under zero.
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            sections_.push_back({std::string(TrimIniBlanks(line.substr(1, line.size() - 2))), {}, {}});
            return;
        }
        if (sections_.empty()) return;
        Section* current = &sections_.back();
        bool hasEquals = false;
        const std::string_view key = KeyOf(line, hasEquals);
        if (!hasEquals) {
            current->lines.emplace_back(line);
            return;
        }
        std::string stored(TrimIniBlanks(key));
        stored += '=';
        // key is still untrimmed here, so its size gives the position of the "=". For "a = b" the
        // key "a " has 2 bytes, the value starts at 3, and "a=b" is stored.
        stored += TrimIniBlanks(line.substr(key.size() + 1));
        current->lines.push_back(std::move(stored));
    });
    for (Section& s : sections_) s.Reindex(*this);
    ReindexSections();
}

bool MemIniFile::LoadFile(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        Clear();
        return false;
    }
    Parse(ReadFileBytes(file));
    return true;
}

// A section A with the one line "k=v" gives "[A]", "k=v" and an empty line, 12 bytes with the line
// ends. Comments are absent because Parse did not store them.
std::string MemIniFile::Serialize() const {
    std::string out;
    for (const Section& s : sections_) {
        out += '[';
        out += s.name;
        out += "]\r\n";
        for (const std::string& line : s.lines) {
            out += line;
            out += "\r\n";
        }
        out += "\r\n";
    }
    return out;
}

void MemIniFile::SaveFile(const std::filesystem::path& file) const { WriteFileAtomically(file, Serialize()); }

const MemIniFile::Section* MemIniFile::Find(std::string_view sectionUtf8) const {
    const auto it = sectionIndex_.find(FoldedName(sectionUtf8));
    return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

MemIniFile::Section* MemIniFile::Find(std::string_view sectionUtf8) {
    // Casting const away is sound because this overload runs only on a non-const object.
    return const_cast<Section*>(static_cast<const MemIniFile*>(this)->Find(sectionUtf8));
}

// The pointer leads into the section's lines and holds only until they change. An indexed line
// contains "=", so callers may search for it without checking the result.
const std::string* MemIniFile::FindLine(std::string_view section, std::string_view key) const {
    const Section* s = Find(section);
    if (!s) return nullptr;
    const auto it = s->keyIndex.find(FoldedName(key));
    return it == s->keyIndex.end() ? nullptr : &s->lines[it->second];
}

std::vector<std::string> MemIniFile::Sections() const {
    std::vector<std::string> names;
    names.reserve(sections_.size());
    for (const Section& s : sections_) names.push_back(Dec(s.name));
    return names;
}

bool MemIniFile::SectionExists(std::string_view section) const { return Find(section) != nullptr; }

std::vector<std::string> MemIniFile::SectionKeys(std::string_view section) const {
    std::vector<std::string> keys;
    if (const Section* s = Find(section)) {
        for (const std::string& line : s->lines) {
            bool hasEquals = false;
            // hasEquals is ignored on purpose: lines without "=" are listed as well, and repeated
            // keys appear once per line.
            keys.push_back(Dec(KeyOf(line, hasEquals)));
        }
    }
    return keys;
}

std::vector<std::string> MemIniFile::SectionLinesRaw(std::string_view section) const {
    const Section* s = Find(section);
    return s ? s->lines : std::vector<std::string>{};
}

bool MemIniFile::ValueExists(std::string_view section, std::string_view key) const {
    return FindLine(section, key) != nullptr;
}

std::string MemIniFile::ReadRaw(std::string_view section, std::string_view key, std::string_view def) const {
    const std::string* line = FindLine(section, key);
    if (!line) return std::string(def);
    // Cuts at the first "=", so the line "a=b=c" gives "b=c".
    return line->substr(line->find('=') + 1);
}

std::string MemIniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
    const std::string* line = FindLine(section, key);
    if (!line) return std::string(def);
    return Dec(std::string_view(*line).substr(line->find('=') + 1));
}

int MemIniFile::ReadInteger(std::string_view section, std::string_view key, int def) const {
    const std::string* line = FindLine(section, key);
    if (!line) return def;
    return ParseIniInteger(std::string_view(*line).substr(line->find('=') + 1)).value_or(def);
}

bool MemIniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
    // The default travels as 1 or 0, so a value that is no integer, such as "true", gives def,
    // while "2" gives true.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double MemIniFile::ReadFloat(std::string_view section, std::string_view key, double def) const {
    const std::string* line = FindLine(section, key);
    if (!line) return def;
    return ParseIniFloat(std::string_view(*line).substr(line->find('=') + 1)).value_or(def);
}

void MemIniFile::WriteRaw(std::string_view section, std::string_view key, std::string_view rawValue) {
    CheckWritable(section, key, rawValue);
    std::string line = Enc(key);
    // Folds the key after encoding, so a character replaced during encoding matches the line as it
    // was stored by an earlier write.
    const std::string folded = FoldRaw(line);
    line += '=';
    line += rawValue;
    std::string sectionName = Enc(section);
    const std::string sectionFolded = FoldRaw(sectionName);
    const auto found = sectionIndex_.find(sectionFolded);
    Section* s = nullptr;
    if (found != sectionIndex_.end()) {
        s = &sections_[found->second];
    } else {
        sections_.push_back({std::move(sectionName), {}, {}});
        s = &sections_.back();
        sectionIndex_.emplace(sectionFolded, sections_.size() - 1);
    }
    const auto it = s->keyIndex.find(folded);
    if (it != s->keyIndex.end()) {
        // The new line has the same folded key at the same position, so the index needs no update.
        s->lines[it->second] = std::move(line);
        return;
    }
    s->lines.push_back(std::move(line));
    s->keyIndex.emplace(folded, s->lines.size() - 1);
}

void MemIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    // Checked before Enc, which may set lossy_, so that a refused value leaves the flag alone.
    // WriteRaw checks the encoded bytes again.
    CheckWritable(section, key, value);
    WriteRaw(section, key, Enc(value));
}

void MemIniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
    WriteRaw(section, key, std::to_string(value));
}

void MemIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteRaw(section, key, value ? "1" : "0");
}

void MemIniFile::EraseSection(std::string_view section) {
    const std::string folded = FoldedName(section);
    std::erase_if(sections_, [&](const Section& s) { return FoldRaw(s.name) == folded; });
    // Removal shifts the sections behind it, so their positions are rebuilt; each section's
    // keyIndex counts its own lines and remains valid.
    ReindexSections();
}

void MemIniFile::DeleteKey(std::string_view section, std::string_view key) {
    Section* s = Find(section);
    if (!s) return;
    const auto it = s->keyIndex.find(FoldedName(key));
    if (it == s->keyIndex.end()) return;
    s->lines.erase(s->lines.begin() + static_cast<std::ptrdiff_t>(it->second));
    // Later lines have moved up by one, and a duplicate may now be the first: after deleting "a"
    // from "a=1", "a=2", a read gives 2.
    s->Reindex(*this);
}

// lossy_ is left as it is, because it covers the writes since construction, not the present
// content.
void MemIniFile::Clear() {
    sections_.clear();
    sectionIndex_.clear();
}

}  // namespace lumora::platform
