// The library's text log Torlund.log in the current directory: one line per call, opened,
// written and closed each time, so that a crash loses nothing and a failed write stops nothing.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

namespace lumora::torlund {

inline constexpr const char* kLogFileName = "Torlund.log";

// Milliseconds since the library's run time started.
int64_t ElapsedMilliseconds();

// Appends "<ms>\t|<file>(<line>)\t|<message>\n"; file is reduced to its name.
void WriteLogLine(std::string_view sourceFile, int sourceLine, std::string_view message);

// Empties the log and writes one newline (done when the library is attached).
void ResetLog();

template <typename... Parts>
void LogParts(std::string_view sourceFile, int sourceLine, const Parts&... parts)
{
    std::ostringstream message;
    ((message << parts), ...);
    WriteLogLine(sourceFile, sourceLine, message.str());
}

inline constexpr const char* kBeginOfFunction = "------------Begin of function ";
inline constexpr const char* kEndOfFunction = "--------------End of function ";
inline constexpr const char* kExceptionBanner = "################ Exception #############";
inline constexpr const char* kBadConnection = "Bad connection, returning";

}  // namespace lumora::torlund

#define TL_LOG(...) ::lumora::torlund::LogParts(__FILE__, __LINE__, __VA_ARGS__)
