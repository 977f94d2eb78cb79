/*
 * Tests how preferences travel between the process globals and a store: ReadPreferences seeds an
 * empty store and fills the globals, WritePreferences sends them back, and a snapshot decides
 * whether anything changed since the last save. Most tests use the in-memory store, whose log
 * exposes the order and kind of every access. The last ones use a registry file, including several
 * processes that start on it at once.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "memory_preference_store.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "shell/main_state.h"
#include "shell/preferences.h"
#include "shell/preferences_registry.h"

namespace lumora {
namespace {

const std::string kPref = platform::RegKey("\\Preference");
const std::string kAuto = platform::RegKey("\\Preference\\AutoRun");

// The store starts empty for each test, but the globals are shared by the process and have to be
// reset here.
class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ApplyPreferences(PreferencesBeforeRead());
        // Equal current and saved copies mean that PreferencesChanged has nothing to report at the
        // start.
        CurrentPreferences = SavedPreferences = PREFERENCE_RARAM{};
        MainForm().DeviceType = 0;
    }
    // A store after a first start: every value present.
    void Seed() { ASSERT_TRUE(ReadPreferences(store).ok); }
    test::MemoryPreferenceStore store;
};

TEST_F(PreferencesTest, FirstStartOnEmptyStoreSeedsFactoryValues) {
    // Reading an empty store also writes the factory values into it, which the checks on store
    // below rely on.
    const PreferencesResult r = ReadPreferences(store);
    ASSERT_TRUE(r.ok) << r.Text();
    EXPECT_EQ(Leng_LinFitting, 12);
    EXPECT_EQ(Depth_CheckLinFit, 7);
    EXPECT_EQ(Threshold_PositiveResult, 30);
    EXPECT_FALSE(Sts_AmplNorm);
    EXPECT_TRUE(Fitting_Data);
    EXPECT_TRUE(BackGround_Substructed);
    EXPECT_EQ(Num_PeriodSort, 1);
    EXPECT_EQ(Efficiency_PCR, 100);
    EXPECT_EQ(Method_ANALYSIS, 2);
    EXPECT_TRUE(Sts_FFT);
    EXPECT_EQ(Style_XP, 1);
    EXPECT_EQ(Font_Name, "Microsoft Sans Serif");
    EXPECT_EQ(Operators, "");
    const std::string appDir = platform::DefaultApplicationDir().string();
    EXPECT_EQ(Application_Dir, appDir);
    // The application folder has to exist once the first read is done.
    EXPECT_TRUE(std::filesystem::is_directory(appDir));
    EXPECT_EQ(AutoRunSettings.NameTemplateResult, "AutoRun_");
    EXPECT_EQ(AutoRunSettings.DirResult, appDir);
    EXPECT_EQ(AutoRunSettings.NameProtocol, platform::JoinAppPath(appDir, "auto_Template.t96").string());
    EXPECT_EQ(ExposureCount, 2);
    EXPECT_TRUE(store.At(kPref, "Num_PeriodSort").integer);
    EXPECT_EQ(store.At(kPref, "Application_Dir").text, appDir);

    // A later start reads what the store holds; nothing is seeded again.
    store.At(kPref, "Leng_LinFitting").number = 33;
    ASSERT_TRUE(ReadPreferences(store).ok);
    EXPECT_EQ(Leng_LinFitting, 33);
}

TEST_F(PreferencesTest, DamagedValueFailsTheReadAndKeepsThePreviousValues) {
    Seed();
    // The names lie at the start, middle and very end of the reading order. A failure at the last
    // one proves that values already read are not put into the globals one by one.
    for (const char* name : {"Num_PeriodSort", "Coef_FFT", "Font_Size", "Threshold_ValidityResult"}) {
        SCOPED_TRACE(name);
        // A fresh copy for each round, so that exactly one value is damaged at a time.
        test::MemoryPreferenceStore damaged = store;
        // Turns the integer into the text "ten", which makes ReadInteger throw.
        damaged.At(kPref, name) = {false, "ten", 0};
        Operators = "kept";
        Leng_LinFitting = 77;
        const PreferencesResult r = ReadPreferences(damaged);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, "Невозможно считать исходные данные из реестра!");
        EXPECT_NE(r.detail.find(name), std::string::npos) << r.detail;
        // Operators is the first value read, so it would have been overwritten already if reading
        // assigned directly.
        EXPECT_EQ(Operators, "kept");
        EXPECT_EQ(Leng_LinFitting, 77);
    }
}

TEST_F(PreferencesTest, MissingIntegerInAFilledStoreFailsTheRead) {
    Seed();
    // The store still holds other values, so this is no first start: the missing integer is an
    // error and is not seeded again.
    store.keys[kPref].erase("Criteria_PCR");
    const PreferencesResult r = ReadPreferences(store);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.detail.find("Criteria_PCR"), std::string::npos);
}

TEST_F(PreferencesTest, FlagIsTrueWhenTheTextContainsLowerCaseYes) {
    Seed();
    struct Case {
        const char* text;
        bool expected;
    };
    // The test is a case-sensitive search inside the text, not a comparison: "eyesore" contains
    // "yes" and counts as true, while "Yes" does not.
    for (const Case c : {Case{"yes", true}, Case{"Yes", false}, Case{"YES", false}, Case{"eyesore", true},
                         Case{"no", false}, Case{"", false}}) {
        SCOPED_TRACE(c.text);
        store.At(kPref, "Sts_BL").text = c.text;
        ASSERT_TRUE(ReadPreferences(store).ok);
        EXPECT_EQ(Sts_BL, c.expected);
    }
    // A missing text reads as empty, and an empty flag is false.
    store.keys[kPref].erase("Sts_BL");
    ASSERT_TRUE(ReadPreferences(store).ok);
    EXPECT_FALSE(Sts_BL);
}

TEST_F(PreferencesTest, FlagStoredAsIntegerFailsTheRead) {
    Seed();
    // ReadString refuses a value of integer kind, so the 1 is not taken as true.
    store.At(kAuto, "AUTO_RUN") = {true, {}, 1};
    EXPECT_FALSE(ReadPreferences(store).ok);
}

TEST_F(PreferencesTest, MissingLanguageAndThresholdsReadZero) {
    Seed();
    // These three values may be missing, unlike the other integers: the reader asks whether each
    // exists before reading it.
    for (const char* name : {"ID_Lang", "Threshold_PositiveResult", "Threshold_ValidityResult"}) {
        store.keys[kPref].erase(name);
    }
    // Nonzero values beforehand, so that the zeros below can only come from the read.
    ID_Lang = 2;
    Threshold_PositiveResult = 9;
    const PreferencesResult r = ReadPreferences(store);
    ASSERT_TRUE(r.ok) << r.Text();
    EXPECT_EQ(ID_Lang, 0);
    EXPECT_EQ(Threshold_PositiveResult, 0);
    EXPECT_EQ(Threshold_ValidityResult, 0);
}

TEST_F(PreferencesTest, EmptyApplicationDirFallsBackToTheProgramFolder) {
    Seed();
    store.At(kPref, "Application_Dir").text = "";
    ASSERT_TRUE(ReadPreferences(store).ok);
    EXPECT_EQ(Application_Dir, platform::DefaultApplicationDir().string());
}

TEST_F(PreferencesTest, ReadsValuesInTheStoreOrder) {
    Seed();
    // Drops the accesses made while seeding; only the second read is compared.
    store.log.clear();
    ASSERT_TRUE(ReadPreferences(store).ok);
    // The language and the two thresholds appear twice because the existence check and the read
    // are logged separately.
    const std::vector<std::string> preference = {
        "Operators", "Dir_Operators", "Num_PeriodSort", "Coef_FFT", "Leng_LinFitting", "Depth_CheckLinFit",
        "Sts_Sort", "Sts_FFT", "Sts_BL", "Sts_AmplNorm", "CoefThreshold_Default", "Method_ANALYSIS",
        "Reference_ANALYSIS", "Efficiency_PCR", "View_CalibrationData", "Calibration_Data",
        "BackGround_Substructed", "First_Point", "Second_Point", "Fitting_Data", "View_CalibrationData_Analysis",
        "Count_Simple_Measure", "Count_Simple_Measure_32", "Font_Name", "Font_Size", "Font_Style", "Criteria_PCR",
        "Automatic_Exp", "Application_Dir", "AutoStart_Analysis", "Num_Exp_Fit", "Use_DT_Norm",
        "Use_DT_Norm_Analysis", "Style_XP", "ID_Lang", "ID_Lang", "Threshold_PositiveResult",
        "Threshold_PositiveResult", "Threshold_ValidityResult", "Threshold_ValidityResult"};
    EXPECT_EQ(store.Names(kPref, "rie"), preference);
    const std::vector<std::string> autoRun = {"AUTO_RUN", "AUTO_RUN_nameProtocol", "AUTO_RUN_dirResult",
                                              "AUTO_RUN_nameTemplateResult", "AUTO_RUN_changeName"};
    EXPECT_EQ(store.Names(kAuto, "rie"), autoRun);
    // Integers are read as integers, flags and texts as texts.
    const std::vector<std::string> integers = {
        "Num_PeriodSort", "Coef_FFT", "Leng_LinFitting", "Depth_CheckLinFit", "CoefThreshold_Default",
        "Method_ANALYSIS", "Reference_ANALYSIS", "Efficiency_PCR", "First_Point", "Second_Point",
        "Count_Simple_Measure", "Count_Simple_Measure_32", "Font_Size", "Criteria_PCR", "Num_Exp_Fit", "ID_Lang",
        "Threshold_PositiveResult", "Threshold_ValidityResult"};
    EXPECT_EQ(store.Names(kPref, "i"), integers);
}

TEST_F(PreferencesTest, WritesValuesInTheStoreOrderAndKinds) {
    Seed();
    // Style_XP is an integer global but is stored as a flag text: 1 gives yes and 2 gives no.
    Style_XP = 2;
    Sts_BL = false;
    store.log.clear();
    ASSERT_TRUE(WritePreferences(store).ok);
    // The writing order differs from the reading order and covers fewer values. Operators,
    // Application_Dir and Num_PeriodSort, among others, are read but not written here.
    const std::vector<std::string> order = {
        "Sts_BL", "Leng_LinFitting", "Depth_CheckLinFit", "CoefThreshold_Default", "Criteria_PCR",
        "Sts_AmplNorm", "Fitting_Data", "Num_Exp_Fit", "View_CalibrationData_Analysis", "Use_DT_Norm_Analysis",
        "AutoStart_Analysis", "View_CalibrationData", "Use_DT_Norm", "BackGround_Substructed", "First_Point",
        "Second_Point", "Automatic_Exp", "Count_Simple_Measure", "Count_Simple_Measure_32", "Font_Name",
        "Font_Style", "Font_Size", "Style_XP", "ID_Lang", "Threshold_PositiveResult", "Threshold_ValidityResult"};
    EXPECT_EQ(store.Names(kPref, "WI"), order);
    const std::vector<std::string> integers = {
        "Leng_LinFitting", "Depth_CheckLinFit", "CoefThreshold_Default", "Criteria_PCR", "Num_Exp_Fit",
        "First_Point", "Second_Point", "Count_Simple_Measure", "Count_Simple_Measure_32", "Font_Size", "ID_Lang",
        "Threshold_PositiveResult", "Threshold_ValidityResult"};
    EXPECT_EQ(store.Names(kPref, "I"), integers);
    const std::vector<std::string> autoRun = {"AUTO_RUN", "AUTO_RUN_changeName", "AUTO_RUN_nameProtocol",
                                              "AUTO_RUN_dirResult", "AUTO_RUN_nameTemplateResult"};
    EXPECT_EQ(store.Names(kAuto, "WI"), autoRun);
    EXPECT_EQ(store.At(kPref, "Style_XP").text, "no");
    EXPECT_EQ(store.At(kPref, "Sts_BL").text, "no");
    Style_XP = 1;
    ASSERT_TRUE(WritePreferences(store).ok);
    EXPECT_EQ(store.At(kPref, "Style_XP").text, "yes");
}

TEST_F(PreferencesTest, WriteFailureGivesTheRegistryMessage) {
    Seed();
    // Set after seeding, since the first read has to write to the store itself.
    store.failWrites = true;
    const PreferencesResult r = WritePreferences(store);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "Error when write in Registry!");
    // The text of the store's exception is passed on as the detail.
    EXPECT_NE(r.detail.find("cannot be written"), std::string::npos);
}

TEST_F(PreferencesTest, SnapshotDecidesWhetherTheCloseAsks) {
    Count_Simple_Measure = 3;
    Count_Simple_Measure_32 = 6;
    // The snapshot also sets ExposureCount: device type 2 takes the 32 count, here 6, and type 1
    // the plain count, here 3.
    MainForm().DeviceType = 2;
    SnapshotPreferences();
    EXPECT_EQ(ExposureCount, 6);
    MainForm().DeviceType = 1;
    SnapshotPreferences();
    EXPECT_EQ(ExposureCount, 3);
    // Makes the current snapshot the reference that PreferencesChanged compares with.
    MarkPreferencesSaved();
    EXPECT_FALSE(PreferencesChanged());

    // A global changed without a snapshot does not count.
    Sts_AmplNorm = !Sts_AmplNorm;
    EXPECT_FALSE(PreferencesChanged());
    SnapshotPreferences();
    EXPECT_TRUE(PreferencesChanged());
    // The changed global has arrived in the snapshot, which is what the comparison looks at.
    EXPECT_EQ(CurrentPreferences.Sts_AmplNorm, Sts_AmplNorm);
    MarkPreferencesSaved();

    // Globals outside the snapshot never count.
    Sts_BL = !Sts_BL;
    Fitting_Data = !Fitting_Data;
    SnapshotPreferences();
    EXPECT_FALSE(PreferencesChanged());

    // Texts compare with regard to case.
    Font_Name = "arial";
    SnapshotPreferences();
    // Fixes "arial" as the saved text; only the first letter differs in the next snapshot.
    MarkPreferencesSaved();
    Font_Name = "Arial";
    SnapshotPreferences();
    EXPECT_TRUE(PreferencesChanged());
}

TEST_F(PreferencesTest, RegistryStoreKeepsTheValueKinds) {
    const std::filesystem::path file = platform::SettingsRoot() / "kinds-registry.txt";
    platform::Registry registry(file);
    ASSERT_TRUE(ReadPreferences(registry).ok);
    Font_Name = "Шрифт";
    ASSERT_TRUE(WritePreferences(registry).ok);
    // A separate object on the same file checks what was really stored.
    platform::Registry check(file);
    ASSERT_TRUE(check.OpenKey(kPref, false));
    EXPECT_EQ(check.ValueKind("Leng_LinFitting"), platform::RegValueKind::Integer);
    EXPECT_EQ(check.ValueKind("Sts_BL"), platform::RegValueKind::Text);
    EXPECT_EQ(check.ReadString("Font_Name"), "Шрифт");
    EXPECT_EQ(check.ReadString("Style_XP"), "yes");
    // The digits are valid but the kind is now text, and that alone makes the next read fail. The
    // first registry object has to notice this change made through another one.
    check.WriteString("Num_PeriodSort", "1");
    check.CloseKey();
    EXPECT_FALSE(ReadPreferences(registry).ok);
}

TEST_F(PreferencesTest, ProgramsStartingTogetherOnANewStoreAllReadIt) {
    const std::filesystem::path file = platform::SettingsRoot() / "shared-first-start.txt";
    // The pipe is a starting gate: the children block in read until the last write end is closed,
    // and nothing is ever sent through it.
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < 6; ++i) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child has to leave through _exit on every path; returning would run the rest of the
        // test program a second time.
        if (pid == 0) {
            ::close(go[1]);
            char c;
            // End of file returns 0 and is the normal signal to start; only a negative result is
            // an error, reported as exit code 2. The child's own write end must be closed by now,
            // or the end of file would never come.
            if (::read(go[0], &c, 1) < 0) ::_exit(2);
            ::usleep(static_cast<useconds_t>(i) * 15000);  // later starts land inside the first one's seeding
            // Created after the fork, so each process has its own object and only the file is
            // shared.
            platform::Registry registry(file);
            ::_exit(ReadPreferences(registry).ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    ::close(go[0]);
    ::close(go[1]);  // releases every child at once
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // A child killed by a signal counts as a failure too, not only one with a nonzero exit
        // code.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a start failed to read the preferences";
    }
}

TEST_F(PreferencesTest, DamagedStoreFileIsNamedAndChangesNothing) {
    const std::filesystem::path file = platform::SettingsRoot() / "damaged-registry.txt";
    {
        // Limited to this block, so the object is gone before the file is altered behind it.
        platform::Registry registry(file);
        ASSERT_TRUE(ReadPreferences(registry).ok);
    }
    std::string bytes = platform::ReadFileBytes(file);
    // The rest of the file stays intact, so a single unreadable line is enough to refuse the whole
    // store.
    bytes += "\n@@ this line is no part of a store @@\n";
    platform::WriteFileAtomically(file, bytes);
    Leng_LinFitting = 55;
    platform::Registry registry(file);
    const PreferencesResult r = ReadPreferences(registry);
    EXPECT_FALSE(r.ok);
    // The detail has to name the file, so that a user can find the damaged store.
    EXPECT_NE(r.detail.find(file.filename().string()), std::string::npos) << r.detail;
    EXPECT_EQ(Leng_LinFitting, 55);
}

}  // namespace
}  // namespace lumora
