#include "shell/last_results.h"

#include "platform/mem_ini.h"
#include "platform/paths.h"

namespace lumora {

namespace {

constexpr const char* kSection = "Archive";
constexpr int kMaxItems = 10;

std::filesystem::path LastResultsFile(const std::string& applicationDir) {
    return platform::JoinAppPath(applicationDir, "\\LastRes.ini");
}

}  // namespace

std::vector<std::string> LoadLastResults(const std::string& applicationDir) {
    platform::MemIniFile ini;
    std::vector<std::string> items;
    try {
        if (!ini.LoadFile(LastResultsFile(applicationDir))) return items;
    } catch (const std::exception&) {
        return items;
    }
    for (int n = 0; n < kMaxItems; ++n) {
        std::string value = ini.ReadString(kSection, "_" + std::to_string(n), "");
        if (value.empty()) break;
        items.push_back(std::move(value));
    }
    return items;
}

void SaveLastResults(const std::string& applicationDir, const std::vector<std::string>& items) {
    const auto file = LastResultsFile(applicationDir);
    platform::MemIniFile ini;
    ini.LoadFile(file);
    for (size_t n = 0; n < items.size(); ++n) ini.WriteString(kSection, "_" + std::to_string(n), items[n]);
    ini.SaveFile(file);
}

}  // namespace lumora
