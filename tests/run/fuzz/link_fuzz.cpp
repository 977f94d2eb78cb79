// libFuzzer target of the instrument's answers and data blocks as the link parses them: a
// scripted instrument answers every command line with the next line of the input and every
// bulk read with the next bytes of it, while the program identifies the instrument, follows
// its state, reads back its program, its optics parameters, compensation tables, a camera
// frame and its measurements. The first byte chooses the instrument: a plate instrument of
// one of the four plate kinds, or the 32-position one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "device/scripted_usb.h"
#include "instrument/sim_clock.h"
#include "instrument/virtual_instrument.h"
#include "device/status_poll.h"
#include "optics/crosstalk_tables.h"
#include "optics/frame_archive.h"
#include "optics/frame_image.h"
#include "optics/optical_parameters.h"
#include "programs/link_command_channel.h"
#include "run/measurement_readout.h"
#include "support/fuzz_support.h"
#include "support/test_support.h"

namespace {

using namespace lumora;

// Serials by plate kind (the second character gives the kind).
constexpr const char* kSerials[] = {"L5000001", "L6000001", "W2000001", "L7000001", "L8000001"};

// The instrument's side of the exchanges: the lines and bytes of the input, or, when seeds are
// written, the answers of a virtual instrument, kept as the lines of a seed.
class Answers {
public:
    explicit Answers(std::string_view input) : input_(input), lines_(fuzz::SplitParts(input, '\n')) {}
    explicit Answers(instrument::VirtualInstrument& recorded) : recorded_(&recorded) {}

    std::string NextLine(int channel, const std::string& command) {
        if (recorded_) {
            std::string answer = recorded_->Exchange(channel, command);
            seed_ += (seed_.empty() ? "" : "\n") + answer;
            return answer;
        }
        const std::string_view line = lines_[next_++ % lines_.size()];
        return std::string(line.substr(0, CANChannels::kAnswerSize));
    }
    test::Bytes NextBlock(std::size_t length) {
        test::Bytes block;
        if (input_.empty()) return block;
        block.reserve(length);
        for (std::size_t i = 0; i < length; ++i) block.push_back(static_cast<std::uint8_t>(input_[(offset_ + i) % input_.size()]));
        offset_ = (offset_ + length) % input_.size();
        return block;
    }
    const std::string& Seed() const { return seed_; }

private:
    std::string_view input_;
    std::vector<std::string_view> lines_;
    std::size_t next_ = 0;
    std::size_t offset_ = 0;
    instrument::VirtualInstrument* recorded_ = nullptr;
    std::string seed_;
};

void Fill(Answers& answers, test::ScriptedUsbDevice& device) {
    for (auto& entry : device.controllers) {
        const int channel = entry.first;
        entry.second.reply = [&answers, channel](const std::string& line) { return answers.NextLine(channel, line); };
    }
    // The 32-position instrument stays silent where its line is empty.
    device.packetReply = [&answers](const std::string& line) -> std::optional<test::PacketReply> {
        std::string answer = answers.NextLine(-1, line);
        if (answer.empty()) return std::nullopt;
        return test::PacketReply{std::move(answer)};
    };
    device.bulkInSource = [&answers](std::size_t length) { return answers.NextBlock(length); };
}

void Exchange(InstrumentLink& link, int deviceType, bool bulk) {
    const OpticsMessage quiet = [](bool, const std::string&, const std::string&) {};
    OpticsTables& tables = Optics();
    tables = OpticsTables();
    StatusHooks hooks;
    hooks.ShowMessage = [](MessageIcon, const std::string&, const std::string&) {};
    hooks.ReadChannelConfiguration = [&] { return ReadChannelConfiguration(link, tables, quiet); };
    hooks.ReadOpticalParameters = [&] {
        return bulk ? ReadOpticalParametersBulk(link, tables, quiet) : ReadOpticalParameters(link, tables, quiet);
    };
    hooks.ReadCalibrationCoefficients = [&] { ReadCalibrationCoefficients(link, tables, quiet); };
    hooks.RunCycles = [] { return RunProgramCycles{{1, 40, 1}, 42}; };
    UsbStatusPoll poll(link, hooks);
    if (bulk) poll.IdentifyBulkInstrument();
    for (int tick = 0; tick < 3; ++tick) poll.Tick();

    LinkCommandChannel channel(link);
    ReadProgramFromDevice(channel, deviceType);

    const CrossTalkMessage told = [](const std::string&, const std::string&) {};
    std::string text;
    ReadSpectralTableFromDevice(link, text, told);
    ReadUnequalTableFromDevice(link, text, told);
    ReadCrossTalkMatrixFromDevice(link, text, told);

    const PlateGeometry plate = PlateGeometryOfDeviceType(deviceType);
    ExposureTableT exposures{};
    for (auto& repeat : exposures) repeat.fill(300);
    RunningArrays arrays;
    if (AllocateRunningArrays(arrays, plate.TubeCount, 2, 6, 0x1F)) {
        if (bulk) ReadMeasureBulk(link, arrays, 0, -1, 0, true);
        else ReadMeasure(link, arrays, 0, exposures);
        ReadStoredMeasurements(link, arrays, deviceType, exposures);
    }
    if (bulk) return;
    std::vector<std::uint8_t> frame;
    if (ReadFrameTransfer(link, frame)) {
        MakeProgramFrame(frame, link.State().OpticsV4, deviceType);
        ReadDeviceFrameTrailer(frame);
    }
}

// One session of the program with the instrument of the device type.
void Session(Answers& answers, int deviceType) {
    const bool bulk = deviceType == kDeviceType32;
    test::ScriptedUsbDriver driver;
    const auto device = driver.Add(bulk ? platform::kBulkDevInterfaceClass : platform::kCyDevInterfaceClass);
    device->serial = kSerials[deviceType];
    Fill(answers, *device);
    TMainFormState form;
    InstrumentState state;
    form.DeviceType = deviceType;
    InstrumentLink link({}, driver, [](std::chrono::milliseconds) {}, form, state);
    if (bulk ? !link.BulkDevice.Open(0) : !link.Device.Open(0)) return;
    Exchange(link, deviceType, bulk);
}

// A seed per device type: the type's byte, then the virtual instrument's answers line by line.
void WriteSeeds(const std::filesystem::path& folder) {
    for (int deviceType = 0; deviceType < 5; ++deviceType) {
        const std::filesystem::path store = fuzz::RootFile("seed" + std::to_string(deviceType));
        instrument::InstrumentConfig config;
        config.kind = static_cast<instrument::PlateKind>(deviceType);
        config.serial = kSerials[deviceType];
        const auto clock = std::make_shared<instrument::ScaledClock>(1.0);
        const auto plate = std::make_shared<instrument::PlateScenario>(instrument::PlateScenario::Default(config.kind, 7));
        instrument::VirtualInstrument virtualInstrument(config, clock, plate, store);
        Answers answers(virtualInstrument);
        Session(answers, deviceType);
        test::WriteFileBytes(folder / ("session" + std::to_string(deviceType)),
                             std::string(1, static_cast<char>(deviceType)) + answers.Seed());
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::UseFreshRoot();
    if (const char* seeds = std::getenv("LUMORA_FUZZ_SEED_DIR")) {
        WriteSeeds(seeds);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    Answers answers(fuzz::InputText(data + 1, size - 1));
    Session(answers, data[0] % 5);
    return 0;
}
