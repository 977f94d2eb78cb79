/*
 * Checks the LIS export from its registry settings through the choice of the target file to the
 * whole command. RunLisExport works through LisExportHooks, which a Recorder fills with lambdas
 * that log their calls, so the order of steps can be compared as one string while the files land
 * in a temporary folder. The path runs from preparing the tests to choosing the target, checking
 * whose file is already there, making pictures, writing the package or the library's file and
 * reporting. Early ends leave this path at different points, and the tests that compare the whole
 * string expect Finally last.
 */
#include "export/lis_batch.h"

#include <gtest/gtest.h>

#include "export/lis_package.h"
#include "platform/registry.h"
#include "support/export_fixture.h"
#include "shell/other_preferences_model.h"
#include "support/family_runs.h"
#include "support/test_support.h"
#include "testdefs/test_kinds.h"

namespace lumora {
namespace {

// Adds values to the key without clearing it, so what an earlier call wrote still counts in later
// reads. A failed ASSERT_TRUE leaves this helper only, and the calling test goes on.
void WriteLis(const std::vector<std::pair<const char*, std::string>>& texts, const std::vector<std::pair<const char*, int>>& ints) {
    platform::Registry registry;
    ASSERT_TRUE(registry.OpenKey(platform::RegKey(std::string(kOthersKey) + "LIS"), true));
    for (const auto& [name, value] : texts) registry.WriteString(name, value);
    for (const auto& [name, value] : ints) registry.WriteInteger(name, value);
}

TEST(LisBatch, SettingsOfTheRegistry) {
    platform::Registry registry;
    // The key is removed first so that values left from elsewhere cannot stand in for the defaults
    // checked below.
    registry.DeleteKey(platform::RegKey(std::string(kOthersKey) + "LIS"));
    LisExportChoice c = ReadLisExportSettings(registry);
    EXPECT_FALSE(c.Pictures);
    EXPECT_EQ(c.Format, 0);
    // Without pictures the options keep their defaults, whatever the key holds.
    WriteLis({{"PDF_compress", "no"}, {"Add_PDF_Image", "no"}}, {{"JPEG_quality", 90}});
    c = ReadLisExportSettings(registry);
    EXPECT_TRUE(c.Settings.PdfCompress);
    EXPECT_EQ(c.Settings.JpegQuality, 50);
    // "yes please" switches the pictures on because "yes" is searched for inside the text. From
    // here on the PDF_compress "no" and the JPEG_quality 90 of the call before take effect, as
    // they are still in the key.
    WriteLis({{"Add_PDF_Image", "yes please"}, {"Legend_Report", "NO"}, {"PDF_embeddedfonts", "yes"}}, {{"Report_Format", 1}});
    c = ReadLisExportSettings(registry);
    EXPECT_TRUE(c.Pictures);
    EXPECT_EQ(c.Format, 1);
    EXPECT_FALSE(c.Settings.PdfCompress);
    EXPECT_TRUE(c.Settings.PdfEmbeddedFonts);
    EXPECT_FALSE(c.Settings.Legend) << "\"yes\" is looked for as it is written";
    EXPECT_EQ(c.Settings.JpegQuality, 70) << "JPEG pictures at most 70";
    // Only the format changes. The stored 90 was lowered to 70 on reading for format 1, not in the
    // registry, so it comes back unchanged for format 0.
    WriteLis({}, {{"Report_Format", 0}});
    EXPECT_EQ(ReadLisExportSettings(registry).Settings.JpegQuality, 90) << "PDF keeps the quality";

    const std::string folder = "/tmp/x/LM_TEMP";
    const LumoraExportParams p = ExportParamsOf(c, folder);
    EXPECT_EQ(p.folder.kind, LUMORA_VALUE_TEXT);
    EXPECT_STREQ(p.folder.text, "/tmp/x/LM_TEMP");
    // Format 1 with pictures gives kind 2, while a choice without pictures gives 0.
    EXPECT_EQ(p.picture_kind, 2);
    EXPECT_EQ(p.jpeg_quality, 70);
    EXPECT_EQ(p.pdf_embedded_fonts, 1);
    // An empty folder goes to the library as an integer value and not as an empty text.
    EXPECT_EQ(ExportParamsOf(LisExportChoice{}, "").folder.kind, LUMORA_VALUE_INT);
    EXPECT_EQ(ExportParamsOf(LisExportChoice{}, "").picture_kind, 0);
}

TEST(LisBatch, TheTargetFile) {
    test::TempDir dir;
    const std::string folder = dir.Path().string();
    // The first flag makes the protocol number the file name. With it off and the second one on,
    // the user types a name for the same folder. A folder that does not exist leads to the file
    // dialog even with both flags on, and the dialog then starts in the results folder.
    LisTargetChoice c = ChooseLisTarget(folder, true, true, "12", "/results");
    EXPECT_EQ(c.Kind, LisTargetChoice::Kind::Direct);
    EXPECT_EQ(c.Path, dir / "12.xml");
    EXPECT_EQ(ChooseLisTarget(folder, false, true, "12", "/results").Kind, LisTargetChoice::Kind::AskName);
    c = ChooseLisTarget(folder + "/absent", true, true, "12", "/results");
    EXPECT_EQ(c.Kind, LisTargetChoice::Kind::Dialog);
    EXPECT_EQ(c.Folder, "/results");
    // The protocol number of a plate or result file may not lead out of the folder either.
    for (const char* number : {"../x", "/abs/x", "a\\b", ".."})
        EXPECT_EQ(ChooseLisTarget(folder, true, false, number, "/results").Kind, LisTargetChoice::Kind::Refused) << number;
    // Nor may it give no file name a LIS takes: a blank name, or a hidden ".xml" file.
    for (const char* number : {"", "   ", ".", ". ", ".5"})
        EXPECT_EQ(ChooseLisTarget(folder, true, false, number, "/results").Kind, LisTargetChoice::Kind::Improper) << '"' << number << '"';
    // The number names its package whole: numbers that differ after their last "." are two
    // runs and two packages, never one name whose "extension" is replaced.
    const std::pair<const char*, const char*> named[] = {{"12.5", "12.5.xml"},
                                                         {"12.6", "12.6.xml"},
                                                         {"2024.05.17-1", "2024.05.17-1.xml"},
                                                         {"2024.05.17-2", "2024.05.17-2.xml"},
                                                         {"a.", "a..xml"},
                                                         {" .1", " .1.xml"},
                                                         {"12.xml", "12.xml.xml"}};
    for (const auto& [number, file] : named) {
        c = ChooseLisTarget(folder, true, false, number, "/results");
        EXPECT_EQ(c.Kind, LisTargetChoice::Kind::Direct) << number;
        // The ending is added to the whole number: 12.5 gives 12.5.xml, where replacing the part
        // after the point would give 12.xml for both 12.5 and 12.6.
        EXPECT_EQ(c.Path, dir / file) << number;
    }
    // A typed name is treated differently from a protocol number: its own ending is replaced, so
    // "run 7.txt" gives "run 7.xml" and not "run 7.txt.xml".
    EXPECT_EQ(TypedLisTarget(dir.Path(), "run 7.txt"), dir / "run 7.xml");
    // Each of these gives an empty optional, so unlike ChooseLisTarget this function does not tell
    // a way out of the folder from an improper name.
    for (const char* refused : {"   ", "../outside", "sub/name", "a\\b", "..", ".", ".hidden"})
        EXPECT_FALSE(TypedLisTarget(dir.Path(), refused)) << refused;
}

// The package the program writes for a run of that file and protocol number.
std::string PackageOf(const std::string& resultFile, const std::string& protocolNumber) {
    const test::ExportFixture fixture;
    ExportRun run = fixture.View();
    // The result file and the protocol number together tell whose a package is, so these two are
    // set and the rest comes from the fixture.
    run.ResultFileName = resultFile;
    run.ProtocolNumberCaption = protocolNumber;
    const LisPackageSettings settings;
    return LisPackageText(BuildLisPackageDocument(run, settings), settings);
}

TEST(LisBatch, WhoseTheFileAtTheTargetIs) {
    test::TempDir dir;
    const std::filesystem::path target = dir / "12.xml";
    const std::string run = (dir / "run 1.r96").string();
    test::WriteFileBytes(run, "run");
    // Checked before anything is written to the target: a missing file has no owner, which differs
    // from a file whose owner is unknown.
    EXPECT_EQ(LisPackageOwnerOf(target, run, "12").Kind, LisTargetOwner::Kind::None);
    struct Case {
        const char* what;
        std::string bytes;
        // The word enum is needed because LisTargetOwner also has a data member called Kind, which
        // hides the type of the same name.
        enum LisTargetOwner::Kind kind;
        std::string ownerFile;
    };
    // Both parts must match for ThisRun: the same file with number 12.5 instead of 12 is already
    // another run. ResultFile gives the path as it stands in the package, so the path with "." in
    // it comes back unsimplified. Whatever cannot be read as a package with its run ends as
    // Unknown with no path, including the empty file.
    const Case cases[] = {
        {"this run's package", PackageOf(run, "12"), LisTargetOwner::Kind::ThisRun, run},
        // The same file reached by another path is the same run.
        {"this run's by another path", PackageOf((dir / "." / "run 1.r96").string(), "12"), LisTargetOwner::Kind::ThisRun,
         (dir / "." / "run 1.r96").string()},
        {"another file's", PackageOf("/data/other.r96", "12"), LisTargetOwner::Kind::OtherRun, "/data/other.r96"},
        {"this file with another number", PackageOf(run, "12.5"), LisTargetOwner::Kind::OtherRun, run},
        {"not XML", "results of the LIS", LisTargetOwner::Kind::Unknown, ""},
        {"another document", "<?xml version=\"1.0\"?><Results device=\"A5\"/>", LisTargetOwner::Kind::Unknown, ""},
        {"a package without its run", "<package><data><plate id=\"12\"/></data></package>", LisTargetOwner::Kind::Unknown, ""},
        {"empty", "", LisTargetOwner::Kind::Unknown, ""},
    };
    for (const Case& c : cases) {
        test::WriteFileBytes(target, c.bytes);
        const LisTargetOwner owner = LisPackageOwnerOf(target, run, "12");
        EXPECT_EQ(owner.Kind, c.kind) << c.what;
        EXPECT_EQ(owner.ResultFile, c.ownerFile) << c.what;
    }
    // Two runs without a file are not one run.
    test::WriteFileBytes(target, PackageOf("", "12"));
    // Number and path text are equal here, but an empty path identifies no run, so the package
    // must not pass as this one's.
    EXPECT_EQ(LisPackageOwnerOf(target, "", "12").Kind, LisTargetOwner::Kind::OtherRun);
    // A path in the package with letters code page 1251 holds comes back as it was written.
    const std::string cyrillic = (dir / "Запуск 7.r96").string();
    test::WriteFileBytes(target, PackageOf(cyrillic, "7"));
    EXPECT_EQ(LisPackageOwnerOf(target, cyrillic, "7").Kind, LisTargetOwner::Kind::ThisRun);
}

TEST(LisBatch, OncoGeneticsWhenEveryListedTestIsOne) {
    TestTable tests;
    // All three tests start out as no onco test; the next lines mark 0 and 2, and test 1 stays the
    // exception.
    for (int t = 0; t < 3; ++t) tests[t] = test::FamilyTest("T", TestKind::SnpMelting, 1);
    tests[0].Type_MC_Analysis = 2;
    tests[2].Type_MC_Analysis = 2;
    // " 2 " counts despite its blanks. "All tests" is no number and 7 lies beyond the 3 tests, so
    // both are skipped and do not spoil the answer.
    EXPECT_TRUE(OncoGeneticsModeOf({"0", " 2 ", "All tests", "7"}, tests, 3));
    EXPECT_FALSE(OncoGeneticsModeOf({"0", "1"}, tests, 3));
    // With no usable number in the list the answer is false, although no listed test speaks
    // against it.
    EXPECT_FALSE(OncoGeneticsModeOf({"All tests"}, tests, 3));
}

// The command over recording hooks.
struct Recorder {
    std::vector<std::string> calls;
    LisExportChoice choice;
    bool bound = true;
    // The two levels keep three outcomes apart: an empty outer optional means the library did not
    // load, an empty inner one that its entry point is missing, and a string is what the call
    // returned. An empty string means that the library reported no error.
    std::optional<std::optional<std::string>> exportReport = std::optional<std::string>(std::string());
    bool clearOk = true;
    bool writeTarget = true;
    std::optional<std::filesystem::path> dialogFile;
    std::vector<std::string> missingReports;
    // The lambdas hold a pointer to this Recorder, so it must outlive the hooks and stay in its
    // place. They read the fields when they are called, so a test may change a field after it has
    // taken the hooks. ReadSettings and ExportResultsBound log nothing and therefore do not show
    // up in the expected strings.
    LisExportHooks Hooks() {
        LisExportHooks h;
        h.SelectAllTests = [this] { calls.push_back("select"); };
        h.ShowControlChannels = [this] { calls.push_back("controls"); };
        h.Finally = [this] { calls.push_back("finally"); };
        h.MakeHpvLoadTexts = [this] { calls.push_back("hpv"); };
        h.ReadSettings = [this] { return choice; };
        h.AskName = [this] {
            calls.push_back("ask");
            return std::optional<std::string>("typed");
        };
        h.AskFile = [this](const std::filesystem::path&) {
            calls.push_back("dialog");
            return dialogFile;
        };
        h.ExportResultsBound = [this] { return bound; };
        // Writes a file as the library would, because the command judges success by the file at
        // the target as well as by the returned text.
        h.ExportResults = [this](const std::filesystem::path& target, const LumoraExportParams&) {
            calls.push_back("results");
            test::WriteFileBytes(target, "cp all");
            return std::string();
        };
        // Logs the call and deletes nothing, so pictures that a test puts into the folder
        // beforehand are still there when the command looks for them.
        h.ClearPictureFolder = [this](const std::filesystem::path&) {
            calls.push_back("clear");
            return clearOk;
        };
        // The entry reads step/report type, for example "form 3/5", with " onco" added in that
        // mode. The returned list names the samples whose report was not made.
        h.RunReportForm = [this](const LisPictureAction& a, bool onco, const LisExportChoice&) {
            calls.push_back("form " + std::to_string(static_cast<int>(a.Step)) + "/" + std::to_string(a.ReportType) +
                            (onco ? " onco" : ""));
            return missingReports;
        };
        h.BuildProtocol = [this] {
            calls.push_back("protocol");
            return protocol;
        };
        h.ExportReport = [this](const std::filesystem::path&, const LumoraExportParams&) {
            calls.push_back("report");
            return exportReport;
        };
        h.ConfirmReplace = [this](const std::string&, const std::string&) {
            calls.push_back("replace?");
            return replace;
        };
        // The second value of the outcome tells whether the target was written. With writeTarget
        // off the package counts as built but not written.
        h.BuildPackage = [this](const std::filesystem::path&, const std::filesystem::path& target) {
            calls.push_back("package");
            if (writeTarget) test::WriteFileBytes(target, packageBytes);
            return LisPackageOutcome{true, writeTarget};
        };
        h.Information = [this](const std::string& text) { calls.push_back("info: " + text); };
        // The caption is dropped from the log; a test that needs it puts its own Error hook in
        // place.
        h.Error = [this](const std::string&, const std::string& text) { calls.push_back("error: " + text); };
        return h;
    }
    std::optional<std::filesystem::path> protocol;
    std::string packageBytes = "<package/>";
    bool replace = true;
};

// Gives each test a fresh folder, an input whose target is 12.xml in that folder and a Recorder
// whose steps succeed. A test then changes the one or two things it is about.
class LisExportRun : public ::testing::Test {
protected:
    void SetUp() override {
        input.ExportDir = dir.Path().string();
        // With the name forbidden the protocol number decides the file, so tests reach neither the
        // dialog nor the name question unless they clear this flag.
        input.ForbidName = true;
        input.ProtocolNumber = "12";
        input.ResultFile = (dir / "run.r96").string();
        // The package this run's export writes: an export of it again replaces it.
        r.packageBytes = PackageOf(input.ResultFile, input.ProtocolNumber);
        input.WorkFile = dir / "work.xml";
        input.PictureFolder = dir / "LM_TEMP";
        input.XMLFileSaveToDisk = "Saved:";
        input.ErrorWriteFile = "Not written:";
        input.RepeatProcedure = "Again.";
        test::WriteFileBytes(dir / "protocol.xml", "<protocol/>");
        r.protocol = dir / "protocol.xml";
    }
    // Each entry ends with "; ", so searching for "clear; form 3/5; package" also proves that
    // nothing was called in between.
    std::string Calls() const {
        std::string text;
        for (const std::string& c : r.calls) text += c + "; ";
        return text;
    }
    test::TempDir dir;
    LisExportInput input;
    Recorder r;
};

TEST_F(LisExportRun, WithoutPicturesOnlyThePackageIsWritten) {
    input.TestKind = TestKind::Biocenose;
    EXPECT_EQ(RunLisExport(input, r.Hooks()), LisExportResult::Written);
    EXPECT_EQ(Calls(), "select; controls; hpv; package; info: Saved: " + (dir / "12.xml").string() + "; finally; ");
    // No box with /NoMessages when all went well.
    r.calls.clear();
    input.NoMessages = true;
    // The target now holds the package of the first run. It is recognised as this run's own and
    // replaced, so no question appears in the calls.
    RunLisExport(input, r.Hooks());
    EXPECT_EQ(Calls(), "select; controls; hpv; package; finally; ");
}

TEST_F(LisExportRun, PicturesByTheRunsKind) {
    // The kind of test decides who makes the pictures: the report form for RhD, nobody for the
    // qualitative kind, and the library for HLA, which needs the protocol built first.
    r.choice.Pictures = true;
    input.TestKind = TestKind::Rhd;
    RunLisExport(input, r.Hooks());
    EXPECT_NE(Calls().find("clear; form 3/5; package"), std::string::npos) << Calls();
    r.calls.clear();
    input.TestKind = TestKind::Qualitative;
    RunLisExport(input, r.Hooks());
    EXPECT_EQ(Calls().find("clear"), std::string::npos) << "a kind without pictures leaves the folder alone";
    r.calls.clear();
    input.TestKind = TestKind::Hla;
    RunLisExport(input, r.Hooks());
    EXPECT_NE(Calls().find("clear; protocol; report; package"), std::string::npos) << Calls();
}

TEST_F(LisExportRun, AReportPictureThatWasNotMadeFailsTheExportWithoutAPackage) {
    r.choice.Pictures = true;
    r.missingReports = {"S1: no room on the disk", "S2: ended early"};
    input.TestKind = TestKind::Biocenose;
    input.Attention = "Attention";
    input.ReportsMissing = "Missing:";
    input.NoMessages = true;
    // This run's package of an export before.
    const std::string older = r.packageBytes + "<!-- older -->";
    test::WriteFileBytes(dir / "12.xml", older);
    LisExportHooks hooks = r.Hooks();
    std::string caption;
    // Replaces the recording hook to keep the caption as well, and logs the text in the same form
    // so that Calls() still works.
    hooks.Error = [&](const std::string& c, const std::string& text) {
        caption = c;
        r.calls.push_back("error: " + text);
    };
    // NoMessages is set, yet the error is expected: the switch silences the success message and
    // not a failure.
    EXPECT_EQ(RunLisExport(input, hooks), LisExportResult::Failed);
    // No package lacking a report reaches the LIS: the older one stays, and the box names the
    // samples and the file.
    EXPECT_EQ(Calls(), "select; controls; hpv; clear; form 4/0; error: Missing:\r\nS1: no room on the disk\r\nS2: ended early\r\n"
                       "Not written:  " + (dir / "12.xml").string() + "\r\nAgain.; finally; ");
    EXPECT_EQ(caption, "Attention");
    EXPECT_EQ(test::ReadFileBytes(dir / "12.xml"), older);
}

TEST_F(LisExportRun, EarlyEndsShowTheirMessageAndWriteNoPackage) {
    struct Case {
        const char* what;
        void (*set)(Recorder&);
        const char* message;
    };
    // The cases follow the order of the steps for HLA: clear the folder, build the protocol, load
    // the library, find its entry point. Each setter breaks one step and leaves those before it
    // working.
    const Case cases[] = {
        {"folder", [](Recorder& r) { r.clearOk = false; }, kRemoveFolderError},
        {"protocol", [](Recorder& r) { r.protocol.reset(); }, kProtocolError},
        {"library", [](Recorder& r) { r.exportReport.reset(); }, kLibraryLoadError},
        {"entry point", [](Recorder& r) { r.exportReport = std::optional<std::string>(); }, kExportReportMissing},
    };
    for (const Case& c : cases) {
        Recorder rec;
        rec.choice.Pictures = true;
        // A new Recorder has no protocol file of its own; without this copy each case would
        // already stop at the protocol step.
        rec.protocol = r.protocol;
        c.set(rec);
        input.TestKind = TestKind::Hla;
        // These ends return Stopped with a fixed message, unlike the missing pictures below, which
        // return Failed and name the samples and the file.
        EXPECT_EQ(RunLisExport(input, rec.Hooks()), LisExportResult::Stopped) << c.what;
        // Calls() reads the fixture's own Recorder, so the log is copied there.
        r.calls = rec.calls;
        EXPECT_NE(Calls().find(std::string("error: ") + c.message + "; finally; "), std::string::npos) << c.what << ": " << Calls();
        EXPECT_EQ(Calls().find("package"), std::string::npos) << c.what;
    }
    // A library that fails to render the pictures fails the export as a form does: the samples
    // it left without a picture are named with its text, and no package comes.
    r.choice.Pictures = true;
    r.exportReport = std::optional<std::string>("pictures partly made");
    input.TestKind = TestKind::Hla;
    input.ReportsMissing = "Missing:";
    // Donor'_'1 stands twice but is named once, and its '_' mark is shown as a blank. S2 has a
    // picture in the folder and is left out of the message, so the text reads Donor 1 and S3.
    input.LibrarySamples = {"Donor'_'1", "S2", "Donor'_'1", "S3"};
    test::WriteFileBytes(input.PictureFolder / "Image_S2_page.pdf", "%PDF");
    EXPECT_EQ(RunLisExport(input, r.Hooks()), LisExportResult::Failed);
    EXPECT_NE(Calls().find("report; error: Missing:\r\nDonor 1: pictures partly made\r\nS3: pictures partly made\r\nNot written:"),
              std::string::npos)
        << Calls();
    EXPECT_EQ(Calls().find("package"), std::string::npos) << Calls();
    // A library that says nothing but leaves samples without their picture fails it alike.
    r.calls.clear();
    r.exportReport = std::optional<std::string>(std::string());
    // With no text from the library, this one takes its place after each sample name.
    input.LibraryPictureMissing = "no picture";
    EXPECT_EQ(RunLisExport(input, r.Hooks()), LisExportResult::Failed);
    EXPECT_NE(Calls().find("report; error: Missing:\r\nDonor 1: no picture\r\nS3: no picture\r\nNot written:"), std::string::npos)
        << Calls();
    EXPECT_EQ(Calls().find("package"), std::string::npos) << Calls();
    // With a picture of every sample the package goes.
    test::WriteFileBytes(input.PictureFolder / "Image_Donor 1_page.pdf", "%PDF");
    test::WriteFileBytes(input.PictureFolder / "Image_S3_page.pdf", "%PDF");
    r.calls.clear();
    EXPECT_EQ(RunLisExport(input, r.Hooks()), LisExportResult::Written) << Calls();
}

TEST_F(LisExportRun, CpAllGoesToTheLibraryAndFailsLoudlyWithoutIt) {
    // This kind takes its file from the library's ExportResults, so BuildPackage must not be
    // called for it.
    input.TestKind = TestKind::CpAll;
    EXPECT_EQ(RunLisExport(input, r.Hooks()), LisExportResult::Written);
    EXPECT_NE(Calls().find("results; info"), std::string::npos) << Calls();
    EXPECT_EQ(Calls().find("package"), std::string::npos);
    EXPECT_EQ(test::ReadFileBytes(dir / "12.xml"), "cp all");
    // No copy under the ".previous" name may remain beside the target, neither after a success nor
    // after the failures below.
    EXPECT_FALSE(std::filesystem::exists(dir / "12.xml.previous"));
    // Only a file of this export counts: an older one of the name is no success, and stays as
    // it was when the library wrote nothing or failed over it; without one, what a failed call
    // left is not left where the LIS reads.
    struct Case {
        const char* what;
        const char* older;   // none when null
        const char* writes;  // nothing when null
        const char* error;
    };
    // The first case returns no error text and still has to fail, because the older file at the
    // target is not the work of this call. The second has to bring the older content back over
    // "half", and the third has to remove "half" because there is nothing to bring back.
    for (const Case& c : {Case{"nothing written", "older export", nullptr, ""},
                          Case{"failed over the file", "older export", "half", "disk full"},
                          Case{"failed without an older file", nullptr, "half", "disk full"}}) {
        // Clears what the case before left, so that a case without an older file really starts
        // without one.
        std::filesystem::remove(dir / "12.xml");
        if (c.older) test::WriteFileBytes(dir / "12.xml", c.older);
        LisExportHooks hooks = r.Hooks();
        hooks.ExportResults = [&c](const std::filesystem::path& target, const LumoraExportParams&) {
            if (c.writes) test::WriteFileBytes(target, c.writes);
            return std::string(c.error);
        };
        EXPECT_EQ(RunLisExport(input, hooks), LisExportResult::Failed) << c.what;
        if (c.older) {
            EXPECT_EQ(test::ReadFileBytes(dir / "12.xml"), c.older) << c.what;
        } else {
            EXPECT_FALSE(std::filesystem::exists(dir / "12.xml")) << c.what;
        }
        EXPECT_FALSE(std::filesystem::exists(dir / "12.xml.previous")) << c.what;
    }
    r.calls.clear();
    EXPECT_EQ(RunLisExport(input, r.Hooks()), LisExportResult::Written);
    EXPECT_EQ(test::ReadFileBytes(dir / "12.xml"), "cp all") << "a new file replaces the older one";
    r.calls.clear();
    // Now the library's function is not available: the export fails without calling ExportResults,
    // and no file is expected at the target.
    r.bound = false;
    input.NoMessages = true;
    std::filesystem::remove(dir / "12.xml");
    EXPECT_EQ(RunLisExport(input, r.Hooks()), LisExportResult::Failed);
    EXPECT_NE(Calls().find("error: Not written:  " + (dir / "12.xml").string() + "\r\nAgain.; finally; "), std::string::npos)
        << "the failure is shown even with /NoMessages: " << Calls();
}

TEST_F(LisExportRun, ANameLeavingTheExportFolderIsRefused) {
    // With the name allowed and the folder fixed, the command asks for a name, so the typed text
    // is what gets checked here.
    input.ForbidName = false;
    input.ForbidDir = true;
    input.NameRefused = "Refused:";
    LisExportHooks hooks = r.Hooks();
    hooks.AskName = [] { return std::optional<std::string>("../../etc/lis"); };
    // A bad typed name ends as Cancelled after its message, whereas a bad protocol number in the
    // next test ends as Failed.
    EXPECT_EQ(RunLisExport(input, hooks), LisExportResult::Cancelled);
    EXPECT_EQ(Calls(), "select; controls; hpv; error: Refused: ../../etc/lis; finally; ");
    // A name that would give a hidden file is no name for the LIS either.
    input.NameImproper = "Improper:";
    hooks.AskName = [] { return std::optional<std::string>("."); };
    r.calls.clear();
    EXPECT_EQ(RunLisExport(input, hooks), LisExportResult::Cancelled);
    EXPECT_EQ(Calls(), "select; controls; hpv; error: Improper: \".\"; finally; ");
    EXPECT_FALSE(std::filesystem::exists(dir / "..xml"));
    // A blank name counts as no answer: it ends like a cancelled question, without a message,
    // although "." above gets one.
    hooks.AskName = [] { return std::optional<std::string>("  "); };
    r.calls.clear();
    EXPECT_EQ(RunLisExport(input, hooks), LisExportResult::Cancelled);
    EXPECT_EQ(Calls(), "select; controls; hpv; finally; ");
    hooks.AskName = [] { return std::optional<std::string>("day 5.txt"); };
    EXPECT_EQ(RunLisExport(input, hooks), LisExportResult::Written);
    EXPECT_TRUE(std::filesystem::exists(dir / "day 5.xml"));
}

TEST_F(LisExportRun, AProtocolNumberLeavingTheExportFolderFailsWithoutWriting) {
    const test::TempDir outside;
    // The export folder lies one level down, so "../escaped" would land in a folder this test owns
    // and can look into.
    std::filesystem::create_directories(outside / "lis");
    input.ExportDir = (outside / "lis").string();
    input.NameRefused = "Refused:";
    // The absolute path is tried as well because joining it to the folder with the path operator
    // would drop the folder altogether.
    for (const std::string& number : {std::string("../escaped"), (outside / "absolute").string()}) {
        r.calls.clear();
        input.ProtocolNumber = number;
        EXPECT_EQ(RunLisExport(input, r.Hooks()), LisExportResult::Failed) << number;
        EXPECT_EQ(Calls(), "select; controls; hpv; error: Refused: " + number + "; finally; ");
    }
    EXPECT_FALSE(std::filesystem::exists(outside / "escaped.xml"));
    EXPECT_FALSE(std::filesystem::exists(outside / "absolute.xml"));
    EXPECT_TRUE(std::filesystem::is_empty(outside / "lis"));
}

// The target already holds a file: this run's package is replaced, anything else only on the
// user's word; unattended nobody can give it, and the file stays as it was.
TEST_F(LisExportRun, AnotherRunsPackageIsReplacedOnlyOnTheUsersWord) {
    input.TestKind = TestKind::Qualitative;
    input.Attention = "Attention";
    input.OtherRunPackage = "Another run's:";
    input.ForeignFile = "Not this run's:";
    input.OtherRunFile = "Its run:";
    input.ReplaceAsk = "Replace?";
    input.ReplaceRefused = "Not written.";
    const std::filesystem::path target = dir / "12.xml";
    const std::string other = PackageOf("/data/other.r96", "12");
    std::vector<std::string> asked;
    bool answer = false;
    // Builds the hooks anew for each run and replaces the question by one that keeps its full text
    // and gives the current answer. The entry "replace?" therefore does not appear in Calls() in
    // this test.
    const auto hooks = [&] {
        LisExportHooks h = r.Hooks();
        h.ConfirmReplace = [&](const std::string& caption, const std::string& text) {
            asked.push_back(caption + " | " + text);
            return answer;
        };
        return h;
    };
    const std::string otherReason =
        "Another run's: " + target.string() + "\r\nIts run: /data/other.r96 (12)";

    test::WriteFileBytes(target, other);
    // The question comes after the target is chosen and before any picture or package is made, so
    // a no leaves nothing to undo.
    EXPECT_EQ(RunLisExport(input, hooks()), LisExportResult::Cancelled);
    EXPECT_EQ(asked, std::vector<std::string>{"Attention | " + otherReason + "\r\nReplace?"});
    EXPECT_EQ(Calls(), "select; controls; hpv; finally; ") << "nothing is made before the user's word";
    EXPECT_EQ(test::ReadFileBytes(target), other);

    // Unattended: refused with the reason, without a question.
    asked.clear();
    r.calls.clear();
    input.NoMessages = true;
    // With NoMessages the result is Refused and not Cancelled: nobody was asked, and the reason
    // goes out through the Error hook instead.
    EXPECT_EQ(RunLisExport(input, hooks()), LisExportResult::Refused);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(Calls(), "select; controls; hpv; error: " + otherReason + "\r\nNot written.; finally; ");
    EXPECT_EQ(test::ReadFileBytes(target), other);
    // A file that is no package of this run counts as another's.
    r.calls.clear();
    test::WriteFileBytes(target, "the laboratory's own file");
    EXPECT_EQ(RunLisExport(input, hooks()), LisExportResult::Refused);
    EXPECT_EQ(Calls(), "select; controls; hpv; error: Not this run's: " + target.string() + "\r\nNot written.; finally; ");
    EXPECT_EQ(test::ReadFileBytes(target), "the laboratory's own file");
    // The library's Cp_All file is held to the same rule.
    input.TestKind = TestKind::CpAll;
    r.calls.clear();
    // The owner check comes before the library is called, so the missing "results" entry shows
    // that the foreign file was never handed over for writing.
    EXPECT_EQ(RunLisExport(input, hooks()), LisExportResult::Refused);
    EXPECT_EQ(Calls().find("results"), std::string::npos) << Calls();
    EXPECT_EQ(test::ReadFileBytes(target), "the laboratory's own file");
    input.TestKind = TestKind::Qualitative;

    // This run's own package goes again without a question, also unattended.
    r.calls.clear();
    test::WriteFileBytes(target, r.packageBytes + "<!-- as exported before -->");
    EXPECT_EQ(RunLisExport(input, hooks()), LisExportResult::Written);
    EXPECT_TRUE(asked.empty());
    // The added XML comment is gone, which proves that the file was written again and not merely
    // left alone.
    EXPECT_EQ(test::ReadFileBytes(target), r.packageBytes);

    // A yes replaces another's, through the dialog and the typed name as well.
    input.NoMessages = false;
    answer = true;
    test::WriteFileBytes(target, other);
    EXPECT_EQ(RunLisExport(input, hooks()), LisExportResult::Written);
    // The list was emptied before, so this yes is its first entry; the two refusals below bring it
    // to 2 and 3.
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(test::ReadFileBytes(target), r.packageBytes);
    answer = false;
    input.ForbidName = false;
    // The dialog returns chosen.txt but the export writes chosen.xml, so the check has to look at
    // the name after the change of ending.
    r.dialogFile = dir / "chosen.txt";
    test::WriteFileBytes(dir / "chosen.xml", other);
    EXPECT_EQ(RunLisExport(input, hooks()), LisExportResult::Cancelled);
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(test::ReadFileBytes(dir / "chosen.xml"), other);
    // Moves from the dialog to the typed name, where the Recorder answers "typed" and the target
    // becomes typed.xml.
    input.ForbidDir = true;
    test::WriteFileBytes(dir / "typed.xml", other);
    EXPECT_EQ(RunLisExport(input, hooks()), LisExportResult::Cancelled);
    EXPECT_EQ(asked.size(), 3u);
    EXPECT_EQ(test::ReadFileBytes(dir / "typed.xml"), other);
}

TEST_F(LisExportRun, ACancelledChoiceEndsQuietly) {
    // With the name allowed and the folder not fixed the file dialog opens. The Recorder has no
    // file to give yet, which stands for a closed dialog.
    input.ForbidName = false;
    EXPECT_EQ(RunLisExport(input, r.Hooks()), LisExportResult::Cancelled);
    EXPECT_EQ(Calls(), "select; controls; hpv; dialog; finally; ");
    r.calls.clear();
    r.dialogFile = dir / "chosen.txt";
    EXPECT_EQ(RunLisExport(input, r.Hooks()), LisExportResult::Written);
    EXPECT_TRUE(std::filesystem::exists(dir / "chosen.xml"));
    // The target that was not written.
    r.calls.clear();
    // The builder reports that the target was not written, and the command must then fail even
    // though the package itself was built.
    r.writeTarget = false;
    r.dialogFile = dir / "never.xml";
    EXPECT_EQ(RunLisExport(input, r.Hooks()), LisExportResult::Failed);
}

}  // namespace
}  // namespace lumora
