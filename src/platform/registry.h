// The registry store: the machine key tree under \Software\Quorvex\Lumora_PCR with text,
// 32-bit integer and binary values. It lives in one text file under the settings root
// (<root>/registry.txt), is read fresh at each OpenKey and written back by atomic replace
// under an advisory lock, so that several processes of the suite share it safely.
// Key paths use "\" between names, as the original wrote them; names compare without regard
// to case; texts are UTF-8.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::platform {

// Thrown by typed reads of a missing or wrongly typed value and by failed writes,
// as the original's registry class did. The message names the value (and, for a
// damaged store file, the file and its line).
class RegistryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class RegValueKind { Text, Integer, Binary };

struct RegValue {
    RegValueKind kind = RegValueKind::Text;
    std::string text;            // Text
    int32_t integer = 0;         // Integer
    std::vector<uint8_t> binary; // Binary
};

struct RegNode;

// Base key text of every registry path of the program.
inline constexpr const char* RegistryBaseKey = "\\Software\\Quorvex\\Lumora_PCR";

// One registry object, like the platform's: open a key (optionally creating it), read and
// write its values, close it. Reads answer from the key as it stood when it was opened (or
// last written through this object); every write (and every create) reads the store
// afresh under the store's lock, changes it and writes it back at once, so concurrent
// writers in several processes lose nothing.
// A path starting with "\" is absolute from the machine root; any other path is relative
// to the open key (to the root when none is open). One object is used by one thread.
class Registry {
public:
    // store: the store file; empty means <settings root>/registry.txt.
    explicit Registry(std::filesystem::path store = {});
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // Opens the key (such as "\Software\Quorvex\Lumora_PCR\Preference"); a failed open
    // leaves the key open before as it was. With canCreate a missing key is created
    // (and written to the store). Returns false when the key is missing and not created.
    // Throws RegistryError when the store file is damaged (message names file and line).
    bool OpenKey(std::string_view path, bool canCreate);
    void CloseKey();
    bool KeyExists(std::string_view path);
    // Absolute path of the open key ("\A\B"); empty when none is open.
    const std::string& CurrentPath() const { return current_; }

    bool ValueExists(std::string_view name) const;
    std::optional<RegValueKind> ValueKind(std::string_view name) const;
    std::vector<std::string> ValueNames() const;
    std::vector<std::string> SubKeyNames() const;

    // Missing text reads as empty; a value of another kind throws RegistryError.
    std::string ReadString(std::string_view name) const;
    // Missing or non-integer value throws RegistryError.
    int32_t ReadInteger(std::string_view name) const;
    // Binary reads: the whole value; missing throws RegistryError.
    std::vector<uint8_t> ReadBinary(std::string_view name) const;
    // 8-byte binary value as a double; missing or wrong size throws.
    double ReadFloat(std::string_view name) const;
    bool ReadBool(std::string_view name) const;  // integer non-zero

    // Writes throw RegistryError naming the value when no key is open, when the open key
    // was deleted meanwhile, or when the store cannot be written (it is then unchanged).
    void WriteString(std::string_view name, std::string_view value);
    void WriteInteger(std::string_view name, int32_t value);
    void WriteBinary(std::string_view name, const std::vector<uint8_t>& value);
    void WriteFloat(std::string_view name, double value);  // 8-byte binary
    void WriteBool(std::string_view name, bool value);     // integer 1/0
    bool DeleteValue(std::string_view name);  // false when there was no such value

    // Deletes the key with all its subkeys and values; false when it does not exist.
    bool DeleteKey(std::string_view path);
    // Copies a key with all its values and subkeys (the target is replaced, its parents
    // created); false when the source does not exist.
    bool CopyKey(std::string_view from, std::string_view to);

    const std::filesystem::path& StoreFile() const { return store_; }

private:
    struct Impl;
    std::filesystem::path store_;
    std::string current_;
    std::unique_ptr<Impl> impl_;

    std::vector<std::string> Resolve(std::string_view path) const;
    bool Modify(const std::function<bool(RegNode&)>& change);
    const RegValue* Find(std::string_view name) const;
    const RegValue& Get(std::string_view name, RegValueKind kind) const;
    void Put(std::string_view name, RegValue value);
};

// Joins the base key and a subkey: RegKey("\\Preference") -> "\Software\...\Lumora_PCR\Preference".
std::string RegKey(std::string_view subkey);

}  // namespace lumora::platform
