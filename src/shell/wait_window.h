// The outside wait window shown around long operations: started when none is open, closed by
// pressing its "close" control. Failures are ignored; the wait window is only a courtesy.
#pragma once

namespace lumora {

inline constexpr const char* kWaitWindowClass = "TForm_Wait";
inline constexpr const char* kWaitWindowCloseCaption = "close";
inline constexpr const char* kWaitWindowProgram = "lumora-wait";

// Starts the wait-window program unless a window of its class exists (or a copy this process
// started is still coming up). True when it started one.
bool ShowWaitWindow();

// Presses the wait window's "close" control, or asks the window to close when it has none.
void CloseWaitWindow();

}  // namespace lumora
