// Helpers of the widget tests: waiting for a condition while the event loop runs, answering the
// next modal box, and a program folder with the installed data and the English language file.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lumora::test {

// Runs the event loop until the condition holds or the time-out passes; the condition's value.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 10000);

// Closes the next modal dialog or box that appears (Escape), remembering its text.
void AnswerNextModal(std::string* text = nullptr);

// Points the suite's program and data folders at the build tree unless the environment does.
void UseBuildTree();

// Starts Zentrivo with the arguments and waits up to 90 s for it to end: its exit code, or
// nothing when it did not end (it is then killed). With errorOutput, what it wrote to its
// error output.
std::optional<int> RunZentrivo(const std::vector<std::string>& args, std::string* errorOutput = nullptr);
// The same for a start that stays up after its job: once what it wrote to its error output
// satisfies `said`, it gets SIGTERM (the program closes in order on it).
std::optional<int> RunZentrivoUntil(const std::vector<std::string>& args, const std::function<bool(const std::string&)>& said,
                                    std::string* errorOutput);

// Before Zentrivo processes are started: the offscreen platform, the build tree, the program
// folder seeded and the registry filled with the factory values of a first start (two first
// starts at once would race on that); whether the preferences were read.
bool PrepareProgramStarts();

// Seeds the program folder, reads the preferences (first start) and sets the English file.
void PrepareProgramFolder();

}  // namespace lumora::test
