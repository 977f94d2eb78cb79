// Command channels for the program operations' tests: one that records every command and
// plays scripted answers, and a small thermal controller that keeps an uploaded program and
// answers the read-back commands from it.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "programs/program_device.h"

namespace lumora::test {

struct SentCommand {
    std::string Command;
    int Target = 0;
    bool operator==(const SentCommand&) const = default;
};

class ScriptedChannel : public DeviceCommandChannel {
public:
    struct Answer {
        bool Ok = true;
        std::string Text;
    };
    // Answer to a command not scripted below.
    Answer Default{true, "0"};
    // Answers by exact command text (with any "+" prefix).
    std::map<std::string, Answer> Answers;

    bool SendDeviceCommand(const std::string& command, std::string& answer, int target) override {
        Sent.push_back({command, target});
        const auto it = Answers.find(command);
        const Answer& a = it == Answers.end() ? Default : it->second;
        answer = a.Ok ? a.Text : "-1";
        return a.Ok;
    }

    std::vector<std::string> Commands() const {
        std::vector<std::string> out;
        for (const auto& s : Sent) out.push_back(s.Command);
        return out;
    }

    std::vector<SentCommand> Sent;
};

// Keeps the program lines it is sent (from "XPRG" on) and answers "XGP", "XGB n", "XGL n" and
// "XGN" the way the instrument does: block kinds 1 cycle, 2 pause, 3 hold.
class ThermalControllerModel : public DeviceCommandChannel {
public:
    explicit ThermalControllerModel(std::string prefix = {}) : prefix_(std::move(prefix)) {}

    bool SendDeviceCommand(const std::string& command, std::string& answer, int target) override;

    std::vector<std::string> Received;

private:
    struct Block {
        int Cycles = 1;
        int Kind = 1;
        int Levels = 0;
    };
    std::string prefix_;
    int header_ = 0, volume_ = 0, gradient_ = 0;
    std::vector<Block> blocks_;
    std::vector<std::string> levels_;
    std::string name_;
    int pendingLevels_ = 0;
};

}  // namespace lumora::test
