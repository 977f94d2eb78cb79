/*
 * Builds each log line in full and writes it with one call, stamped with the milliseconds since
 * loading. ResetLog truncates the file, while WriteLogLine appends to it; both return quietly if
 * it cannot be opened.
 */
#include "protodb/torlund_log.h"

#include <chrono>
#include <cstdio>

namespace lumora::torlund {

namespace {

// The start is a local static, so code that logs while other globals are still being initialised
// gets a valid time whatever the order. The steady clock keeps the stamps from jumping when the
// system time is set.
const std::chrono::steady_clock::time_point& RunTimeStart()
{
    static const auto start = std::chrono::steady_clock::now();
    return start;
}

// Makes the clock start when the library is loaded, not at the first line.
const bool kStartTaken = (RunTimeStart(), true);

}  // namespace

int64_t ElapsedMilliseconds()
{
    (void)kStartTaken;
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 RunTimeStart())
        .count();
}

void WriteLogLine(std::string_view sourceFile, int sourceLine, std::string_view message)
{
    const auto slash = sourceFile.find_last_of('/');
    if (slash != std::string_view::npos) sourceFile.remove_prefix(slash + 1);
    std::string line = std::to_string(ElapsedMilliseconds());
    line += "\t|";
    line += sourceFile;
    line += '(';
    line += std::to_string(sourceLine);
    line += ")\t|";
    line += message;
    line += '\n';
    std::FILE* file = std::fopen(kLogFileName, "ab");
    if (!file) return;
    std::fwrite(line.data(), 1, line.size(), file);
    std::fclose(file);
}

void ResetLog()
{
    std::FILE* file = std::fopen(kLogFileName, "wb");
    if (!file) return;
    std::fputc('\n', file);
    std::fclose(file);
}

}  // namespace lumora::torlund
