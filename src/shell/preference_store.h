// The key-value store the preferences are read from and written to: the registry store of
// the platform behind a narrow interface, so the read and write orders can be checked and
// a failing store simulated.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

namespace platform {
class Registry;
}

class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;
    // Opens the key (absolute path); with canCreate a missing key is created. False when
    // the key is missing and not created. Throws on a damaged store.
    virtual bool OpenKey(std::string_view path, bool canCreate) = 0;
    virtual void CloseKey() = 0;
    virtual std::vector<std::string> ValueNames() const = 0;
    virtual bool ValueExists(std::string_view name) const = 0;
    // Missing reads as empty; a value of another kind throws.
    virtual std::string ReadString(std::string_view name) const = 0;
    // Missing or not a 32-bit value throws.
    virtual int32_t ReadInteger(std::string_view name) const = 0;
    // Throw when the value cannot be written.
    virtual void WriteString(std::string_view name, std::string_view value) = 0;
    virtual void WriteInteger(std::string_view name, int32_t value) = 0;
};

// The platform registry store as a preference store.
class RegistryPreferenceStore final : public PreferenceStore {
public:
    explicit RegistryPreferenceStore(platform::Registry& registry) : registry_(registry) {}
    bool OpenKey(std::string_view path, bool canCreate) override;
    void CloseKey() override;
    std::vector<std::string> ValueNames() const override;
    bool ValueExists(std::string_view name) const override;
    std::string ReadString(std::string_view name) const override;
    int32_t ReadInteger(std::string_view name) const override;
    void WriteString(std::string_view name, std::string_view value) override;
    void WriteInteger(std::string_view name, int32_t value) override;

private:
    platform::Registry& registry_;
};

}  // namespace lumora
