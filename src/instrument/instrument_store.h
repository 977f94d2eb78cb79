// Where a virtual instrument keeps what must survive its restart: one folder per serial
// under the settings root holding the memory card, the compensation tables, the optical
// parameters, the measurements, the stored program and a few settings. Every file is
// written atomically; a damaged file stops the instrument with a message naming it.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "instrument/byte_block.h"
#include "instrument/memory_card.h"

namespace lumora::instrument {

class InstrumentStore {
public:
    // <settings root>/instruments/<serial>
    static std::filesystem::path FolderFor(const std::string& serial);

    explicit InstrumentStore(std::filesystem::path folder);
    const std::filesystem::path& Folder() const { return folder_; }

    // Each load gives nothing when the file does not exist and throws std::runtime_error
    // naming the file when it is damaged. Saves throw platform::FileError.
    std::optional<BlockMap> LoadBlocks(const std::string& name) const;
    void SaveBlocks(const std::string& name, const BlockMap& blocks) const;
    std::optional<Bytes> LoadBytes(const std::string& name) const;
    void SaveBytes(const std::string& name, const Bytes& bytes) const;
    // Settings as "key=value" lines.
    std::optional<std::map<std::string, std::string>> LoadSettings(const std::string& name) const;
    void SaveSettings(const std::string& name, const std::map<std::string, std::string>& values) const;

private:
    std::filesystem::path folder_;
};

}  // namespace lumora::instrument
