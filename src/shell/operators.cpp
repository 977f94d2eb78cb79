/*
 * Keeps operators and their result folders as two parallel lists, matched by position. At start-up
 * the lists are CR-LF texts that are extended and written to the registry; in the Options dialog
 * they are vectors that stay in memory until its OK. Both ways check the trimmed name before
 * touching a list, and add a name and its folder together so the positions keep matching. The
 * other functions turn a box selection into a folder, pick a folder for save dialogs and decide
 * how a box item looks.
 */
#include "shell/operators.h"

#include <filesystem>
#include <system_error>

#include "platform/paths.h"
#include "platform/registry.h"
#include "shell/text_lines.h"

namespace lumora {

bool IsSafeOperatorName(const std::string& name) {
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) return false;
    if (name.find("..") != std::string::npos) return false;
    for (unsigned char c : name) {
        // The unsigned type matters: bytes from 0x80 up, as in Cyrillic names, would be negative
        // in a signed char and fail the check.
        if (c < 0x20 || c == 0x7F) return false;
    }
    return true;
}

std::vector<std::string> OperatorNames(const std::string& operators) {
    std::vector<std::string> names;
    const int count = CountLines(operators);
    for (int i = 0; i < count; ++i) names.push_back(GetLine(operators, i));
    return names;
}

std::vector<std::string> OperatorBoxItems(const std::string& operators, const std::string& guestItem,
                                          const std::string& addItem) {
    std::vector<std::string> items = SplitLines(operators);
    items.push_back(guestItem);
    items.push_back(addItem);
    return items;
}

std::string OperatorResultDir(int selectedIndex, int itemCount, const std::string& dirOperators,
                              const std::string& guestDir) {
    // The last two items are guest and add operator. With 5 items, indexes 0 to 2 read their line
    // of the folder list, while 3, 4 and -1 (nothing selected) fall through to the guest's folder.
    if (selectedIndex >= 0 && selectedIndex < itemCount - 2) return GetTrimmedLine(dirOperators, selectedIndex);
    return guestDir.empty() ? platform::ResultsDir().string() : guestDir;
}

std::string SaveDialogFolder(const std::string& resultDir, const std::string& preferred) {
    for (const std::string& folder : {preferred, resultDir}) {
        std::error_code ec;
        // A blank entry is skipped before the disk is asked, and the error_code keeps a lost drive
        // from throwing; either way the next candidate is tried.
        if (!TrimText(folder).empty() && std::filesystem::is_directory(folder, ec)) return folder;
    }
    return platform::ResultsDir().string();
}

std::string OperatorTestInfoFile(const std::string& operatorName) { return "TestINFO_" + operatorName + ".ini"; }

OperatorItemLook OperatorItemLookOf(const std::string& text, bool operatorBox, bool selected) {
    const auto holds = [&text](const char* part) { return text.find(part) != std::string::npos; };
    // Found by text and not by position, so a changed caption must be changed here as well.
    const bool addItem = operatorBox && (holds("Добавить оператора") || holds("Add operator"));
    OperatorItemLook look;
    look.RedText = addItem || holds("Выход из приложения");
    look.StatusImage = selected && !addItem;
    return look;
}

std::string EnsureFolder(const std::string& folder) {
    if (folder.empty()) return {};
    std::error_code ec;
    const std::filesystem::path path(folder);
    if (std::filesystem::is_directory(path, ec)) return folder;
    // Makes the last path component alone: with "C:\A" missing, "C:\A\B" fails and the result is
    // empty.
    if (std::filesystem::create_directory(path, ec) && !ec) return folder;
    return {};
}

AddOperatorResult AddOperatorAtStartup(const std::string& name, const std::string& folder, std::string& operators,
                                       std::string& dirOperators, const std::string& applicationDir,
                                       platform::Registry& registry) {
    AddOperatorResult result;
    const std::string trimmedName = TrimText(name);
    if (!IsSafeOperatorName(trimmedName)) {
        result.outcome = AddOperatorOutcome::InvalidName;
        return result;
    }
    try {
        // The key is opened before the lists are touched, so a failure here leaves both texts as
        // they were.
        if (!registry.OpenKey(platform::RegKey("\\Preference"), true)) {
            result.outcome = AddOperatorOutcome::KeyNotOpened;
            return result;
        }
    } catch (const std::exception& error) {
        result.outcome = AddOperatorOutcome::KeyNotOpened;
        result.detail = error.what();
        return result;
    }
    const int count = CountLines(operators);
    for (int i = 0; i < count; ++i) {
        // Only the stored line is trimmed here, as the new name already is. The comparison is
        // case-sensitive: "Anna" and "anna" are two operators.
        if (TrimText(GetLine(operators, i)) == trimmedName) {
            result.outcome = AddOperatorOutcome::Duplicate;
            registry.CloseKey();
            return result;
        }
    }
    // Each append ends with its own CR-LF, so the new name and the new folder land on the same
    // line number of their lists.
    operators += trimmedName + "\r\n";
    std::string trimmedFolder = TrimText(folder);
    if (trimmedFolder.empty()) trimmedFolder = applicationDir + kDefaultOperatorFolder;
    dirOperators += trimmedFolder + "\r\n";
    result.folder = trimmedFolder;
    try {
        // Both complete lists are rewritten, not just the new line. If a write throws, the texts
        // in memory keep the new entry and the key is still closed below.
        registry.WriteString("Operators", operators);
        registry.WriteString("Dir_Operators", dirOperators);
    } catch (const std::exception& error) {
        result.outcome = AddOperatorOutcome::RegistryFailed;
        result.detail = error.what();
    }
    registry.CloseKey();
    return result;
}

AddOperatorResult AddOperatorToLists(const std::string& name, const std::string& folder,
                                     std::vector<std::string>& names, std::vector<std::string>& folders) {
    AddOperatorResult result;
    const std::string trimmedName = TrimText(name);
    if (!IsSafeOperatorName(trimmedName)) {
        result.outcome = AddOperatorOutcome::InvalidName;
        return result;
    }
    for (const auto& existing : names) {
        if (existing == trimmedName) {
            result.outcome = AddOperatorOutcome::Duplicate;
            return result;
        }
    }
    // Unlike at start-up, an empty folder gets no default and is stored empty.
    result.folder = TrimText(folder);
    names.push_back(trimmedName);
    folders.push_back(result.folder);
    return result;
}

bool ChangeOperatorInLists(int index, const std::string& name, const std::string& folder,
                           std::vector<std::string>& names, std::vector<std::string>& folders) {
    // Both sizes are checked because the vectors are separate and nothing here forces them to be
    // equally long.
    if (index < 0 || static_cast<size_t>(index) >= names.size() || static_cast<size_t>(index) >= folders.size())
        return false;
    if (!IsSafeOperatorName(TrimText(name))) return false;
    names[static_cast<size_t>(index)] = name;
    folders[static_cast<size_t>(index)] = folder;
    return true;
}

}  // namespace lumora
