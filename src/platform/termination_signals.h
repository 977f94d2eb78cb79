// SIGTERM and SIGHUP (a logout, "timeout", "kill") turned into a readable descriptor, so that a
// program's event loop ends it in order: the default end skips every clean-up, the removal of
// the private temp folder included.
#pragma once

namespace lumora::platform {

// Installs the handlers of both signals (once) and returns the descriptor that becomes readable
// when one of them came; -1 when it cannot be made (the signals then keep their default).
int TerminationSignalFd();

// Empties the descriptor: the last signal that came, or 0 when none was pending.
int TakeTerminationSignal();

}  // namespace lumora::platform
