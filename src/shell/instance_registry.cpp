/*
 * Lets running copies of the program find one another through marker windows and decides whether a
 * new start hands over to one of them. An InstanceRegistration keeps a marker whose caption tells
 * its mode; FindOpenInstances reads the markers and matches each to a main window by process id.
 * DecideEntry and FirstShowHandOffTarget only choose from that snapshot, and HandOffTo sends the
 * message. InstanceDecisionLock is meant to be held around looking and deciding, so that two
 * starts do not decide at once.
 */
#include "shell/instance_registry.h"

namespace lumora {

namespace {

const char* ModeWord(InstanceMode mode) { return mode == InstanceMode::Instrument ? "instrument" : "archive"; }

// The main window of the process that registered the marker.
platform::WindowHandle MainWindowOf(const platform::WindowInfo& marker) {
    for (const auto& window : platform::EnumWindows(kMainWindowClass)) {
        if (window.pid == marker.pid) return window.handle;
    }
    // Zero means that process has no main window at the moment.
    return 0;
}

}  // namespace

std::string InstanceMarkerCaption(InstanceMode mode, const std::string& windowCaption, const std::string& plainCaption) {
    std::string caption = ModeWord(mode);
    // With an unchanged caption the marker reads just "archive"; with window caption "Run 5" it
    // reads "archive:Run 5". FindOpenInstances compares whole captions, so only the bare word
    // makes a copy count as open.
    if (windowCaption != plainCaption) caption += ":" + windowCaption;
    return caption;
}

OpenInstances FindOpenInstances() {
    OpenInstances open;
    for (const auto& marker : platform::EnumWindows(kInstanceMarkerClass)) {
        platform::WindowHandle* slot = nullptr;
        if (marker.caption == ModeWord(InstanceMode::Instrument)) slot = &open.Instrument;
        if (marker.caption == ModeWord(InstanceMode::Archive)) slot = &open.Archive;
        // The first marker with a main window keeps the slot. One whose window was not found
        // leaves 0, so a later marker of the same mode can still fill it.
        if (!slot || *slot != 0) continue;
        *slot = MainWindowOf(marker);
    }
    return open;
}

bool StartupFormOpen() { return platform::FindWindow(kStartupFormClass, "") != 0; }

EntryDecision DecideEntry(bool hasArguments, bool importStart, bool startupFormOpen, const OpenInstances& open) {
    EntryDecision decision;
    // An open start-up form ends the new start before anything else is weighed; target keeps its
    // default.
    if (startupFormOpen) {
        decision.kind = EntryDecision::Kind::EndStartupFormOpen;
        return decision;
    }
    decision.archiveTitle = hasArguments;
    if (!hasArguments || importStart) {
        decision.captionMode = InstanceMode::Instrument;
        // A start without arguments or for an import hands over only when both modes are taken.
        // With one of them free, target stays unset and the program starts.
        if (open.Instrument != 0 && open.Archive != 0) decision.target = open.Instrument;
    } else {
        decision.captionMode = InstanceMode::Archive;
        decision.target = open.Archive;
    }
    decision.kind = decision.target != 0 ? EntryDecision::Kind::HandOff : EntryDecision::Kind::Start;
    return decision;
}

platform::WindowHandle FirstShowHandOffTarget(InstanceMode mode, bool importTests, const OpenInstances& open) {
    // In instrument mode a test import never hands over, even when an instrument copy is open.
    if (mode == InstanceMode::Instrument) return importTests ? 0 : open.Instrument;
    return open.Archive;
}

bool HandOffTo(platform::WindowHandle target) {
    return platform::SendMessage(target, platform::MSG_RESTORE_WINDOW, 0, 0).Ok();
}

std::optional<InstanceMode> ModeToPlaceAfterStart(const OpenInstances& open) {
    // Instrument is offered first; nothing is returned once both modes are taken.
    if (open.Instrument == 0) return InstanceMode::Instrument;
    if (open.Archive == 0) return InstanceMode::Archive;
    return std::nullopt;
}

platform::WindowHandle InstanceWindow(const OpenInstances& open, InstanceMode mode) {
    return mode == InstanceMode::Instrument ? open.Instrument : open.Archive;
}

InstanceRegistration::InstanceRegistration(InstanceMode mode, std::string plainCaption, const std::string& windowCaption)
    : mode_(mode), plainCaption_(std::move(plainCaption)) {
    marker_ = std::make_unique<platform::MessageWindow>(
        kInstanceMarkerClass, InstanceMarkerCaption(mode_, windowCaption, plainCaption_),
        [](const platform::WindowMessage&) -> std::int64_t { return 0; });
}

InstanceRegistration::~InstanceRegistration() = default;

void InstanceRegistration::CaptionChanged(const std::string& windowCaption) {
    // Needs calling on each change of the window caption, because other copies judge this one by
    // the marker's text.
    marker_->SetCaption(InstanceMarkerCaption(mode_, windowCaption, plainCaption_));
}

platform::WindowHandle InstanceRegistration::Handle() const { return marker_->Handle(); }

InstanceDecisionLock::InstanceDecisionLock() : lock_(kInstanceLockName) {
    try {
        guard_ = std::make_unique<platform::NamedLockGuard>(lock_, kInstanceLockTimeout);
    } catch (const std::exception&) {
        // When the lock cannot be had, for example after the timeout, the guard stays empty and
        // the start goes on without it.
        guard_.reset();
    }
}

}  // namespace lumora
