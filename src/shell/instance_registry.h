// One main-program instance per mode: every instance registers, beside its captioned main
// window, a window that names its mode in words no language changes, so a second start finds
// the instance of a mode whatever language either process reads its captions in. The decision
// to start or to hand over and the registration run under one named lock, so two starts at the
// same moment cannot both become the instance of one mode.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/named_lock.h"
#include "platform/winmsg.h"

namespace lumora {

inline constexpr const char* kMainWindowClass = "TMainForm";
inline constexpr const char* kStartupFormClass = "TAbout_Form";
// Class of the mode registration; its caption is InstanceMarkerCaption.
inline constexpr const char* kInstanceMarkerClass = "TMainForm_Instance";
// Named lock held around finding the instances, deciding and registering.
inline constexpr const char* kInstanceLockName = "ZentrivoInstances";
inline constexpr std::chrono::milliseconds kInstanceLockTimeout{10000};

enum class InstanceMode { Instrument, Archive };

// "instrument" or "archive" while the main window carries the plain caption of its mode;
// once the caption differs (an instrument-mode window that opened an instrument carries its
// serial) the caption is appended after ":", so the instance is no longer found for its mode.
std::string InstanceMarkerCaption(InstanceMode mode, const std::string& windowCaption, const std::string& plainCaption);

// The main windows of the instances registered for each mode (0 when there is none).
struct OpenInstances {
    platform::WindowHandle Instrument = 0;
    platform::WindowHandle Archive = 0;
};
OpenInstances FindOpenInstances();

// True when another copy shows its start-up form.
bool StartupFormOpen();

// The entry's choice.
struct EntryDecision {
    enum class Kind { EndStartupFormOpen, HandOff, Start } kind = Kind::Start;
    platform::WindowHandle target = 0;               // HandOff: the window to bring up
    InstanceMode captionMode = InstanceMode::Instrument;  // WindowCaption: the caption of this mode
    bool archiveTitle = false;                       // application title: the archive-mode caption
};
// No arguments or an import start: the instrument-mode window, but only when instances of
// both modes exist; any other arguments: the archive-mode window when it exists.
EntryDecision DecideEntry(bool hasArguments, bool importStart, bool startupFormOpen, const OpenInstances& open);

// The first show's choice once the mode is known: the window to bring up, or 0 to start.
// An instrument-mode start with "/ImportTests" never hands over.
platform::WindowHandle FirstShowHandOffTarget(InstanceMode mode, bool importTests, const OpenInstances& open);

// Brings a running instance up: MSG_RESTORE_WINDOW (1026, no arguments), waiting for its answer.
bool HandOffTo(platform::WindowHandle target);

// A start of the program in the other mode places the window it brings: the instrument-mode
// window when none exists yet, else the archive-mode window when none exists; none when both
// exist (the start only hands over).
std::optional<InstanceMode> ModeToPlaceAfterStart(const OpenInstances& open);
// The main window of that mode now (0 while there is none).
platform::WindowHandle InstanceWindow(const OpenInstances& open, InstanceMode mode);

// The mode registration of this process; unregistered when destroyed.
class InstanceRegistration {
public:
    InstanceRegistration(InstanceMode mode, std::string plainCaption, const std::string& windowCaption);
    ~InstanceRegistration();
    InstanceRegistration(const InstanceRegistration&) = delete;
    InstanceRegistration& operator=(const InstanceRegistration&) = delete;

    InstanceMode Mode() const { return mode_; }
    // Follows a caption change of the main window.
    void CaptionChanged(const std::string& windowCaption);
    platform::WindowHandle Handle() const;

private:
    InstanceMode mode_;
    std::string plainCaption_;
    std::unique_ptr<platform::MessageWindow> marker_;
};

// The named lock of the instance decision, held while alive.
class InstanceDecisionLock {
public:
    InstanceDecisionLock();
    // False when the lock could not be had within kInstanceLockTimeout (the decision then
    // goes on without it rather than leave the user without a program).
    bool Locked() const { return guard_ && guard_->Locked(); }

private:
    platform::NamedLock lock_;
    std::unique_ptr<platform::NamedLockGuard> guard_;
};

}  // namespace lumora
