// libFuzzer target of the language file: any bytes in place of the language file, checked, and
// its message, form and hint sections looked up as the forms do (the form named by the file's
// first section, and the main window's).
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "shell/language_file.h"
#include "support/fuzz_support.h"
#include "support/test_support.h"

namespace {

using namespace lumora;

// The name of the file's first section without the "_msg" or "_HINT" of message and hint
// sections.
std::string FirstFormName(std::string_view bytes) {
    const std::size_t open = bytes.find('[');
    const std::size_t close = open == std::string_view::npos ? open : bytes.find(']', open);
    if (close == std::string_view::npos) return "MainForm";
    std::string name(bytes.substr(open + 1, close - open - 1));
    for (const char* suffix : {"_msg", "_HINT"})
        if (name.size() > std::string(suffix).size() && name.ends_with(suffix)) name.resize(name.size() - std::string(suffix).size());
    return name;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::UseFreshRoot();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static long long writes = 0;
    const std::string_view bytes = fuzz::InputText(data, size);
    const std::filesystem::path file = fuzz::RootFile("language_96_test.eng");
    test::WriteFileBytes(file, std::string(bytes));
    // A stamp of its own for every input, so that the lookups never answer from the last one.
    std::filesystem::last_write_time(file, std::filesystem::file_time_type(std::chrono::nanoseconds(++writes * 1000)));
    CheckLanguageFile(file);
    if (!LanguageFileExists(file)) return 0;
    for (const std::string& form : {FirstFormName(bytes), std::string("MainForm")}) {
        for (const FormTextEntry& entry : ReadFormTexts(form, file)) GetMessageText(form, entry.component, file);
        for (const FormHintEntry& entry : ReadFormHints(form, file)) GetMessageText(std::nullopt, entry.component, file);
    }
    return 0;
}
