// The entry of the main program up to the start of its windows: the import-start test, the
// start-up form of another copy, the program folder and the language from the registry, the
// two mode captions from that language's file, and the hand-over to a running instance.
#pragma once

#include <string>
#include <vector>

#include "shell/instance_registry.h"

namespace lumora {

struct EntryCaptions {
    std::string ApplicationDir;
    int IdLang = 0;
    std::string FormRun_caption;
    std::string FormArchive_caption;
};

// "\Preference" of the registry (created when missing): Application_Dir (the seeded program
// folder when it is empty) and ID_Lang (0 when missing or unreadable); then the captions of the
// keys "FormRun_caption" and "FormArchive_caption" of the common message section of that
// language's file.
EntryCaptions ReadEntryCaptions();

struct EntryPlan {
    enum class Kind { EndStartupFormOpen, HandedOff, Start } kind = Kind::Start;
    EntryCaptions captions;
    std::string WindowCaption;     // Start: the caption of this instance's main window
    std::string ApplicationTitle;  // Start: the archive caption with arguments, else the instrument one
    int ExitCode() const { return kind == Kind::Start ? 0 : 1; }
};

// The whole entry decision; arguments exclude the program's own path. A hand-over sends the
// running instance MSG_RESTORE_WINDOW; the command line is not passed on.
EntryPlan PlanEntry(const std::vector<std::string>& args);

}  // namespace lumora
