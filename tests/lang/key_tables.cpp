#include "lang/key_tables.h"

#include "programs/programs_messages.h"
#include "shell/main_messages.h"

namespace lumora::test {

namespace {

std::optional<std::string> Text(const char* builtIn) {
    return builtIn ? std::optional<std::string>(builtIn) : std::nullopt;
}

KeyTable MainWindowKeys() {
    KeyTable table{"MainMessageKeys (shell/main_messages.h)", {}};
    for (const auto& key : MainMessageKeys())
        table.Keys.push_back({key.common ? std::nullopt : std::optional<std::string>("MainForm"), key.key,
                              Text(key.builtIn)});
    return table;
}

KeyTable ProgramsKeys() {
    KeyTable table{"ProgramsMessages (programs/programs_messages.h)", {}};
    for (const auto& message : ProgramsMessages())
        table.Keys.push_back({std::string(message.Form), message.Key, Text(message.BuiltIn)});
    return table;
}

}  // namespace

// A module's table joins the checks by one line here (and its library in CMakeLists.txt).
std::vector<KeyTable> DeclaredKeyTables() { return {MainWindowKeys(), ProgramsKeys()}; }

std::string Describe(const LanguageKey& key) {
    return "[" + (key.Form ? *key.Form + "_msg" : std::string("Common_msg")) + "] " + key.Key;
}

}  // namespace lumora::test
