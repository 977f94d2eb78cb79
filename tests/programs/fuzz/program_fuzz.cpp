// libFuzzer target of the amplification program text: any bytes opened as a program file (the
// older bracketed form converted), checked as a program, parsed into its summary and drawn as
// the Program page chart and text image, and given the dT-normalisation rewrite of a run start.
#include <cstddef>
#include <cstdint>

#include "programs/program_device.h"
#include "programs/program_drawing.h"
#include "programs/program_file.h"
#include "programs/program_line.h"
#include "programs/program_text.h"
#include "support/fuzz_support.h"

namespace {

using namespace lumora;

void Draw(std::string_view text) {
    InfoProgram info;
    const std::vector<std::string> lines = ProgramTextLines(text);
    const int width = ComputeHoldPauseChartWidth(lines, 25);
    if (ParseProgram(text, info, width)) return;
    BuildProgramChart(info, width);
    MarkedLevel(BuildProgramText(info, ProgramWords(), 1, 1));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::UseFreshRoot();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(fuzz::InputText(data, size));
    Draw(text);
    const ProgramOpenResult opened = ReadProgramForList("fuzz.lma", text);
    if (opened.Program) {
        std::string joined;
        for (const std::string& line : opened.Program->Lines) joined += line + "\r\n";
        Draw(joined);
        for (int deviceType = 0; deviceType < 5; ++deviceType)
            CheckGradientType(deviceType, deviceType == 2 ? 255 : 1, opened.Program->Lines);
        CompareProgramTexts(joined, text);
    }
    MakeDtNormProgram(text);
    return 0;
}
