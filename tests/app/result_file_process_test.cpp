// A real Zentrivo process given a damaged result file without message boxes: it ends by itself
// and says so by its exit code.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <string>
#include <vector>

#include "analysable_run.h"
#include "app/ui_helpers.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "shell/preferences_registry.h"
#include "support/test_support.h"

namespace lumora {
namespace {

using namespace std::chrono_literals;

TEST(ResultFileProcess, ADamagedFileWithoutMessagesEndsTheProgramWithAFailure) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    test::UseBuildTree();
    platform::SeedApplicationDir();
    platform::Registry registry;
    ASSERT_TRUE(ReadPreferences(registry).ok);
    test::TempDir dir;
    const std::string bytes = test::AnalysableResultFileBytes();
    const std::string damaged = (dir / "damaged.r96").string();
    test::WriteFileBytes(damaged, test::DamagedResultFileBytes(bytes));
    const auto code = test::RunZentrivo({damaged, "/NoMessages"});
    ASSERT_TRUE(code) << "the program did not end";
    EXPECT_NE(*code, 0);

    // The sound file with "/Exit" ends with success once it is loaded and analysed.
    const std::string sound = (dir / "sound.r96").string();
    test::WriteFileBytes(sound, bytes);
    const auto ok = test::RunZentrivo({sound, "/Exit", "/NoMessages"});
    ASSERT_TRUE(ok) << "the program did not end";
    EXPECT_EQ(*ok, 0);
}

// The measurement lines of a result file, each from its header word on (the writers differ in
// the blanks before the line index).
std::vector<std::string> MeasurementLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t at = bytes.find("$Results of optical measurements:$");
    if (at == std::string::npos) return lines;
    for (at = bytes.find("\r\n", at); at != std::string::npos;) {
        const std::size_t start = at + 2;
        at = bytes.find("\r\n", start);
        const std::string line = bytes.substr(start, at == std::string::npos ? std::string::npos : at - start);
        if (line.find("_ ") == std::string::npos) continue;
        std::size_t field = line.find_first_not_of(' ', line.find(' '));
        field = line.find_first_not_of(' ', line.find(' ', field));
        lines.push_back(line.substr(field));
    }
    return lines;
}

// Unattended starts that save what they opened: a run that ended before its first measurement
// or inside a measurement line, and a file with a reading that is no number. Each opens as far as
// it is whole, says why on the error output, and saves only the lines the file holds whole.
TEST(ResultFileProcess, AMeasurementSectionIsTakenAsFarAsItIsWhole) {
    ASSERT_TRUE(test::PrepareProgramStarts());
    test::TempDir dir;
    const std::string bytes = test::AnalysableResultFileBytes();
    const std::vector<std::string> sound = MeasurementLines(bytes);
    ASSERT_EQ(sound.size(), 200u);
    const int last = 199;
    const int damaged = 102;
    struct Case {
        std::string name;
        std::string bytes;
        std::size_t lines;  // the whole measurements' lines
        std::string said;
    } cases[] = {
        {"ended.r96", test::WithoutMeasurementsBytes(bytes), 0, "Optical measurements are absent!"},
        {"cut.r96", test::CutInsideMeasurementLine(bytes, last, 40), 195,
         ", line " + std::to_string(test::FileLineOfMeasurementLine(bytes, last)) + ": the measurement line is incomplete"},
        {"word.r96", test::WithReadingNotANumber(bytes, damaged, 7), 100,
         ", line " + std::to_string(test::FileLineOfMeasurementLine(bytes, damaged)) +
             ": a value of the measurement line is no number or lies outside the range of the readings; the line was not "
             "used, and the run ends with the last whole measurement before it. 100 of the file's 200 measurement lines "
             "were not used."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir / c.name).string();
        const std::string copy = (dir / ("saved_" + c.name)).string();
        test::WriteFileBytes(path, c.bytes);
        std::string said;
        const auto code = test::RunZentrivo({path, "/SaveAs", copy, "/Exit", "/NoMessages"}, &said);
        ASSERT_TRUE(code) << "the program did not end";
        EXPECT_EQ(*code, 0) << said;
        const std::string expected = c.lines == 0 ? c.said + "\n" + path : path + c.said;
        EXPECT_NE(said.find(expected), std::string::npos) << expected << "\n" << said;
        EXPECT_EQ(test::ReadFileBytes(path), c.bytes);
        const std::vector<std::string> saved = MeasurementLines(test::ReadFileBytes(copy));
        EXPECT_EQ(saved, std::vector<std::string>(sound.begin(), sound.begin() + static_cast<long>(c.lines)));
    }
}

}  // namespace
}  // namespace lumora
