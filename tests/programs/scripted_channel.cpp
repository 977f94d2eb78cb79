/*
 * Plays the thermal controller for upload tests: it stores the program lines it is sent and
 * answers the read-back commands from them. XPRG starts a new program, XLEV lines collect, and the
 * next XCYC, XHLD or XPAU closes them into a block. Levels are kept in one list across blocks, so
 * a reader needs the blocks' level counts to split it.
 */
#include "scripted_channel.h"

#include "programs/program_line.h"

namespace lumora::test {

bool ThermalControllerModel::SendDeviceCommand(const std::string& command, std::string& answer, int) {
    Received.push_back(command);
    // True only for commands that start with the prefix; an empty prefix lets every command
    // through.
    if (command.rfind(prefix_, 0) != 0) {
        answer = "-1";
        return false;
    }
    const std::string line = command.substr(prefix_.size());
    const std::string keyword = ProgramLineKeyword(line);
    const auto n = ProgramLineNumbers(line, 6);
    answer = "0";
    if (keyword == "XPRG") {
        header_ = n.size() > 0 ? n[0] : 0;
        volume_ = n.size() > 1 ? n[1] : 0;
        gradient_ = n.size() > 2 ? n[2] : 0;
        blocks_.clear();
        levels_.clear();
        pendingLevels_ = 0;
    } else if (keyword == "XLEV") {
        std::string fields;
        // Keeps the numbers alone, joined by single blanks, ready to be the answer to XGL.
        for (int v : n) fields += (fields.empty() ? "" : " ") + std::to_string(v);
        levels_.push_back(fields);
        ++pendingLevels_;
    } else if (keyword == "XCYC" || keyword == "XHLD" || keyword == "XPAU") {
        const int kind = keyword == "XCYC" ? 1 : keyword == "XPAU" ? 2 : 3;
        blocks_.push_back({keyword == "XCYC" && !n.empty() ? n[0] : 1, kind, pendingLevels_});
        pendingLevels_ = 0;
    } else if (keyword == "XSAV") {
        name_ = line.size() > 5 ? line.substr(5) : std::string();
    } else if (keyword == "XGP") {
        answer = std::to_string(header_) + " " + std::to_string(volume_) + " " + std::to_string(blocks_.size()) +
                 " 0 " + std::to_string(gradient_);
    } else if (keyword == "XGB") {
        // Without a number the index is one past the end and is refused below; a negative number
        // turns into a huge unsigned one and is refused too.
        const std::size_t b = n.empty() ? blocks_.size() : static_cast<std::size_t>(n[0]);
        if (b >= blocks_.size()) {
            answer = "-1";
            return false;
        }
        answer = std::to_string(blocks_[b].Cycles) + " " + std::to_string(blocks_[b].Kind) + " " +
                 std::to_string(blocks_[b].Levels);
    } else if (keyword == "XGL") {
        const std::size_t i = n.empty() ? levels_.size() : static_cast<std::size_t>(n[0]);
        if (i >= levels_.size()) {
            answer = "-1";
            return false;
        }
        answer = levels_[i];
    } else if (keyword == "XGN") {
        answer = name_;
    }
    return true;
}

}  // namespace lumora::test
