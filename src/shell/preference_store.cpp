/*
 * Forwards each call of the narrow store interface unchanged to the platform registry. The adapter
 * keeps no state beyond a reference, so the registry must outlive it, and whichever key is open is
 * the registry's own state, shared with other users of that object. Exceptions pass through to the
 * caller, as nothing is caught here.
 */
#include "shell/preference_store.h"

#include "platform/registry.h"

namespace lumora {

bool RegistryPreferenceStore::OpenKey(std::string_view path, bool canCreate) {
    return registry_.OpenKey(path, canCreate);
}
void RegistryPreferenceStore::CloseKey() { registry_.CloseKey(); }
std::vector<std::string> RegistryPreferenceStore::ValueNames() const { return registry_.ValueNames(); }
bool RegistryPreferenceStore::ValueExists(std::string_view name) const { return registry_.ValueExists(name); }
std::string RegistryPreferenceStore::ReadString(std::string_view name) const { return registry_.ReadString(name); }
int32_t RegistryPreferenceStore::ReadInteger(std::string_view name) const { return registry_.ReadInteger(name); }
void RegistryPreferenceStore::WriteString(std::string_view name, std::string_view value) {
    registry_.WriteString(name, value);
}
void RegistryPreferenceStore::WriteInteger(std::string_view name, int32_t value) {
    registry_.WriteInteger(name, value);
}

}  // namespace lumora
