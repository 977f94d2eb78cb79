/*
 * Checks how a starting program chooses between opening its own window and handing over to one
 * already open. The first tests feed made-up window handles to the decision functions, where 0
 * stands for no window. The later ones use live message windows and a named lock: a registration
 * makes the window findable under its mode, a caption change can hide it again, and the end of the
 * registration withdraws it.
 */
#include <gtest/gtest.h>

#include "platform/winmsg.h"
#include "shell/instance_registry.h"

namespace lumora {
namespace {

using Kind = EntryDecision::Kind;

TEST(InstanceRegistry, EntryHandsOverByTheTable) {
    const OpenInstances none{};
    const OpenInstances instrumentOnly{11, 0};
    const OpenInstances archiveOnly{0, 22};
    const OpenInstances both{11, 22};
    struct Case {
        bool hasArguments, importStart, startupFormOpen;
        OpenInstances open;
        Kind kind;
        platform::WindowHandle target;
        InstanceMode captionMode;
    };
    // Without arguments the start hands over only if both modes are open, and then to the
    // instrument window, 11. An import start with both open goes there too. With arguments but no
    // import start, an open archive window, 22, is enough. An open startup form ends the start
    // whatever windows are open.
    for (const auto& c : std::vector<Case>{
             {false, false, false, none, Kind::Start, 0, InstanceMode::Instrument},
             {false, false, false, instrumentOnly, Kind::Start, 0, InstanceMode::Instrument},
             {false, false, false, archiveOnly, Kind::Start, 0, InstanceMode::Instrument},
             {false, false, false, both, Kind::HandOff, 11, InstanceMode::Instrument},
             {true, true, false, both, Kind::HandOff, 11, InstanceMode::Instrument},
             {true, true, false, instrumentOnly, Kind::Start, 0, InstanceMode::Instrument},
             {true, false, false, archiveOnly, Kind::HandOff, 22, InstanceMode::Archive},
             {true, false, false, instrumentOnly, Kind::Start, 0, InstanceMode::Archive},
             {true, false, true, none, Kind::EndStartupFormOpen, 0, InstanceMode::Instrument},
             {false, false, true, both, Kind::EndStartupFormOpen, 0, InstanceMode::Instrument},
         }) {
        const auto d = DecideEntry(c.hasArguments, c.importStart, c.startupFormOpen, c.open);
        EXPECT_EQ(d.kind, c.kind);
        // The target and caption columns are mere fillers in the rows with this outcome.
        if (d.kind == Kind::EndStartupFormOpen) continue;
        EXPECT_EQ(d.target, c.target);
        EXPECT_EQ(d.captionMode, c.captionMode);
        EXPECT_EQ(d.archiveTitle, c.hasArguments);
    }
}

TEST(InstanceRegistry, FirstShowHandsOverToTheWindowOfItsMode) {
    const OpenInstances instrumentOnly{11, 0};
    EXPECT_EQ(FirstShowHandOffTarget(InstanceMode::Instrument, false, instrumentOnly), 11);
    // With the flag set the instrument window is no longer a target, while the archive case below
    // still hands over.
    EXPECT_EQ(FirstShowHandOffTarget(InstanceMode::Instrument, true, instrumentOnly), 0);
    EXPECT_EQ(FirstShowHandOffTarget(InstanceMode::Archive, false, instrumentOnly), 0);
    EXPECT_EQ(FirstShowHandOffTarget(InstanceMode::Archive, true, OpenInstances{0, 22}), 22);
}

TEST(InstanceRegistry, AStartInTheOtherModePlacesTheWindowOfTheModeThatHasNone) {
    struct Case {
        OpenInstances open;
        std::optional<InstanceMode> placed;
    };
    // Instrument comes first when neither mode has a window, and with both open there is nothing
    // to place.
    for (const Case& c : {Case{{0, 0}, InstanceMode::Instrument}, Case{{5, 0}, InstanceMode::Archive},
                          Case{{0, 6}, InstanceMode::Instrument}, Case{{5, 6}, std::nullopt}}) {
        EXPECT_EQ(ModeToPlaceAfterStart(c.open), c.placed) << c.open.Instrument << " " << c.open.Archive;
    }
}

TEST(InstanceRegistry, MarkerNamesTheModeWhateverTheCaptionLanguage) {
    EXPECT_EQ(InstanceMarkerCaption(InstanceMode::Instrument, "Работа", "Работа"), "instrument");
    EXPECT_EQ(InstanceMarkerCaption(InstanceMode::Archive, "Archive", "Archive"), "archive");
    // This caption differs from the plain one given third, so it follows the mode word after a
    // colon; equal captions leave the bare word.
    EXPECT_EQ(InstanceMarkerCaption(InstanceMode::Instrument, "Run_A123", "Run"), "instrument:Run_A123");
}

TEST(InstanceRegistry, RegisteredInstanceIsFoundUntilItHoldsAnInstrument) {
    std::atomic<int> restores{0};
    platform::MessageWindow main(kMainWindowClass, "Lumora_PCR", [&](const platform::WindowMessage& m) -> std::int64_t {
        if (m.message == platform::MSG_RESTORE_WINDOW) ++restores;
        return 0;
    });
    // The window exists already, but without a registration it is not found.
    EXPECT_EQ(FindOpenInstances().Instrument, 0);
    {
        InstanceRegistration registration(InstanceMode::Instrument, "Lumora_PCR", "Lumora_PCR");
        const auto open = FindOpenInstances();
        EXPECT_EQ(open.Instrument, main.Handle());
        EXPECT_EQ(open.Archive, 0);
        EXPECT_TRUE(HandOffTo(open.Instrument));
        // The count is read right after HandOffTo returns, so the restore message must have been
        // handled by then.
        EXPECT_EQ(restores.load(), 1);

        registration.CaptionChanged("Lumora_PCR_A0001");
        EXPECT_EQ(FindOpenInstances().Instrument, 0);
        registration.CaptionChanged("Lumora_PCR");
        EXPECT_EQ(FindOpenInstances().Instrument, main.Handle());
    }
    // The window is still alive here; the end of the registration's scope is what took it out of
    // the search.
    EXPECT_EQ(FindOpenInstances().Instrument, 0);
    EXPECT_FALSE(StartupFormOpen());
    platform::MessageWindow startup(kStartupFormClass, "", [](const platform::WindowMessage&) -> std::int64_t { return 0; });
    EXPECT_TRUE(StartupFormOpen());
}

TEST(InstanceRegistry, DecisionLockIsHeldByOneAtATime) {
    InstanceDecisionLock first;
    ASSERT_TRUE(first.Locked());
    // Starts as true so that a thread that never stored its result would fail the check.
    std::atomic<bool> otherLocked{true};
    std::thread other([&] {
        platform::NamedLock lock(kInstanceLockName);
        otherLocked = lock.TryLockFor(std::chrono::milliseconds(50));
        if (otherLocked) lock.Unlock();
    });
    other.join();
    EXPECT_FALSE(otherLocked.load());
}

}  // namespace
}  // namespace lumora
