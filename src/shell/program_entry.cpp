#include "shell/program_entry.h"

#include "platform/paths.h"
#include "platform/registry.h"
#include "shell/command_line.h"
#include "shell/language_file.h"
#include "shell/preferences_registry.h"

namespace lumora {

EntryCaptions ReadEntryCaptions() {
    EntryCaptions captions;
    std::string stored;
    try {
        platform::Registry registry;
        if (registry.OpenKey(platform::RegKey("\\Preference"), true)) {
            stored = registry.ReadString("Application_Dir");
            if (registry.ValueExists("ID_Lang")) captions.IdLang = registry.ReadInteger("ID_Lang");
            registry.CloseKey();
        }
    } catch (const std::exception&) {
        // A damaged store or a mistyped value: the entry goes on with what it has; the main
        // window's read of the preferences reports the store's damage.
    }
    captions.ApplicationDir = ResolveApplicationDir(stored);
    const auto languageFile = platform::JoinAppPath(captions.ApplicationDir, "\\" + LanguageFileName(captions.IdLang));
    captions.FormRun_caption = GetMessageText(std::nullopt, "FormRun_caption", languageFile);
    captions.FormArchive_caption = GetMessageText(std::nullopt, "FormArchive_caption", languageFile);
    return captions;
}

EntryPlan PlanEntry(const std::vector<std::string>& args) {
    EntryPlan plan;
    const bool importStart = IsImportStart(args);
    // The look for another copy's start-up form is made under the lock that copy holds while
    // it makes that form's window, so a start at the same moment cannot miss it.
    InstanceDecisionLock lock;
    if (StartupFormOpen()) {
        plan.kind = EntryPlan::Kind::EndStartupFormOpen;
        return plan;
    }
    plan.captions = ReadEntryCaptions();
    const EntryDecision decision = DecideEntry(!args.empty(), importStart, false, FindOpenInstances());
    // A window that went away between the search and the message cannot be brought up:
    // this process then starts instead of leaving the user with nothing.
    if (decision.kind == EntryDecision::Kind::HandOff && HandOffTo(decision.target)) {
        plan.kind = EntryPlan::Kind::HandedOff;
        return plan;
    }
    plan.WindowCaption = decision.captionMode == InstanceMode::Instrument ? plan.captions.FormRun_caption
                                                                          : plan.captions.FormArchive_caption;
    plan.ApplicationTitle = decision.archiveTitle ? plan.captions.FormArchive_caption : plan.captions.FormRun_caption;
    return plan;
}

}  // namespace lumora
