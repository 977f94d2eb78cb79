// The outside wait windows shown around long operations: started when none is open, closed by
// pressing its "close" control. Failures are ignored; the wait window is only a courtesy.
#pragma once

#include <filesystem>
#include <string>

namespace lumora {

inline constexpr const char* kWaitWindowClass = "TForm_Wait";
inline constexpr const char* kWaitWindowCloseCaption = "close";
inline constexpr const char* kWaitWindowProgram = "lumora-wait";

// Starts the wait-window program unless a window of its class exists (or a copy this process
// started is still coming up). True when it started one.
bool ShowWaitWindow();

// Presses the wait window's "close" control, or asks the window to close when it has none.
void CloseWaitWindow();

// The load splash (TForm_LoadProgram) of the same program: a strip with its text and the
// animation of `picture` (nine frames side by side), shown while the window's own thread is
// busy with the instrument, closed by WM_CLOSE to its class.
inline constexpr const char* kLoadSplashClass = "TForm_LoadProgram";
bool ShowLoadSplash(const std::string& text, const std::filesystem::path& picture);
void CloseLoadSplash();

}  // namespace lumora
