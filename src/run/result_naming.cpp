/*
 * Builds result file names and finds or reserves a free one in the target folder. ResultFileName
 * and AutoRunResultPath only compose text. FreeResultPath merely looks for an unused name, while
 * the claiming functions create the file at the same moment. Those that search all run through
 * MakeFreeResultPath, which numbers the candidates and leaves the creation to a callback.
 */
#include "run/result_naming.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "shell/date_time_text.h"
#include "shell/text_lines.h"

namespace lumora {

std::string ResultFileName(const ResultNameInput& in) {
    if (!in.TemplateOn) {
        return SafeFileNamePart(in.ProtocolName_str + "_" + in.NumProtocol + FormatDateTimeText("_d_mm_h_nn", in.Now));
    }
    std::string name = TrimText(in.TemplateCaption);
    if (in.TemplateNumber) name += in.NumProtocol;
    const std::string format = TrimText(in.TemplateFormatted);
    if (!format.empty()) {
        // The separator appears only between two non-empty parts. Caption "My run", number "12"
        // and a blank format give "My run12", which the blank replacement below turns into
        // "My_run12".
        if (!name.empty()) name += "_";
        name += FormatDateTimeText(format, in.Now);
    }
    // Done last so that blanks from the formatted time are replaced too, as with the default
    // format "d mmmm h nn".
    for (char& c : name)
        if (c == ' ') c = '_';
    return SafeFileNamePart(name);
}

std::filesystem::path AutoRunResultPath(const std::filesystem::path& folder, const std::string& templateName,
                                        const std::string& plateBarcode, const std::tm& now, std::string_view extension) {
    const std::string tail = plateBarcode.empty() ? FormatDateTimeText("_d_mm_h_nn", now) : plateBarcode;
    // The extension is added after the character rule, so the rule covers only the template name
    // and its tail.
    return folder / (SafeFileNamePart(templateName + tail) + std::string(extension));
}

// Creates nothing, so another program may still take the returned name before it is used.
std::filesystem::path FreeResultPath(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::path free = path;
    const std::string stem = path.stem().string(), extension = path.extension().string();
    // With the error code overload a failed query counts as "does not exist", so the loop ends
    // instead of throwing.
    for (int n = 2; std::filesystem::exists(free, ec); ++n)
        free = path.parent_path() / (stem + "_" + std::to_string(n) + extension);
    return free;
}

namespace {

// 0 when `path` was made empty by this call, else the reason (errno).
int Claim(const std::filesystem::path& path) {
    // O_CREAT with O_EXCL makes the existence test and the creation one atomic step, so two
    // callers cannot both get the same name.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
}

}  // namespace

// `why` is written only on failure, so a caller's earlier text survives a success.
bool ClaimResultPath(const std::filesystem::path& path, std::string* why) {
    const int error = Claim(path);
    if (error != 0 && why) *why = path.string() + ": " + std::strerror(error);
    return error == 0;
}

std::filesystem::path ClaimFreeResultPath(const std::filesystem::path& path, std::string* why) {
    return MakeFreeResultPath(path, Claim, why);
}

std::filesystem::path MakeFreeResultPath(const std::filesystem::path& path,
                                         const std::function<int(const std::filesystem::path&)>& make,
                                         std::string* why) {
    const std::string stem = path.stem().string(), extension = path.extension().string();
    std::filesystem::path free = path;
    // The search has no upper limit, so `make` must return EEXIST only for a name in use; a maker
    // that kept returning it would never let the loop end.
    for (int n = 2;; ++n) {
        const int error = make(free);
        if (error == 0) return free;
        // Anything but a name in use (a link, even a broken one, is in use) ends the look: the
        // folder takes no file.
        if (error != EEXIST) {
            if (why) *why = free.string() + ": " + std::strerror(error);
            return {};
        }
        // Numbers are added to the original stem, so "run.x" is followed by "run_2.x" and then
        // "run_3.x", not "run_2_3.x".
        free = path.parent_path() / (stem + "_" + std::to_string(n) + extension);
    }
}

namespace {

std::filesystem::path FallbackName(const std::filesystem::path& appDir, std::string_view extension) {
    return appDir / ("PCR_result" + std::string(extension));
}

}  // namespace

// The returned path is never empty, but the file exists already only if the claim succeeded.
std::filesystem::path FallbackResultPath(const std::filesystem::path& appDir, std::string_view extension) {
    const std::filesystem::path path = FallbackName(appDir, extension);
    const std::filesystem::path claimed = ClaimFreeResultPath(path);
    // A folder that takes no file: the free name, whose write then fails and says so.
    return claimed.empty() ? FreeResultPath(path) : claimed;
}

// Unlike FallbackResultPath, a failure gives an empty path here, so the caller must test for it.
std::filesystem::path MakeFallbackResultFile(const std::filesystem::path& appDir, std::string_view extension,
                                             const std::function<int(const std::filesystem::path&)>& make,
                                             std::string* why) {
    return MakeFreeResultPath(FallbackName(appDir, extension), make, why);
}

}  // namespace lumora
