/*
 * Turns the program's argument list into an options record, a list of error texts and a start
 * mode. ParseCommandLine walks the arguments once from left to right and shows nothing itself:
 * refused values go into Errors for the caller to display. ModeForCommandLine needs the record
 * that walk filled, while ArchiveFileArgument looks at the first argument again by its own, looser
 * rule. The disk test comes in as a function, so parsing can run against made-up files, except
 * that NotRegularFileText looks at the real disk.
 */
#include "shell/command_line.h"

#include <array>
#include <system_error>

#include "shell/text_lines.h"

namespace lumora {

bool FileExistsOnDisk(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(std::filesystem::path(path), ec);
}

std::optional<std::string> NotRegularFileText(const std::string& path) {
    if (path.empty()) return std::nullopt;
    std::error_code ec;
    const auto status = std::filesystem::status(std::filesystem::path(path), ec);
    // status() follows links, so a link to a regular file counts as regular. A missing path or a
    // failed query also gives nothing, which leaves the caller to show its own "absent" text.
    if (ec || !std::filesystem::exists(status) || std::filesystem::is_regular_file(status)) return std::nullopt;
    return path + ": not a regular file";
}

bool IsImportStart(const std::vector<std::string>& args, const FileExistsFunction& exists) {
    // The size test must come first, because args[1] is read only when it holds.
    return args.size() >= 2 && TrimText(args[0]) == "-import" && exists(args[1]);
}

bool HasResultFileExtension(const std::string& path) {
    // The extension as the file name gives it: from the last dot of the last component.
    const std::string name = std::filesystem::path(path).filename().string();
    // Searching the name by hand differs from path::extension() for a file called just ".r96":
    // here that is an extension, there it would be empty. "run.r96.bak" gives ".bak" and is
    // refused.
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    const std::string extension = name.substr(dot);
    return extension == ".r96" || extension == ".384" || extension == ".r48" || extension == ".192";
}

CommandLineParse ParseCommandLine(const std::vector<std::string>& args, const FileExistsFunction& exists) {
    CommandLineParse parse;
    PARAM_STR& p = parse.Params;
    const size_t count = args.size();
    for (size_t i = 0; i < count; ++i) {
        const std::string& arg = args[i];
        const bool hasNext = i + 1 < count;
        // An existing file in first place is never read as a switch, whatever its name.
        // ResultFileArg is set only when the extension fits too; other files are passed over
        // without an error.
        if (i == 0 && exists(arg)) {
            if (HasResultFileExtension(arg)) p.ResultFileArg = true;
            continue;
        }
        // An option naming an existing file: flag and file set, or the option's error box.
        auto takeExistingFile = [&](bool& flag, std::string& field, const char* absentText) {
            if (!hasNext) return;
            // The next argument is used up even when it is refused, so in "/Import /TestInfo
            // a.ini" the text "/TestInfo" is taken as the import file and "a.ini" is then read as
            // a switch of its own.
            const std::string& file = args[++i];
            if (exists(file)) {
                flag = true;
                field = file;
            } else if (const auto kind = NotRegularFileText(file)) {
                parse.Errors.push_back(*kind);  // there, but nothing a file can be read from
            } else {
                parse.Errors.emplace_back(absentText);
            }
        };
        if (arg == "/Import") {
            takeExistingFile(p.Import, p.ImportFile, kImportFileAbsentText);
            // Copies the flag and not the outcome of this one switch: a later "/Import" with a bad
            // file adds an error but leaves an earlier accepted one in force.
            parse.OperatorListToGuest = p.Import;
        } else if (arg == "/TestInfo") {
            takeExistingFile(p.TestInfo, p.TestInfoFile, kTestInfoFileAbsentText);
        } else if (arg == "/SaveAs") {
            if (!hasNext) continue;
            const std::string& file = args[++i];
            // The target need not exist, as it is to be written; only a blank name or a foreign
            // extension is refused.
            if (TrimText(file).empty()) {
                parse.Errors.emplace_back(kSaveAsFileAbsentText);
            } else if (HasResultFileExtension(file)) {
                p.SaveAs = true;
                p.SaveAsFile = file;
            } else {
                parse.Errors.emplace_back(kSaveAsFormatText);
            }
        } else if (arg == "/ExportAfterOpen") {
            p.ExportAfterOpen = true;
        } else if (arg == "/ExitAfterExport") {
            p.ExitAfterExport = true;
        } else if (arg == "/ImportTests") {
            takeExistingFile(p.ImportTests, p.ImportTestsFile, kImportTestsFileAbsentText);
        } else if (arg == "/Exit") {
            p.Exit = true;
        } else if (arg == "/NoMessages") {
            p.NoMessages = true;
        } else if (arg == "/Convert") {
            // Depends on ResultFileArg, which only the first argument can set. Without it the
            // following argument is not used up and the loop reads it as a possible switch.
            if (!p.ResultFileArg || !hasNext) continue;
            const std::string& file = args[++i];
            if (TrimText(file).empty()) {
                parse.Errors.emplace_back(kConvertFileAbsentText);
            } else {
                p.Convert = true;
                p.ConvertFile = file;
            }
        }
    }
    // Worked out after the loop because "/Import" and "/TestInfo" may come in either order.
    p.ImportAutoApply = p.ResultFileArg && p.TestInfo && p.Import;
    return parse;
}

StartMode ModeForCommandLine(const std::vector<std::string>& args, const PARAM_STR& params) {
    if (args.empty()) return StartMode::StartupForm;
    // A result file in first place wins over the import switches: "a.r96 /Import b.txt" still
    // starts in archive mode.
    if ((!params.Import && !params.TestInfo && !params.ImportTests) || params.ResultFileArg) return StartMode::Archive;
    return StartMode::Instrument;
}

std::optional<std::string> ArchiveFileArgument(const std::vector<std::string>& args) {
    if (args.empty()) return std::nullopt;
    static constexpr std::array<std::string_view, 10> kMarks = {".r96", ".R96", ".384", ".rlm", ".r32",
                                                                 ".RLM", ".R32", ".r48", ".R48", ".192"};
    for (std::string_view mark : kMarks) {
        // The mark may stand anywhere in the path, so "/data/x.r96.bak" matches although
        // HasResultFileExtension refuses it. The whole argument is returned, so the order of the
        // marks does not matter.
        if (args[0].find(mark) != std::string::npos) return args[0];
    }
    return std::nullopt;
}

std::optional<std::string> LongPathForm(const std::string& path) {
    std::error_code ec;
    const auto resolved = std::filesystem::canonical(std::filesystem::path(path), ec);
    if (ec || !std::filesystem::exists(resolved, ec)) return std::nullopt;
    std::string text = resolved.string();
    // size() counts bytes, so a letter that takes two bytes in UTF-8 uses up two of the 800.
    if (text.size() > 800) return std::nullopt;
    return text;
}

}  // namespace lumora
