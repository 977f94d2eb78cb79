// The message-key tables the code declares, gathered for the language-file checks: each key
// with the section it is read from and, where the code has one, its built-in Russian text.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lumora::test {

struct LanguageKey {
    std::optional<std::string> Form;  // section Form + "_msg"; none: "Common_msg"
    std::string Key;
    std::optional<std::string> BuiltIn;
};

struct KeyTable {
    std::string Name;  // where the table lives, for the failure messages
    std::vector<LanguageKey> Keys;
};

// Every registered table.
std::vector<KeyTable> DeclaredKeyTables();

// "[Section] key" of a key, for messages.
std::string Describe(const LanguageKey& key);

}  // namespace lumora::test
