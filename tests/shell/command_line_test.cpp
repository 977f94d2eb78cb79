/*
 * Checks how the program's arguments turn into parameters, error texts and a start mode.
 * ParseCommandLine asks a supplied function whether a file exists, so the tests use a fixed set of
 * names in place of the disk. ModeForCommandLine then takes the raw arguments together with the
 * parsed parameters. IsImportStart and ArchiveFileArgument judge the arguments on their own, and
 * LongPathForm is the one function here that is tried on the real file system.
 */
#include <gtest/gtest.h>

#include <set>

#include "shell/command_line.h"

namespace lumora {
namespace {

// Files that "exist" for the parse; everything else does not.
FileExistsFunction Existing(std::set<std::string> files) {
    // The returned function owns its set, so it may outlive the argument. Names are compared
    // exactly, with case.
    return [files = std::move(files)](const std::string& path) { return files.count(path) != 0; };
}

// RUN.R96 is listed so that its refusal as a result file comes from the extension's case and not
// from a missing file.
const std::set<std::string> kFiles = {"run.r96", "RUN.R96", "run.r32", "plate.xml", "tests.ini", "groups.ini", "run.384"};

TEST(CommandLine, ImportStartNeedsExactSwitchAndExistingFile) {
    const auto exists = Existing(kFiles);
    EXPECT_TRUE(IsImportStart({"-import", "plate.xml"}, exists));
    // Blanks around the switch are ignored, while its case must match exactly.
    EXPECT_TRUE(IsImportStart({"  -import ", "plate.xml"}, exists));
    EXPECT_FALSE(IsImportStart({"-import", "missing.xml"}, exists));
    EXPECT_FALSE(IsImportStart({"-Import", "plate.xml"}, exists));
    EXPECT_FALSE(IsImportStart({"-import"}, exists));
    EXPECT_FALSE(IsImportStart({}, exists));
}

TEST(CommandLine, SwitchesSetTheirFieldsOrReportTheirErrors) {
    struct Case {
        std::vector<std::string> args;
        PARAM_STR expected;
        std::vector<std::string> errors;
    };
    // Starts from default parameters and applies one change, so each case names just the fields
    // that differ. An expected value of {} means that nothing was accepted.
    auto with = [](auto change) {
        PARAM_STR p;
        change(p);
        return p;
    };
    const std::vector<Case> cases = {
        {{"run.r96"}, with([](PARAM_STR& p) { p.ResultFileArg = true; }), {}},
        {{"RUN.R96"}, {}, {}},  // case-sensitive extension
        {{"run.r32", "/Convert", "out.xml"}, {}, {}},  // no result-file argument: /Convert ignored
        {{"run.r96", "/Convert", "out.xml"},
         with([](PARAM_STR& p) {
             p.ResultFileArg = true;
             // The output file is not in kFiles: it does not have to exist, only its name must not
             // be blank.
             p.Convert = true;
             p.ConvertFile = "out.xml";
         }),
         {}},
        {{"run.r96", "/Convert", "  "}, with([](PARAM_STR& p) { p.ResultFileArg = true; }), {kConvertFileAbsentText}},
        {{"/Convert", "out.xml", "run.r96"}, {}, {}},  // only the first argument is a result file
        {{"/Import", "plate.xml"},
         with([](PARAM_STR& p) {
             p.Import = true;
             p.ImportFile = "plate.xml";
         }),
         {}},
        {{"/Import", "missing.xml"}, {}, {kImportFileAbsentText}},
        {{"/Import"}, {}, {}},  // last argument: nothing, no box
        {{"/import", "plate.xml"}, {}, {}},
        {{"/TestInfo", "missing.ini"}, {}, {kTestInfoFileAbsentText}},
        {{"/SaveAs", "x.r96"},
         with([](PARAM_STR& p) {
             p.SaveAs = true;
             p.SaveAsFile = "x.r96";
         }),
         {}},
        {{"/SaveAs", "x.txt"}, {}, {kSaveAsFormatText}},
        {{"/SaveAs", " "}, {}, {kSaveAsFileAbsentText}},
        {{"/ImportTests", "missing.ini"}, {}, {kImportTestsFileAbsentText}},
        {{"/ExportAfterOpen", "/ExitAfterExport", "/Exit", "/NoMessages"},
         with([](PARAM_STR& p) { p.ExportAfterOpen = p.ExitAfterExport = p.Exit = p.NoMessages = true; }),
         {}},
        {{"run.r96", "/TestInfo", "tests.ini", "/Import", "plate.xml"},
         with([](PARAM_STR& p) {
             // ImportAutoApply is expected here, where a result file, test information and an
             // import come together; /Import alone leaves it false.
             p.ResultFileArg = p.TestInfo = p.Import = p.ImportAutoApply = true;
             p.TestInfoFile = "tests.ini";
             p.ImportFile = "plate.xml";
         }),
         {}},
        {{"/SaveAs", "x.txt", "/Import", "missing.xml"}, {}, {kSaveAsFormatText, kImportFileAbsentText}},
    };
    const auto exists = Existing(kFiles);
    for (const auto& c : cases) {
        const auto parse = ParseCommandLine(c.args, exists);
        // The failure text uses the first argument, so a case with no arguments must not be added
        // to this table.
        EXPECT_EQ(parse.Params, c.expected) << c.args[0];
        EXPECT_EQ(parse.Errors, c.errors) << c.args[0];
        // This follows the accepted import, not the switch: /Import with a missing file leaves it
        // false.
        EXPECT_EQ(parse.OperatorListToGuest, c.expected.Import);
    }
}

TEST(CommandLine, ModeFollowsTheAcceptedSwitches) {
    const auto exists = Existing(kFiles);
    struct Case {
        std::vector<std::string> args;
        StartMode mode;
    };
    // A refused /Import parses to the same default parameters as an empty command line, yet gives
    // Archive and not StartupForm, which is why the raw arguments are passed too. A result file
    // wins over the instrument switches.
    for (const auto& c : std::vector<Case>{
             {{}, StartMode::StartupForm},
             {{"run.r96"}, StartMode::Archive},
             {{"/Import", "plate.xml"}, StartMode::Instrument},
             {{"/Import", "missing.xml"}, StartMode::Archive},
             {{"/TestInfo", "tests.ini"}, StartMode::Instrument},
             {{"/ImportTests", "groups.ini"}, StartMode::Instrument},
             {{"run.r96", "/TestInfo", "tests.ini", "/Import", "plate.xml"}, StartMode::Archive},
             {{"/SaveAs", "x.r96", "/NoMessages"}, StartMode::Archive},
             {{"-import", "plate.xml"}, StartMode::Archive},
         }) {
        EXPECT_EQ(ModeForCommandLine(c.args, ParseCommandLine(c.args, exists).Params), c.mode) << c.args.size();
    }
}

TEST(CommandLine, ArchiveFileArgumentTakesTheMarksAnywhere) {
    EXPECT_EQ(ArchiveFileArgument({"RUN.R96"}), "RUN.R96");
    EXPECT_EQ(ArchiveFileArgument({"a.rlm"}), "a.rlm");
    // The mark may stand in the middle of the name, but only the first argument is looked at.
    // RUN.R96 is taken here although ParseCommandLine does not accept it, while the mixed case of
    // a.Rlm is refused.
    EXPECT_EQ(ArchiveFileArgument({"a.r96.bak", "x"}), "a.r96.bak");
    EXPECT_FALSE(ArchiveFileArgument({"a.txt", "b.r96"}));
    EXPECT_FALSE(ArchiveFileArgument({"a.Rlm"}));
    EXPECT_FALSE(ArchiveFileArgument({}));
}

TEST(CommandLine, LongPathFormNeedsAnExistingFile) {
    EXPECT_FALSE(LongPathForm("/no/such/file.r96"));
    // The trailing dot gives the function something to resolve: the result must equal the
    // canonical path without it.
    const auto self = std::filesystem::current_path() / ".";
    const auto form = LongPathForm(self.string());
    ASSERT_TRUE(form);
    EXPECT_EQ(*form, std::filesystem::canonical(std::filesystem::current_path()).string());
}

}  // namespace
}  // namespace lumora
