/*
 * Runs a test inside a temporary directory and reads back the Torlund.log written there. SetUp has
 * to come before anything is logged, and TearDown returns to the earlier directory. A search
 * splits the log into messages and compares them whole, so part of a message does not match.
 */
#include "protodb/torlund_fixture.h"

#include <algorithm>
#include <sstream>

namespace lumora::test {

void TorlundTest::SetUp()
{
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.Path());
}

void TorlundTest::TearDown()
{
    std::filesystem::current_path(previous_);
}

std::string TorlundTest::LogText() const
{
    const auto file = dir_.Path() / "Torlund.log";
    if (!std::filesystem::is_regular_file(file)) return {};
    return ReadFileBytes(file);
}

std::vector<std::string> TorlundTest::LogMessages() const
{
    std::vector<std::string> messages;
    std::istringstream lines(LogText());
    std::string line;
    while (std::getline(lines, line)) {
        // The message starts after the second tab and bar: "a\t|b\t|text" gives "text". A line
        // with fewer marks is kept whole.
        const auto first = line.find("\t|");
        const auto second = first == std::string::npos ? first : line.find("\t|", first + 2);
        messages.push_back(second == std::string::npos ? line : line.substr(second + 2));
    }
    return messages;
}

bool TorlundTest::LogHas(const std::string& message) const
{
    const auto messages = LogMessages();
    return std::find(messages.begin(), messages.end(), message) != messages.end();
}

void TorlundTest::ClearLog() const
{
    WriteFileBytes(dir_.Path() / "Torlund.log", "");
}

}  // namespace lumora::test
