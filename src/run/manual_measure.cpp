/*
 * Reads one camera frame per channel and repeat on a worker thread, then writes the frames to disk
 * from a separate function. Setup must come before Resume; TakeFrames fills the store, marks it
 * pending and announces it, and the receiver saves the frames and calls FramesSaved, without which
 * further resumes do nothing. The pending flag keeps the store from being refilled while it is
 * read, while the setup and the last picture have locks of their own.
 */
#include "run/manual_measure.h"

#include <algorithm>
#include <cstdio>

#include "device/command_set.h"
#include "run/measurement_readout.h"

namespace lumora {

namespace {

// The index is the channel number, so the order must match the bits of the channel mask.
const char* const kFramePrefixes[5] = {"fam_", "hex_", "rox_", "cy5_", "cy5.5_"};

}  // namespace

FrameGeometry FrameGeometryOf(bool opticsV4) {
    if (opticsV4) return {640, 480, kFrameV4Bytes};
    return {};
}

ManualMeasure::ManualMeasure(InstrumentLink& link, RunningRun& run, std::function<void(int)> framesReady)
    : link_(link), run_(run), framesReady_(std::move(framesReady)) {}

// A round copies the setup once at its start, so a change made while frames are being read takes
// effect in the next round.
void ManualMeasure::Setup(const ManualMeasureSetup& setup) {
    std::lock_guard lock(setupMutex_);
    setup_ = setup;
}

void ManualMeasure::Resume() {
    if (framesPending_) return;
    thread_.Resume();
}

FrameImage ManualMeasure::CurrentFrame() const {
    std::lock_guard lock(currentMutex_);
    return current_;
}

bool ManualMeasure::TakeFrames() {
    ManualMeasureSetup setup;
    {
        std::lock_guard lock(setupMutex_);
        setup = setup_;
    }
    const FrameGeometry geometry = FrameGeometryOf(setup.OpticsV4);
    const std::size_t frameCells = static_cast<std::size_t>(geometry.Width) * geometry.Height;
    // Slot offsets depend on the frame size, 640 x 480 = 307200 cells against 752 x 292 = 219584,
    // so a change of optics needs a new store.
    if (frames_.Cells.size() != kManualFrameSlots * frameCells || frames_.Geometry.Width != geometry.Width) {
        frames_.Geometry = geometry;
        frames_.Cells.assign(kManualFrameSlots * frameCells, 0);
    }

    std::string answer;
    if (!link_.SendDeviceCommand("FMODE", answer, kTargetOptics) || answer.find('0') != std::string::npos)
        return false;

    // The line number is taken before the slow frame reads, so it names the measurement that the
    // round began with.
    const int firstLine = run_.MeasureLinesDone;
    buffer_.resize(geometry.TransferBytes);
    frames_.Valid.fill(false);
    for (int c = 0; c < 5 && !thread_.StopRequested(); ++c) {
        for (int r = 0; r < setup.Repeats; ++r) {
            // Repeat 3 of channel 4 lands in slot 19, the last one; repeat 4 of channel 0 would be
            // 20 and is skipped.
            const int slot = r * 5 + c;
            // The store keeps four repeats of the five channels; later repeats have no slot.
            if (slot >= kManualFrameSlots) continue;
            if (((setup.ChannelMask >> c) & 1) == 0) {
                std::fill_n(frames_.Slot(slot), frameCells, 0);
                continue;
            }
            // The picture is asked for whether or not the ready bit came.
            WaitForFrameReady(link_, [this] { return thread_.StopRequested(); });
            const bool read = ReadFrameTransfer(link_, buffer_);
            if (!read) continue;
            FrameImage image = MakeProgramFrame(buffer_, setup.OpticsV4, setup.DeviceType);
            // A picture of another size would not fit its slot, so it is dropped and the slot
            // stays invalid.
            if (image.Cells.size() != frameCells) continue;
            std::copy(image.Cells.begin(), image.Cells.end(), frames_.Slot(slot));
            frames_.Valid[static_cast<std::size_t>(slot)] = true;
            std::lock_guard lock(currentMutex_);
            current_ = std::move(image);
        }
    }
    if (thread_.StopRequested()) return false;
    // The flag is set before the call because the receiver may clear it through FramesSaved during
    // the call; set afterwards, it would stay on and block the next resume.
    framesPending_ = true;
    if (framesReady_) framesReady_(firstLine);
    return true;
}

std::vector<std::filesystem::path> SaveVideoFrames(const ManualFrameStore& frames, int channelMask, int repeats,
                                                   int firstLine, const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> written;
    const std::size_t cells = static_cast<std::size_t>(frames.Geometry.Width) * frames.Geometry.Height;
    if (frames.Cells.size() < kManualFrameSlots * cells) return written;
    std::vector<std::uint8_t> bytes(cells * 2);
    for (int c = 0; c < 5; ++c) {
        if (((channelMask >> c) & 1) == 0) continue;
        for (int r = 0; r < repeats; ++r) {
            const int slot = r * 5 + c;
            if (slot >= kManualFrameSlots || !frames.Valid[static_cast<std::size_t>(slot)]) continue;
            const int* cell = frames.Slot(slot);
            for (std::size_t i = 0; i < cells; ++i) {
                // Cells up to 4095 fit, as 4095 x 16 = 65520; 4096 would wrap to 0.
                const auto v = static_cast<std::uint16_t>(static_cast<unsigned>(cell[i]) * 16u);
                bytes[2 * i] = static_cast<std::uint8_t>(v);
                bytes[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
            }
            const auto file = folder / ("video_" + std::string(kFramePrefixes[c]) +
                                        std::to_string(firstLine + c * repeats + r) + ".dat");
            std::FILE* out = std::fopen(file.c_str(), "wb");
            if (!out) continue;
            const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
            // Buffered bytes may reach the disk only on closing, so the file is listed only when
            // both the write and the close succeed.
            if (std::fclose(out) == 0 && ok) written.push_back(file);
        }
    }
    return written;
}

}  // namespace lumora
