/*
 * Moves the preferences between the store and the program's globals by way of a PreferenceValues
 * copy. A read first seeds empty keys under a cross-process lock, then fills the copy from the
 * "\Preference" key and its AutoRun subkey, and sets the globals only after that. A write captures
 * the globals and puts back fewer values than the read takes. Standard exceptions from the store
 * end in ReadPreferences and WritePreferences, which close the key and return a failed
 * PreferencesResult. The Registry overloads only wrap the registry in a store.
 */
#include "shell/preferences_registry.h"

#include <exception>
#include <stdexcept>

#include "platform/named_lock.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "shell/factory_preferences.h"
#include "shell/preferences.h"

namespace lumora {
namespace {

std::string Key(const char* subkey) { return platform::RegKey(subkey); }

const char* YesNo(bool value) { return value ? "yes" : "no"; }

// Reads one value at a time and remembers which, so that a failure names it.
class ValueReader {
public:
    explicit ValueReader(PreferenceStore& store) : store_(store) {}
    // The word may stand anywhere in the text and its case counts: "yes" gives true, while "Yes",
    // "1" and an empty text give false.
    bool Flag(const char* name) { return Text(name).find("yes") != std::string::npos; }
    // Notes the name before the store is asked, so that if the read throws, ReadPreferences can
    // say which value failed.
    int Int(const char* name) {
        current_ = name;
        return store_.ReadInteger(name);
    }
    // For values a store may lack: an absent one gives 0, but one that exists goes through
    // ReadInteger and can fail the read as in Int.
    int IntOrZero(const char* name) {
        current_ = name;
        return store_.ValueExists(name) ? store_.ReadInteger(name) : 0;
    }
    std::string Text(const char* name) {
        current_ = name;
        return store_.ReadString(name);
    }
    const std::string& Current() const { return current_; }
    void Clear() { current_.clear(); }

private:
    PreferenceStore& store_;
    std::string current_;
};

// Holds the values that seeding and WritePreferences share. The caller must have opened the
// "\Preference" key and closes it afterwards.
void WritePreferenceKeyValues(PreferenceStore& store, const PreferenceValues& v) {
    const PREFERENCE_RARAM& s = v.Snapshot;
    store.WriteString("Sts_BL", YesNo(v.Sts_BL));
    store.WriteInteger("Leng_LinFitting", s.Leng_LinFitting);
    store.WriteInteger("Depth_CheckLinFit", s.Depth_CheckLinFit);
    store.WriteInteger("CoefThreshold_Default", s.CoefThreshold_Default);
    store.WriteInteger("Criteria_PCR", s.Criteria_PCR);
    store.WriteString("Sts_AmplNorm", YesNo(s.Sts_AmplNorm));
    store.WriteString("Fitting_Data", YesNo(v.Fitting_Data));
    store.WriteInteger("Num_Exp_Fit", s.Num_Exp_Fit);
    store.WriteString("View_CalibrationData_Analysis", YesNo(s.View_CalibrationData_Analysis));
    store.WriteString("Use_DT_Norm_Analysis", YesNo(s.Use_DT_Norm_Analysis));
    store.WriteString("AutoStart_Analysis", YesNo(s.AutoStart_Analysis));
    store.WriteString("View_CalibrationData", YesNo(s.View_CalibrationData));
    store.WriteString("Use_DT_Norm", YesNo(s.Use_DT_Norm));
    store.WriteString("BackGround_Substructed", YesNo(s.BackGround_Substructed));
    store.WriteInteger("First_Point", s.First_Point);
    store.WriteInteger("Second_Point", s.Second_Point);
    store.WriteString("Automatic_Exp", YesNo(s.Automatic_Exp));
    store.WriteInteger("Count_Simple_Measure", s.Count_Simple_Measure);
    store.WriteInteger("Count_Simple_Measure_32", s.Count_Simple_Measure_32);
    store.WriteString("Font_Name", s.Font_Name);
    store.WriteString("Font_Style", s.Font_Style);
    store.WriteInteger("Font_Size", s.Font_Size);
    // Style_XP is an int here but a flag in the store: 1 is written as "yes" and other numbers as
    // "no", which the read turns into 1 and 0.
    store.WriteString("Style_XP", YesNo(s.Style_XP == 1));
    store.WriteInteger("ID_Lang", s.ID_Lang);
    store.WriteInteger("Threshold_PositiveResult", s.Threshold_PositiveResult);
    store.WriteInteger("Threshold_ValidityResult", s.Threshold_ValidityResult);
}

void WriteAutoRunKeyValues(PreferenceStore& store, const PREFERENCE_RARAM& s) {
    store.WriteString("AUTO_RUN", YesNo(s.AUTO_RUN));
    store.WriteString("AUTO_RUN_changeName", YesNo(s.AUTO_RUN_changeName));
    store.WriteString("AUTO_RUN_nameProtocol", s.AUTO_RUN_nameProtocol);
    store.WriteString("AUTO_RUN_dirResult", s.AUTO_RUN_dirResult);
    store.WriteString("AUTO_RUN_nameTemplateResult", s.AUTO_RUN_nameTemplateResult);
}

// Passes false so that the check itself creates no key. A key with even one value counts as filled
// and is not seeded, so an integer missing from it can still fail the read.
bool KeyIsEmpty(PreferenceStore& store, const std::string& path) {
    const bool empty = !store.OpenKey(path, false) || store.ValueNames().empty();
    store.CloseKey();
    return empty;
}

void OpenForWrite(PreferenceStore& store, const std::string& path) {
    if (!store.OpenKey(path, true)) throw std::runtime_error("the key " + path + " cannot be opened");
}

// A first start: an empty key is filled with the factory values (and, for the values that
// have none, with the values before the read), so the read finds every value it needs.
// Two programs of the suite starting together on a new store would otherwise see each
// other's half-written seed; the check and the seeding run under one cross-process lock.
void SeedEmptyKeys(PreferenceStore& store) {
    platform::NamedLock seedLock("LumoraPreferencesSeed");
    platform::NamedLockGuard guard(seedLock, std::chrono::seconds(10));
    // Both keys are checked before either is written, and inside the lock, so a program that had
    // to wait sees the finished seed and not half of it.
    const bool freshPreference = KeyIsEmpty(store, Key(kPreferenceKey));
    const bool freshAutoRun = KeyIsEmpty(store, Key(kAutoRunKey));
    if (!freshPreference && !freshAutoRun) return;
    PreferenceValues seed = PreferencesBeforeRead();
    seed.Application_Dir = platform::SeedApplicationDir().string();
    SetFactoryValues(seed, seed.Application_Dir);
    if (freshPreference) {
        OpenForWrite(store, Key(kPreferenceKey));
        // The nine values from here to Application_Dir are written at seeding only.
        // WritePreferences does not touch them, so afterwards the store's own values stand.
        store.WriteInteger("Num_PeriodSort", seed.Num_PeriodSort);
        store.WriteInteger("Coef_FFT", seed.Coef_FFT);
        store.WriteString("Sts_Sort", YesNo(seed.Sts_Sort));
        store.WriteString("Sts_FFT", YesNo(seed.Sts_FFT));
        store.WriteInteger("Method_ANALYSIS", seed.Method_ANALYSIS);
        store.WriteInteger("Reference_ANALYSIS", seed.Reference_ANALYSIS);
        store.WriteInteger("Efficiency_PCR", seed.Efficiency_PCR);
        store.WriteString("Calibration_Data", YesNo(seed.Calibration_Data));
        store.WriteString("Application_Dir", seed.Application_Dir);
        WritePreferenceKeyValues(store, seed);
        store.CloseKey();
    }
    if (freshAutoRun) {
        OpenForWrite(store, Key(kAutoRunKey));
        WriteAutoRunKeyValues(store, seed.Snapshot);
        store.CloseKey();
    }
}

PreferencesResult Failure(const char* message, std::string detail) {
    return PreferencesResult{false, message, std::move(detail)};
}

}  // namespace

std::string PreferencesResult::Text() const { return detail.empty() ? message : message + "\n" + detail; }

std::string ResolveApplicationDir(const std::string& stored) {
    return stored.empty() ? platform::SeedApplicationDir().string() : stored;
}

// Works on a copy of the globals, so a field that is not read here, such as CalCoef_FromFile,
// keeps its current value when the copy is applied. An AutoRun key that does not open and an
// exception both leave before ApplyPreferences, which is what keeps the globals untouched on
// failure.
PreferencesResult ReadPreferences(PreferenceStore& store) {
    PreferenceValues v = CapturePreferences();
    PREFERENCE_RARAM& s = v.Snapshot;
    ValueReader r(store);
    try {
        // Has to run before the first Int: on a new store the required integers would be missing
        // and the read would fail.
        SeedEmptyKeys(store);
        if (store.OpenKey(Key(kPreferenceKey), true)) {
            v.Operators = r.Text("Operators");
            v.Dir_Operators = r.Text("Dir_Operators");
            v.Num_PeriodSort = r.Int("Num_PeriodSort");
            v.Coef_FFT = r.Int("Coef_FFT");
            s.Leng_LinFitting = r.Int("Leng_LinFitting");
            s.Depth_CheckLinFit = r.Int("Depth_CheckLinFit");
            v.Sts_Sort = r.Flag("Sts_Sort");
            v.Sts_FFT = r.Flag("Sts_FFT");
            v.Sts_BL = r.Flag("Sts_BL");
            s.Sts_AmplNorm = r.Flag("Sts_AmplNorm");
            s.CoefThreshold_Default = r.Int("CoefThreshold_Default");
            v.Method_ANALYSIS = r.Int("Method_ANALYSIS");
            v.Reference_ANALYSIS = r.Int("Reference_ANALYSIS");
            v.Efficiency_PCR = r.Int("Efficiency_PCR");
            s.View_CalibrationData = r.Flag("View_CalibrationData");
            v.Calibration_Data = r.Flag("Calibration_Data");
            s.BackGround_Substructed = r.Flag("BackGround_Substructed");
            s.First_Point = r.Int("First_Point");
            s.Second_Point = r.Int("Second_Point");
            v.Fitting_Data = r.Flag("Fitting_Data");
            s.View_CalibrationData_Analysis = r.Flag("View_CalibrationData_Analysis");
            s.Count_Simple_Measure = r.Int("Count_Simple_Measure");
            s.Count_Simple_Measure_32 = r.Int("Count_Simple_Measure_32");
            s.Font_Name = r.Text("Font_Name");
            s.Font_Size = r.Int("Font_Size");
            s.Font_Style = r.Text("Font_Style");
            s.Criteria_PCR = r.Int("Criteria_PCR");
            s.Automatic_Exp = r.Flag("Automatic_Exp");
            v.Application_Dir = r.Text("Application_Dir");
            s.AutoStart_Analysis = r.Flag("AutoStart_Analysis");
            s.Num_Exp_Fit = r.Int("Num_Exp_Fit");
            s.Use_DT_Norm = r.Flag("Use_DT_Norm");
            s.Use_DT_Norm_Analysis = r.Flag("Use_DT_Norm_Analysis");
            s.Style_XP = r.Flag("Style_XP") ? 1 : 0;
            s.ID_Lang = r.IntOrZero("ID_Lang");
            s.Threshold_PositiveResult = r.IntOrZero("Threshold_PositiveResult");
            s.Threshold_ValidityResult = r.IntOrZero("Threshold_ValidityResult");
            store.CloseKey();
        }
        // Forgets the last value of the first key, so that an exception from opening the next one
        // is not blamed on "Threshold_ValidityResult".
        r.Clear();
        if (!store.OpenKey(Key(kAutoRunKey), true))
            return Failure(kReadPreferencesFailedText, "the key " + Key(kAutoRunKey) + " cannot be opened");
        s.AUTO_RUN = r.Flag("AUTO_RUN");
        s.AUTO_RUN_nameProtocol = r.Text("AUTO_RUN_nameProtocol");
        s.AUTO_RUN_dirResult = r.Text("AUTO_RUN_dirResult");
        s.AUTO_RUN_nameTemplateResult = r.Text("AUTO_RUN_nameTemplateResult");
        s.AUTO_RUN_changeName = r.Flag("AUTO_RUN_changeName");
        store.CloseKey();
        v.Application_Dir = ResolveApplicationDir(v.Application_Dir);
    } catch (const std::exception& e) {
        store.CloseKey();
        std::string detail = e.what();
        // A failed read of Coef_FFT gives the detail value "Coef_FFT": followed by the exception's
        // text. With an empty name, as when seeding fails, the exception's text stands alone.
        if (!r.Current().empty()) detail = "value \"" + r.Current() + "\": " + detail;
        return Failure(kReadPreferencesFailedText, std::move(detail));
    }
    ApplyPreferences(v);
    // ApplyPreferences hands the language to Chosen_Lang only; at this read the running interface
    // has to take it as well.
    ID_Lang = s.ID_Lang;
    // Must follow ApplyPreferences, because the count comes from the Count_Simple_Measure globals
    // just set.
    UpdateExposureCount();
    return PreferencesResult{true, {}, {}};
}

PreferencesResult ReadPreferences(platform::Registry& registry) {
    RegistryPreferenceStore store(registry);
    return ReadPreferences(store);
}

// Captures the globals once, before a key is opened, so both keys are written from the same copy.
// SavedPreferences is not updated here: a caller that wants PreferencesChanged to turn false has
// to call MarkPreferencesSaved itself.
PreferencesResult WritePreferences(PreferenceStore& store) {
    const PreferenceValues v = CapturePreferences();
    try {
        if (store.OpenKey(Key(kPreferenceKey), true)) {
            WritePreferenceKeyValues(store, v);
            store.CloseKey();
        }
        OpenForWrite(store, Key(kAutoRunKey));
        WriteAutoRunKeyValues(store, v.Snapshot);
        store.CloseKey();
    } catch (const std::exception& e) {
        store.CloseKey();
        return Failure(kWritePreferencesFailedText, e.what());
    }
    return PreferencesResult{true, {}, {}};
}

PreferencesResult WritePreferences(platform::Registry& registry) {
    RegistryPreferenceStore store(registry);
    return WritePreferences(store);
}

}  // namespace lumora
