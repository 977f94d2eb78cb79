// The 32-position instrument's optics read over a scripted instrument: its calibration
// coefficients come in hundredths, and its parameter read clears the check flags the run
// start looks at and sets none of its own.
#include <gtest/gtest.h>

#include <map>

#include "device/scripted_usb.h"
#include "optics/optical_parameters.h"
#include "shell/analysis_items.h"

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

// What the parameter read cannot take is said. An answer that did not come or exposures out of
// range are flagged, so that the run start refuses to write unread exposures into the
// instrument; a geometry out of range is only said. No flag of an earlier read stays, the
// channel configuration's neither (the 32-position instrument has none to read).
TEST_F(BulkOptics, ParameterReadSaysWhatFailedAndFlagsWhatKeepsARunFromStarting) {
    // The connection gives the 32-position instrument Fam and Hex.
    const int maskBefore = ActiveChannelMask;
    ActiveChannelMask = 0x03;
    form.Messages.Error_ReadParameters_str = "not read";
    form.Messages.Error_ReadExpo_str = "exposures";
    form.Messages.Error_ReadGeometry_str = "geometry";
    std::string text;
    message = [&](bool error, const std::string&, const std::string& said) {
        EXPECT_TRUE(error);
        text = said;
    };
    struct Case {
        const char* what;
        bool answered;
        char exposure;  // every exposure byte, in 40 ms
        std::string said;
        unsigned flags;
    } cases[] = {
        {"no answer to FPAR", false, 0, "not read", kOpticsParametersFailed},
        // 0 ms is below the optics' minimum.
        {"exposures out of range", true, 0, "exposures", kOpticsExposureFailed},
        // Every position at the frame's corner, spot radii 0.
        {"well geometry out of range", true, 1, "geometry", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        text.clear();
        fpar = std::string(272, '\0');
        for (int i = 6; i < 14; ++i) fpar[static_cast<std::size_t>(i)] = c.exposure;
        unit->packetReply = [&](const std::string& packet) -> std::optional<test::PacketReply> {
            if (packet == "FPAR\r" && c.answered) return test::PacketReply{fpar};
            return std::nullopt;
        };
        tables.OpticsCheckFlags = kOpticsParametersFailed | kOpticsGeometryFailed | kOpticsOffsetFailed |
                                  kOpticsChannelConfigFailed;
        EXPECT_FALSE(ReadOpticalParameters(link, tables, message));
        EXPECT_EQ(text, c.said);
        EXPECT_EQ(tables.OpticsCheckFlags, c.flags);
    }
    ActiveChannelMask = maskBefore;
}

}  // namespace
}  // namespace lumora
