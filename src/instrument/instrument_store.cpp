/*
 * Loads and saves an instrument's files, with the block and settings formats built on LoadBytes
 * and SaveBytes. A block file is a four-byte mark, a count, and then each block's number followed
 * by its contents. Loading checks the whole size before it reads a block, and an empty result
 * means that there is no file, never that it was bad.
 */
#include "instrument/instrument_store.h"

#include <sstream>
#include <stdexcept>

#include "platform/file_io.h"
#include "platform/paths.h"

namespace lumora::instrument {

namespace {

constexpr char kBlocksMagic[4] = {'L', 'M', 'B', '1'};

Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

}  // namespace

std::filesystem::path InstrumentStore::FolderFor(const std::string& serial) {
    return platform::SettingsRoot() / "instruments" / serial;
}

InstrumentStore::InstrumentStore(std::filesystem::path folder) : folder_(std::move(folder)) {
    // A folder that already exists is no error, so a restart finds its files again.
    std::filesystem::create_directories(folder_);
}

std::optional<Bytes> InstrumentStore::LoadBytes(const std::string& name) const {
    const auto text = platform::TryReadFileBytes(folder_ / name);
    if (!text) {
        // The read gives nothing for a missing file and for an unreadable one. Telling them apart
        // here keeps a caller from taking stored data for absent and starting afresh.
        if (std::filesystem::exists(folder_ / name)) throw std::runtime_error("Cannot read " + (folder_ / name).string());
        return std::nullopt;
    }
    return ToBytes(*text);
}

void InstrumentStore::SaveBytes(const std::string& name, const Bytes& bytes) const {
    platform::WriteFileAtomically(folder_ / name, std::string(bytes.begin(), bytes.end()));
}

std::optional<BlockMap> InstrumentStore::LoadBlocks(const std::string& name) const {
    const auto bytes = LoadBytes(name);
    if (!bytes) return std::nullopt;
    const std::string where = (folder_ / name).string();
    // The size is tested first, so that the mark and the count can be read without running past a
    // short file.
    if (bytes->size() < 8 || !std::equal(kBlocksMagic, kBlocksMagic + 4, bytes->begin())) {
        throw std::runtime_error(where + " is not a block file");
    }
    const std::uint32_t count = GetU32(&(*bytes)[4]);
    // The size must match exactly, so a cut-off file and one with extra bytes are both refused.
    // The loop below relies on this and does no bounds checks of its own. The count is widened
    // before multiplying so that the product is not formed in 32 bits.
    if (bytes->size() != 8 + static_cast<std::size_t>(count) * (4 + kBlockSize)) {
        throw std::runtime_error(where + " is damaged: it should hold " + std::to_string(count) + " blocks");
    }
    BlockMap blocks;
    std::size_t at = 8;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t number = GetU32(&(*bytes)[at]);
        Block b{};
        std::copy_n(bytes->begin() + static_cast<std::ptrdiff_t>(at + 4), kBlockSize, b.begin());
        // emplace leaves an existing entry alone and reports it, so a repeated number is an error
        // instead of one block silently winning.
        if (!blocks.emplace(number, b).second) throw std::runtime_error(where + " holds block " + std::to_string(number) + " twice");
        at += 4 + kBlockSize;
    }
    return blocks;
}

void InstrumentStore::SaveBlocks(const std::string& name, const BlockMap& blocks) const {
    Bytes out(kBlocksMagic, kBlocksMagic + 4);
    out.resize(8);
    PutU32(&out[4], static_cast<std::uint32_t>(blocks.size()));
    for (const auto& [number, block] : blocks) {
        // An offset, not a pointer, since the resize may move the buffer.
        const std::size_t at = out.size();
        out.resize(at + 4);
        PutU32(&out[at], number);
        out.insert(out.end(), block.begin(), block.end());
    }
    SaveBytes(name, out);
}

std::optional<std::map<std::string, std::string>> InstrumentStore::LoadSettings(const std::string& name) const {
    const auto bytes = LoadBytes(name);
    if (!bytes) return std::nullopt;
    std::map<std::string, std::string> values;
    std::istringstream in(std::string(bytes->begin(), bytes->end()));
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        // Lets a file with Windows line ends load without a stray character at the end of each
        // value.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        const auto eq = line.find('=');
        // The first "=" divides the line, so "a=b=c" is key "a" with value "b=c". An empty value
        // is allowed, an empty key is not, and a repeated key keeps its last value.
        if (eq == std::string::npos || eq == 0) {
            throw std::runtime_error((folder_ / name).string() + ", line " + std::to_string(lineNo) + ": not key=value");
        }
        values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

void InstrumentStore::SaveSettings(const std::string& name, const std::map<std::string, std::string>& values) const {
    std::string text;
    // Nothing is escaped: a key must not contain "=", and neither part may contain a line break,
    // or the file loads back differently.
    for (const auto& [k, v] : values) text += k + "=" + v + "\n";
    SaveBytes(name, ToBytes(text));
}

}  // namespace lumora::instrument
