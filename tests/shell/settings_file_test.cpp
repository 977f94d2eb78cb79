/*
 * Checks the commands that save preferences to a settings file, load them back, restore factory
 * values and store the current ones as defaults. Values live in program-wide variables; a command
 * moves them between those variables, a windows-1251 file with seven sections and the preference
 * store. Loading checks the whole file first, then sets the variables, takes a snapshot and writes
 * the store, so a bad file changes nothing while a failed store write leaves the new values in
 * force. An in-memory store and a temporary folder keep the tests off the real registry and
 * settings.
 */
#include <gtest/gtest.h>

#include "memory_preference_store.h"
#include "platform/codepage.h"
#include "platform/registry.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "shell/factory_preferences.h"
#include "shell/main_state.h"
#include "shell/preferences.h"
#include "shell/settings_file.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace lumora {
namespace {

const std::string kPrefKey = platform::RegKey("\\Preference");
const std::string kAutoRunKey = platform::RegKey("\\Preference\\AutoRun");

// Sections in the order they are saved. The damaged-file cases count lines from this list, so
// adding a section shifts the line numbers they expect.
const char* const kSections[] = {"Base_Line", "Ampl_Norm", "Fitting", "Miscellaneous",
                                 "Optic_Measure", "Interface", "AUTO_RUN"};

// Shared setup for the settings tests. The test framework builds a new object for each test, so
// each gets its own folder and store, but the preference variables are global and have to be reset
// by hand.
class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Preferences and both snapshots survive from one test to the next, so all are put back to
        // a known start before the test body runs.
        ApplyPreferences(PreferencesBeforeRead());
        CurrentPreferences = SavedPreferences = PREFERENCE_RARAM{};
        MainForm().DeviceType = 0;
        // Default paths are built from the application folder, so it is pointed into the temporary
        // folder.
        Application_Dir = (dir / "app").string();
    }
    // Distinct values in every preference a settings file carries.
    static void SetDistinctValues() {
        // Each value differs from the default that loading gives a missing key, for example 11
        // against 10 for Leng_LinFitting. A key that was not written or not read therefore shows
        // up as a mismatch.
        Sts_BL = false;
        Leng_LinFitting = 11;
        Depth_CheckLinFit = 6;
        Criteria_PCR = 8;
        CoefThreshold_Default = 4;
        Threshold_PositiveResult = 21;
        Threshold_ValidityResult = 3;
        Sts_AmplNorm = true;
        Fitting_Data = false;
        Num_Exp_Fit = 15;
        View_CalibrationData_Analysis = false;
        CalCoef_FromFile = true;
        Use_DT_Norm_Analysis = true;
        AutoStart_Analysis = false;
        View_CalibrationData = false;
        Use_DT_Norm = true;
        BackGround_Substructed = false;
        First_Point = 3;
        Second_Point = 14;
        Automatic_Exp = true;
        Count_Simple_Measure = 5;
        Count_Simple_Measure_32 = 7;
        Font_Name = "Шрифт Sans";
        Font_Style = "bold";
        Font_Size = 11;
        Style_XP = 0;
        // Filled by position: the results folder comes second and the protocol fourth, whereas the
        // file writes the folder last.
        AutoRunSettings = {true, "/data/результаты", true, "/data/p.t96", "Run_"};
    }
    // Takes UTF-8 text and stores it as windows-1251, the encoding of settings files, so tests can
    // use plain literals. Returns the full path for the load call.
    fs::path WriteFile(const std::string& name, const std::string& utf8) {
        const fs::path file = dir / name;
        platform::WriteFileAtomically(file, platform::ToCp1251(utf8));
        return file;
    }
    // Builds a file of bare section headers, one per line, leaving out the named section if there
    // is one. A test can then add its own version of that section without having it twice.
    static std::string Headers(const char* without = nullptr) {
        std::string text;
        for (const char* s : kSections) {
            if (!without || std::string(s) != without) text += std::string("[") + s + "]\r\n";
        }
        return text;
    }
    test::TempDir dir;
    test::MemoryPreferenceStore store;
};

TEST_F(SettingsFileTest, SaveWritesEveryKeyInOrderUnderTheLmcName) {
    SetDistinctValues();
    // The extension given is replaced, not added to: mine.txt is saved as mine.lmc, and the result
    // reports the name really used.
    const SettingsCommandResult r = SaveSettingsFile(dir / "mine.txt");
    ASSERT_TRUE(r.Ok()) << r.Text();
    EXPECT_EQ(r.file, dir / "mine.lmc");
    EXPECT_FALSE(fs::exists(dir / "mine.txt"));
    const std::string expected =
        "[Base_Line]\r\nuse=0\r\nlf=11\r\nne=6\r\ncr=8\r\nvt=4\r\ntp=21\r\ntv=3\r\n\r\n"
        "[Ampl_Norm]\r\nuse=1\r\n\r\n"
        "[Fitting]\r\nuse=0\r\nfe=15\r\n\r\n"
        "[Miscellaneous]\r\nView_CalData_a=0\r\nCalCoef_FromFile=1\r\nUse_DT_Norm_a=1\r\nAutoStart=0\r\n\r\n"
        "[Optic_Measure]\r\nView_CalData=0\r\nUse_DT_Norm=1\r\nuse_BackGround=0\r\nFirst_Point=3\r\n"
        "Second_Point=14\r\nAutomatic_Exp=1\r\nCount_SimpleMeasure=5\r\nCount_SimpleMeasure_32=7\r\n\r\n"
        "[Interface]\r\nFont_Name=Шрифт Sans\r\nFont_Style=bold\r\nFont_Size=11\r\nStyle_XP=0\r\n\r\n"
        "[AUTO_RUN]\r\nuse=1\r\nchange_FileResult=1\r\nname_Protocol=/data/p.t96\r\nname_Result=Run_\r\n"
        "dir_Result=/data/результаты\r\n\r\n";
    // The bytes are converted back from windows-1251 before comparing, which also proves that the
    // Cyrillic font and folder names were stored in that code page.
    EXPECT_EQ(platform::Cp1251ToUtf8(platform::ReadFileBytes(dir / "mine.lmc")), expected);
    EXPECT_TRUE(store.log.empty());
    // Saving to a file takes no snapshot, so this one is still as SetUp cleared it.
    EXPECT_EQ(SavedPreferences, PREFERENCE_RARAM{});
}

TEST_F(SettingsFileTest, LoadRestoresWhatWasSavedAndWritesTheStore) {
    SetDistinctValues();
    // The file has no key for the language, so loading has to leave this value alone.
    ID_Lang = 2;
    const PreferenceValues saved = CapturePreferences();
    ASSERT_TRUE(SaveSettingsFile(dir / "round.lmc").Ok());

    // Factory values laid over a copy move the variables away from what the file holds, so
    // equality after the load shows that the file was really read.
    PreferenceValues other = saved;
    SetFactoryValues(other, Application_Dir);
    ApplyPreferences(other);
    const SettingsCommandResult r = LoadSettingsFile(dir / "round.lmc", "/results", store);
    ASSERT_TRUE(r.Ok()) << r.Text();
    EXPECT_EQ(CapturePreferences(), saved);
    // A load counts as confirmed: it takes the snapshot itself, and nothing is reported as changed
    // afterwards.
    EXPECT_EQ(CurrentPreferences, saved.Snapshot);
    EXPECT_FALSE(PreferencesChanged());
    EXPECT_EQ(store.At(kPrefKey, "Leng_LinFitting").number, 11);
    // The store holds flags as the text yes, while the file holds them as 0 or 1.
    EXPECT_EQ(store.At(kPrefKey, "Sts_AmplNorm").text, "yes");
    EXPECT_EQ(store.At(kAutoRunKey, "AUTO_RUN_dirResult").text, "/data/результаты");
}

TEST_F(SettingsFileTest, StyleXpSavedAndLoadedSetsTheRegistryFlag) {
    Style_XP = 1;
    ASSERT_TRUE(SaveSettingsFile(dir / "xp.lmc").Ok());
    // Cleared between saving and loading, so that the 1 found below must come from the load.
    Style_XP = 0;
    ASSERT_TRUE(LoadSettingsFile(dir / "xp.lmc", "", store).Ok());
    EXPECT_EQ(Style_XP, 1);
    EXPECT_EQ(store.At(kPrefKey, "Style_XP").text, "yes");
}

TEST_F(SettingsFileTest, HeadersOnlyGiveTheLoadDefaults) {
    SetDistinctValues();
    // Every section is present but has no keys. Missing keys must take the load defaults and not
    // keep the distinct values set above.
    const fs::path file = WriteFile("empty.lmc", Headers());
    ASSERT_TRUE(LoadSettingsFile(file, "/results/anna", store).Ok());
    EXPECT_TRUE(Sts_BL);
    // Load defaults are a separate set from the factory values: here 10 against 12, and further
    // down Arial against Microsoft Sans Serif and Auto_Run_ against AutoRun_.
    EXPECT_EQ(Leng_LinFitting, 10);
    EXPECT_EQ(Depth_CheckLinFit, 7);
    EXPECT_EQ(Criteria_PCR, 9);
    EXPECT_EQ(CoefThreshold_Default, 10);
    EXPECT_EQ(Threshold_PositiveResult, 30);
    EXPECT_EQ(Threshold_ValidityResult, 5);
    EXPECT_FALSE(Sts_AmplNorm);
    EXPECT_TRUE(Fitting_Data);
    EXPECT_EQ(Num_Exp_Fit, 20);
    EXPECT_TRUE(View_CalibrationData_Analysis);
    EXPECT_FALSE(CalCoef_FromFile);
    EXPECT_FALSE(Use_DT_Norm_Analysis);
    EXPECT_TRUE(AutoStart_Analysis);
    EXPECT_TRUE(View_CalibrationData);
    EXPECT_FALSE(Use_DT_Norm);
    EXPECT_TRUE(BackGround_Substructed);
    EXPECT_EQ(First_Point, 1);
    EXPECT_EQ(Second_Point, 10);
    EXPECT_FALSE(Automatic_Exp);
    EXPECT_EQ(Count_Simple_Measure, 2);
    EXPECT_EQ(Count_Simple_Measure_32, 4);
    EXPECT_EQ(Font_Name, "Arial");
    EXPECT_EQ(Font_Style, "");
    EXPECT_EQ(Font_Size, 8);
    EXPECT_EQ(Style_XP, 1);
    EXPECT_FALSE(AutoRunSettings.Enabled);
    EXPECT_FALSE(AutoRunSettings.ChangeName);
    EXPECT_EQ(AutoRunSettings.NameProtocol, AutoRunTemplatePath(Application_Dir));
    EXPECT_EQ(AutoRunSettings.NameTemplateResult, "Auto_Run_");
    // The default results folder is the one the caller passes to the load, not the application
    // folder that the factory values use.
    EXPECT_EQ(AutoRunSettings.DirResult, "/results/anna");
}

TEST_F(SettingsFileTest, MissingSectionIsAFormatErrorAndChangesNothing) {
    SetDistinctValues();
    const PreferenceValues before = CapturePreferences();
    for (const char* missing : kSections) {
        SCOPED_TRACE(missing);
        // Drops one section per round and adds an unknown one holding a known key. The extra
        // section must not make up for the missing one.
        const fs::path file = WriteFile(std::string(missing) + ".lmc", Headers(missing) + "[Extra]\r\nlf=1\r\n");
        const SettingsCommandResult r = LoadSettingsFile(file, "", store);
        EXPECT_EQ(r.outcome, SettingsOutcome::FormatError);
        EXPECT_EQ(r.message, "Error in format of file preferences...");
        EXPECT_NE(r.detail.find(file.string()), std::string::npos);
        EXPECT_NE(r.detail.find(std::string("[") + missing + "]"), std::string::npos) << r.detail;
        // Compared in each round, since a load that applied sections as it read them would already
        // have changed some values before noticing the gap.
        EXPECT_EQ(CapturePreferences(), before);
    }
    EXPECT_TRUE(store.log.empty());
}

TEST_F(SettingsFileTest, DamagedFileIsNamedWithItsLineAndChangesNothing) {
    SetDistinctValues();
    const PreferenceValues before = CapturePreferences();
    struct Case {
        const char* name;
        std::string text;
        // Line number counted from 1, as it appears in the error detail.
        int line;
    };
    const Case cases[] = {
        {"value.lmc", "[Base_Line]\r\nuse=1\r\nlf=ten\r\n" + Headers("Base_Line"), 3},
        {"bool.lmc", Headers("AUTO_RUN") + "[AUTO_RUN]\r\nuse=yes\r\n", 8},
        {"line.lmc", Headers() + "Font_Name Arial\r\n", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = WriteFile(c.name, c.text);
        const SettingsCommandResult r = LoadSettingsFile(file, "", store);
        EXPECT_EQ(r.outcome, SettingsOutcome::FileError);
        EXPECT_NE(r.detail.find(file.string() + ", line " + std::to_string(c.line)), std::string::npos) << r.detail;
        EXPECT_EQ(CapturePreferences(), before);
    }
    // A file that cannot be opened gives the same outcome as a damaged one, and the detail still
    // names it.
    const SettingsCommandResult missing = LoadSettingsFile(dir / "absent.lmc", "", store);
    EXPECT_EQ(missing.outcome, SettingsOutcome::FileError);
    EXPECT_NE(missing.detail.find("absent.lmc"), std::string::npos);
    EXPECT_TRUE(store.log.empty());
}

TEST_F(SettingsFileTest, SaveFailureIsReported) {
    // Saving does not create missing folders, so this path has to fail.
    const SettingsCommandResult r = SaveSettingsFile(dir / "no-such-folder" / "x.lmc");
    EXPECT_EQ(r.outcome, SettingsOutcome::FileError);
    EXPECT_EQ(r.message, kSettingsWriteErrorText);
    EXPECT_NE(r.detail.find("x.lmc"), std::string::npos);
}

TEST_F(SettingsFileTest, FactorySettingsAreSnapshotSavedAndWritten) {
    SetDistinctValues();
    // Set to a value other than zero so that a reset would be noticed.
    Method_ANALYSIS = 1;
    const SettingsCommandResult r = LoadFactorySettings(store);
    ASSERT_TRUE(r.Ok()) << r.Text();
    EXPECT_EQ(Leng_LinFitting, 12);
    EXPECT_EQ(Font_Name, "Microsoft Sans Serif");
    EXPECT_EQ(AutoRunSettings.NameTemplateResult, "AutoRun_");
    EXPECT_EQ(AutoRunSettings.DirResult, Application_Dir);
    EXPECT_EQ(AutoRunSettings.NameProtocol, AutoRunTemplatePath(Application_Dir));
    EXPECT_EQ(Method_ANALYSIS, 1);  // no factory value: kept
    EXPECT_EQ(CurrentPreferences.Leng_LinFitting, 12);
    // Factory values are confirmed at once, just like loaded ones.
    EXPECT_FALSE(PreferencesChanged());
    EXPECT_EQ(store.At(kPrefKey, "Leng_LinFitting").number, 12);
}

TEST_F(SettingsFileTest, StoringCurrentValuesTakesNoNewSnapshot) {
    SnapshotPreferences();
    const PREFERENCE_RARAM confirmed = CurrentPreferences;
    // Changed after the snapshot, so the variable holds 40 while both snapshots keep the earlier
    // value. The store must receive 40 and the snapshots must stay put.
    Leng_LinFitting = 40;
    ASSERT_TRUE(StoreCurrentSettingsAsDefault(store).Ok());
    EXPECT_EQ(SavedPreferences, confirmed);
    EXPECT_EQ(CurrentPreferences, confirmed);
    EXPECT_EQ(store.At(kPrefKey, "Leng_LinFitting").number, 40);
}

TEST_F(SettingsFileTest, RegistryFailureAfterLoadKeepsTheNewValues) {
    // One real key in the first section, then the other six headers, makes a valid file.
    const fs::path file = WriteFile("ok.lmc", "[Base_Line]\r\nlf=33\r\n" + Headers("Base_Line"));
    store.failWrites = true;
    const SettingsCommandResult r = LoadSettingsFile(file, "", store);
    EXPECT_EQ(r.outcome, SettingsOutcome::RegistryWriteFailed);
    EXPECT_EQ(r.message, "Error when write in Registry!");
    // The store is written last and its failure undoes nothing: 33 stays in force and is already
    // part of the snapshot.
    EXPECT_EQ(Leng_LinFitting, 33);
    EXPECT_FALSE(PreferencesChanged());
}

TEST_F(SettingsFileTest, DialogTexts) {
    const fs::path lang = WriteFile("l.eng", "[MainForm_msg]\r\nSaveDialog_flt_1=Settings:\r\nSaveDialog_ttl_1=Pick\r\n");
    // The file supplies only the label; the extension pattern is added to it. Saving reads the
    // language file even with 0 as the second argument, whereas opening with 0 uses the built-in
    // Russian texts below.
    const SettingsDialogTexts save = SettingsDialogTextsFor(false, 0, lang);
    EXPECT_EQ(save.filter, "Settings: (*.lmc) | *.lmc");
    EXPECT_EQ(save.title, "Pick");
    const SettingsDialogTexts openEnglish = SettingsDialogTextsFor(true, 1, lang);
    EXPECT_EQ(openEnglish.filter, save.filter);
    EXPECT_EQ(openEnglish.title, save.title);
    const SettingsDialogTexts openRussian = SettingsDialogTextsFor(true, 0, lang);
    EXPECT_EQ(openRussian.filter, "Настройки приложения: (*.lmc) | *.lmc");
    EXPECT_EQ(openRussian.title, "Укажите файл для сохранения настроек приложения Kestrel Q");
}

}  // namespace
}  // namespace lumora
