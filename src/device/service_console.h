// The service console's command line: the typed line after the prompt goes to the chosen
// controller through the command routine, and the memo gets the answer and a new prompt.
// Enter on an empty prompt repeats the last command; a line longer than a controller takes
// is not sent.
#pragma once

#include <string>
#include <vector>

#include "device/instrument_link.h"

namespace lumora {

struct ConsoleTexts {
    std::string noAnswer;  // shown (after ">") when the exchange failed
    std::string tooLong;   // shown (after ">") for a line that was not sent
};

class ServiceConsole {
public:
    static constexpr std::size_t kMaxMemoLines = 80;

    // The controller target of the next command; the thermal controller at start.
    int Target = kTargetThermal;
    // The last command sent.
    std::string LastCommand;

    // Enter in the memo `lines` (the last one is the prompt ">" with the typed command).
    // Sends the command (target -1 on the 32-position instrument), drops the oldest lines
    // down to 80 and appends the answer and a new prompt. Returns true when an answer came.
    bool Enter(std::vector<std::string>& lines, InstrumentLink* link, const ConsoleTexts& texts);
};

}  // namespace lumora
