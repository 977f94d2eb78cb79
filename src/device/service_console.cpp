/*
 * Carries out one Enter in the console memo: takes the command from the last line, sends it over
 * the instrument link and appends the answer and a new prompt. LastCommand and Target stay between
 * calls.
 */
#include "device/service_console.h"

#include "shell/text_lines.h"

namespace lumora {

namespace {

// Runs before the new lines are appended, so the memo can hold 80 lines plus two, 82, until the
// next Enter.
void TrimMemo(std::vector<std::string>& lines) {
    if (lines.size() > ServiceConsole::kMaxMemoLines)
        lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(ServiceConsole::kMaxMemoLines));
}

}  // namespace

bool ServiceConsole::Enter(std::vector<std::string>& lines, InstrumentLink* link, const ConsoleTexts& texts) {
    if (lines.empty()) lines.emplace_back(">");
    std::string command = lines.back().size() > 1 ? lines.back().substr(1) : std::string();
    if (TrimText(command).empty()) {
        command = LastCommand;
        lines.back() = ">" + command;
    } else if (command.size() > kMaxCommandLength) {
        // The controller would take only a part of it: nothing goes out.
        TrimMemo(lines);
        lines.push_back(">" + texts.tooLong);
        lines.emplace_back(">");
        return false;
    } else {
        LastCommand = command;
    }
    // Target is overwritten, not just bypassed, so the bulk target also stays for later commands.
    if (link && link->MainFormState().DeviceType == kDeviceType32) Target = kTargetBulk;
    std::string answer;
    const bool ok = link && link->SendDeviceCommand(command, answer, Target);
    std::string result = ok ? answer : texts.noAnswer;
    TrimMemo(lines);
    // Strips one ending LF CR, in just that order.
    if (result.size() >= 2 && result.compare(result.size() - 2, 2, "\n\r") == 0) result.resize(result.size() - 2);
    if (!ok) result.insert(0, ">");
    lines.push_back(result);
    lines.emplace_back(">");
    return ok;
}

}  // namespace lumora
