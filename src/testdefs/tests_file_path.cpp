/*
 * Works out which test definitions file the program uses and fills in message templates. The
 * program folder is the default; the registry can redirect the test file to a shared folder, and a
 * missing or unreadable setting falls back to the default. The certificate's path never consults
 * the registry.
 */
#include <exception>

#include "platform/paths.h"
#include "platform/registry.h"
#include "shell/text_lines.h"
#include "testdefs/tests_file_context.h"

namespace lumora {

std::filesystem::path LocalTestsFile(const TestsFileContext& context) {
    return platform::JoinAppPath(context.ApplicationDir.string(), context.TestInfoFile);
}

std::filesystem::path CertificateFile(const TestsFileContext& context) {
    return platform::JoinAppPath(context.ApplicationDir.string(), "pubkey.cer");
}

std::filesystem::path TestsFileTarget(const TestsFileContext& context) {
    const std::filesystem::path local = LocalTestsFile(context);
    try {
        platform::Registry registry(context.RegistryStore);
        if (!registry.OpenKey(platform::RegKey(NetworkTestKey), true)) return local;
        std::string folder;
        // Each value is checked for existence before it is read. "yes" may stand anywhere in the
        // text but must be in lower case.
        const bool useNetwork = registry.ValueExists("Use_NetworkTest") &&
                                registry.ReadString("Use_NetworkTest").find("yes") != std::string::npos &&
                                registry.ValueExists("Network_Pass");
        if (useNetwork) folder = registry.ReadString("Network_Pass");
        registry.CloseKey();
        // A folder made only of blanks counts as not set; otherwise the text is passed on
        // untrimmed.
        if (useNetwork && !TrimText(folder).empty()) return platform::JoinAppPath(folder, context.TestInfoFile);
    } catch (const std::exception&) {
        // A store that cannot be read or a value of another kind: the program folder, as
        // when the key cannot be opened.
    }
    return local;
}

std::string FormatMessage(const std::string& text, const std::string& first, const std::string& second) {
    std::string out;
    out.reserve(text.size() + first.size() + second.size());
    // One pass over the template, so inserted text is not searched again: "%1: %2" with "a%2" and
    // "b" gives "a%2: b". A "%" before any other character is copied as it stands.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == '1' || text[i + 1] == '2')) {
            out += text[i + 1] == '1' ? first : second;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace lumora
