// The operators and their result folders: the items of the operator boxes, the folder of the
// chosen operator, the checks and the registry write of the add-operator dialog, and the
// operator's own test definitions file.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lumora {

namespace platform {
class Registry;
}

// Duplicate warning of the add-operator dialog (Russian interface; otherwise the language file's).
inline constexpr const char* kOperatorExistsCaption = "Внимание!";
inline constexpr const char* kOperatorExistsText = "Внимание! Оператор с таким именем уже существует!";
// Refusal of a name that would not make a sound file name.
inline constexpr const char* kOperatorNameInvalidText =
    "Имя оператора не может содержать символы \"\\\", \"/\", \"..\" и управляющие символы!";
// Plain box when the operator lists cannot be written.
inline constexpr const char* kOperatorRegistryWriteErrorText = "Error when write in Registry...";
// Folder of the results of an operator without one: below the program folder (not created here).
inline constexpr const char* kDefaultOperatorFolder = "\\Users";

// The operator names become parts of file names ("TestINFO_" + name + ".ini"), so a name may
// hold no path separator, no ".." and no control character.
bool IsSafeOperatorName(const std::string& name);

// Names of the operators, one per line of the CR-LF list.
std::vector<std::string> OperatorNames(const std::string& operators);

// Items of the start-up form's operator box: the operators, then guest, then add operator.
std::vector<std::string> OperatorBoxItems(const std::string& operators, const std::string& guestItem,
                                          const std::string& addItem);

// The result folder of the operator box's selected item: the trimmed line of Dir_Operators
// for a real operator (index below item count - 2), else the guest's folder (`guestDir`, or
// platform::ResultsDir when empty, made only then).
std::string OperatorResultDir(int selectedIndex, int itemCount, const std::string& dirOperators,
                              const std::string& guestDir = {});

// The folder a save dialog starts in: `preferred` (a form's own folder, such as the export
// folder) when it is set and exists, else `resultDir` when it exists, else the guest's folder
// (platform::ResultsDir, made when missing). A start from the command line, with no operator
// chosen, or an operator folder that is gone never leaves a dialog in the folder the program
// was started from; nothing is written until the user chooses a file.
std::string SaveDialogFolder(const std::string& resultDir, const std::string& preferred = {});

// The operator's own test definitions file name.
std::string OperatorTestInfoFile(const std::string& operatorName);

// How Box_NameOperatorDrawItem draws an item of the operator box or of the mode box.
struct OperatorItemLook {
    bool RedText = false;      // the operator box's add-operator item, and items about leaving the program
    bool StatusImage = false;  // at the top-left of a selected item other than the add-operator item
};
// The add-operator item is known by its text ("Добавить оператора" or "Add operator"), and only
// in the operator box; "Выход из приложения" turns an item red in either box.
OperatorItemLook OperatorItemLookOf(const std::string& text, bool operatorBox, bool selected);

// The folder itself when it exists or could be made (one level only), else empty.
std::string EnsureFolder(const std::string& folder);

enum class AddOperatorOutcome {
    Added,           // appended to the lists (and, at start-up, written to the registry)
    Duplicate,       // the name is taken: warning, the dialog stays open, nothing changed
    InvalidName,     // refused name: warning, the dialog stays open, nothing changed
    KeyNotOpened,    // start-up: the registry key could not be opened, nothing stored
    RegistryFailed,  // start-up: appended in memory, the registry write failed
};

struct AddOperatorResult {
    AddOperatorOutcome outcome = AddOperatorOutcome::Added;
    std::string folder;  // the folder stored for the operator
    std::string detail;  // what the registry said
    // The dialog closes with OK for every outcome but Duplicate and InvalidName.
    bool ClosesDialog() const {
        return outcome != AddOperatorOutcome::Duplicate && outcome != AddOperatorOutcome::InvalidName;
    }
};

// Start-up mode of the add-operator dialog: checks the name against the stored list (each
// line trimmed, exact comparison), appends name and folder (the program folder's "\Users"
// when the folder is empty) to Operators and Dir_Operators and writes both to the registry
// key "\Preference". folder has already been through EnsureFolder.
AddOperatorResult AddOperatorAtStartup(const std::string& name, const std::string& folder, std::string& operators,
                                       std::string& dirOperators, const std::string& applicationDir,
                                       platform::Registry& registry);

// Add mode (the Options dialog's working lists): refused when a working name equals the
// trimmed name exactly; else both trimmed texts are appended.
AddOperatorResult AddOperatorToLists(const std::string& name, const std::string& folder,
                                     std::vector<std::string>& names, std::vector<std::string>& folders);

// Change mode: entry index takes the name as typed and the folder; no duplicate check.
// False when the index is outside the lists or the name is refused.
bool ChangeOperatorInLists(int index, const std::string& name, const std::string& folder,
                           std::vector<std::string>& names, std::vector<std::string>& folders);

}  // namespace lumora
