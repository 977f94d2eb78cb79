// The built language files against the code: every key a table declares has a text in both
// languages, the Russian file repeats the built-in texts, and the two files agree key by key.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "lang/key_tables.h"
#include "platform/mem_ini.h"
#include "platform/paths.h"
#include "shell/language_file.h"
#include "support/test_support.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

const char* const kLanguageFiles[] = {"language_96_test.rus", "language_96_test.eng"};

fs::path Installed(const char* name) { return platform::InstalledDataDir() / name; }

std::optional<std::string_view> FormOf(const test::LanguageKey& key) {
    return key.Form ? std::optional<std::string_view>(*key.Form) : std::nullopt;
}

// The keys of the table that the file gives no text (missing or empty).
std::vector<std::string> MissingTexts(const test::KeyTable& table, const fs::path& file) {
    std::vector<std::string> missing;
    for (const auto& key : table.Keys)
        if (GetMessageText(FormOf(key), key.Key, file).empty()) missing.push_back(test::Describe(key));
    return missing;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string Join(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& item : items) out += "\n  " + item;
    return out;
}

// Folded "section" -> folded key -> value, for comparing the two files.
std::map<std::string, std::map<std::string, std::string>> Entries(const fs::path& file) {
    platform::MemIniFile ini;
    EXPECT_TRUE(ini.LoadFile(file)) << file;
    std::map<std::string, std::map<std::string, std::string>> entries;
    for (const auto& section : ini.Sections()) {
        auto& keys = entries[Lower(section)];
        for (const auto& key : ini.SectionKeys(section)) keys[Lower(key)] = ini.ReadString(section, key, "");
    }
    return entries;
}

TEST(LanguageTexts, BothFilesAreBuiltAndSound) {
    for (const char* name : kLanguageFiles) {
        const fs::path file = Installed(name);
        EXPECT_TRUE(LanguageFileExists(file)) << file;
        const auto problem = CheckLanguageFile(file);
        EXPECT_FALSE(problem.has_value()) << (problem ? problem->Describe() : "");
    }
}

TEST(LanguageTexts, EveryDeclaredKeyHasATextInBothLanguages) {
    const auto tables = test::DeclaredKeyTables();
    ASSERT_FALSE(tables.empty());
    for (const char* name : kLanguageFiles) {
        for (const auto& table : tables) {
            ASSERT_FALSE(table.Keys.empty()) << table.Name;
            const auto missing = MissingTexts(table, Installed(name));
            EXPECT_TRUE(missing.empty()) << name << " has no text for these keys of " << table.Name << ":"
                                         << Join(missing);
        }
    }
}

// The Russian interface reads the Russian file; a text that differs there from the built-in one
// would make the program speak differently with and without its language file.
TEST(LanguageTexts, RussianFileRepeatsTheBuiltInTexts) {
    const fs::path file = Installed("language_96_test.rus");
    for (const auto& table : test::DeclaredKeyTables()) {
        for (const auto& key : table.Keys) {
            if (!key.BuiltIn) continue;
            EXPECT_EQ(GetMessageText(FormOf(key), key.Key, file), *key.BuiltIn)
                << test::Describe(key) << " of " << table.Name;
        }
    }
}

TEST(LanguageTexts, BothLanguagesHoldTheSameKeysWithTexts) {
    const auto russian = Entries(Installed("language_96_test.rus"));
    const auto english = Entries(Installed("language_96_test.eng"));
    std::vector<std::string> problems;
    auto compare = [&](const auto& from, const auto& to, const char* fromName, const char* toName) {
        for (const auto& [section, keys] : from) {
            const auto other = to.find(section);
            for (const auto& [key, value] : keys) {
                const std::string where = "[" + section + "] " + key;
                if (value.empty()) problems.push_back(where + ": empty in " + fromName);
                if (other == to.end() || !other->second.count(key))
                    problems.push_back(where + ": missing in " + toName);
            }
        }
    };
    compare(russian, english, "Russian", "English");
    compare(english, russian, "English", "Russian");
    EXPECT_TRUE(problems.empty()) << Join(problems);
}

// A repeated section or key is silently shadowed by its first occurrence, so the fragments of
// two subsystems must never both hold one.
TEST(LanguageTexts, NoSectionOrKeyRepeats) {
    for (const char* name : kLanguageFiles) {
        platform::MemIniFile ini;
        ASSERT_TRUE(ini.LoadFile(Installed(name)));
        std::set<std::string> sections;
        std::vector<std::string> repeated;
        for (const auto& section : ini.Sections()) {
            if (!sections.insert(Lower(section)).second) {
                repeated.push_back("section [" + section + "]");
                continue;
            }
            std::set<std::string> keys;
            for (const auto& key : ini.SectionKeys(section))
                if (!keys.insert(Lower(key)).second) repeated.push_back("[" + section + "] " + key);
        }
        EXPECT_TRUE(repeated.empty()) << name << " repeats:" << Join(repeated);
    }
}

// The completeness check names a key that a file lacks and one that it leaves empty.
TEST(LanguageTexts, MissingAndEmptyTextsAreReported) {
    test::TempDir dir;
    const fs::path file = dir / "language_96_test.eng";
    test::WriteFileBytes(file, "[Common_msg]\r\nAttention_str=Attention!\r\nError_str=\r\n[MainForm_msg]\r\nPause_str=pause\r\n");
    const test::KeyTable table{"sample",
                               {{std::nullopt, "Attention_str", {}},
                                {std::nullopt, "Error_str", {}},
                                {std::string("MainForm"), "Pause_str", {}},
                                {std::string("MainForm"), "Storage_str", {}},
                                {std::nullopt, "Pause_str", {}}}};
    EXPECT_EQ(MissingTexts(table, file),
              (std::vector<std::string>{"[Common_msg] Error_str", "[MainForm_msg] Storage_str", "[Common_msg] Pause_str"}));
}

}  // namespace
}  // namespace lumora
