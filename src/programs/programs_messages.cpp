/*
 * Gathers the message constants and one entry per listed decline reason in a single table, built
 * on the first call and returned by reference.
 */
#include "programs/programs_messages.h"

#include "programs/program_device.h"

namespace lumora {

const std::vector<ProgramsMessage>& ProgramsMessages() {
    // The lambda lets the list grow in a loop before it becomes const; C++ runs this
    // initialisation once, even if several threads call together.
    static const std::vector<ProgramsMessage> messages = [] {
        std::vector<ProgramsMessage> list = {kBootCodeProgramMessage, kProgramLineMessage, kProgramTextLineMessage, kProgramRangeMessage,
                                             kProgramFileMessage};
        // Every reason but None has an explanation; a reason added to DtNormDecline belongs here too.
        for (const DtNormDecline reason : {DtNormDecline::NoMeasuringBlock, DtNormDecline::AlreadyNormalised,
                                           DtNormDecline::NotAProgram, DtNormDecline::TooManyLevels,
                                           DtNormDecline::StepsWouldRestart})
            list.push_back({"Programs", DtNormDeclineKey(reason), nullptr});
        return list;
    }();
    return messages;
}

}  // namespace lumora
