// The 32-position instrument's optics read over a scripted instrument: its calibration
// coefficients come in hundredths, and its parameter read clears and sets the check flags
// the run start looks at, as the plate instruments' read does.
#include <gtest/gtest.h>

#include <map>

#include "device/scripted_usb.h"
#include "optics/optical_parameters.h"

namespace lumora {
namespace {

struct BulkOptics : ::testing::Test {
    test::ScriptedUsbDriver driver;
    std::shared_ptr<test::ScriptedUsbDevice> unit = driver.Add(platform::kBulkDevInterfaceClass);
    TMainFormState form;
    InstrumentState state;
    InstrumentLink link{{}, driver, [](std::chrono::milliseconds) {}, form, state};
    OpticsTables tables;
    std::vector<std::string> boxes;
    OpticsMessage message = [this](bool error, const std::string& caption, const std::string&) {
        boxes.push_back((error ? "error " : "warning ") + caption);
    };
    std::map<std::string, std::string> answers;  // by command packet
    std::string fpar = std::string(272, '\0');

    void SetUp() override {
        ASSERT_TRUE(SetPlateGeometry(form, kDeviceType32));
        unit->packetReply = [this](const std::string& packet) -> std::optional<test::PacketReply> {
            if (packet == "FPAR\r") return test::PacketReply{fpar};
            const auto it = answers.find(packet);
            return test::PacketReply{(it == answers.end() ? std::string("150") : it->second) + "\n\r"};
        };
        ASSERT_TRUE(link.BulkDevice.Open(0));
    }
};

TEST_F(BulkOptics, CoefficientsAreHundredthsAndOnlyValuesBeyondOneHundredWarn) {
    ReadCalibrationCoefficients(link, tables, message);
    EXPECT_TRUE(boxes.empty()) << "1.50 is a plausible coefficient";
    EXPECT_DOUBLE_EQ(tables.CalibrationCoefficients[0], 1.5);

    // Instrument channel 0 is Hex, position 7 is the program's well 0.
    answers["FRC 0 7 1\r"] = "10001";
    ReadCalibrationCoefficients(link, tables, message);
    EXPECT_EQ(boxes, std::vector<std::string>{"warning " + form.Messages.Attention_str});
    EXPECT_DOUBLE_EQ(tables.CalibrationCoefficients[32 + 0], 100.01) << "the value is kept all the same";
    EXPECT_DOUBLE_EQ(tables.CalibrationCoefficients[0], 1.5);

    boxes.clear();
    answers["FRC 0 7 1\r"] = "10000";
    ReadCalibrationCoefficients(link, tables, message);
    EXPECT_TRUE(boxes.empty()) << "100.00 is still within the range";
}

TEST_F(BulkOptics, ParameterReadClearsTheFlagsOfTheLastReadAndSetsItsOwn) {
    tables.OpticsCheckFlags = kOpticsGeometryFailed | kOpticsOffsetFailed | kOpticsChannelConfigFailed;
    // Every exposure 0 ms: below the optics' minimum.
    EXPECT_FALSE(ReadOpticalParameters(link, tables, message));
    EXPECT_EQ(tables.OpticsCheckFlags, kOpticsExposureFailed | kOpticsChannelConfigFailed)
        << "the channel configuration has a read of its own";
    ASSERT_EQ(boxes.size(), 1u);
}

}  // namespace
}  // namespace lumora
