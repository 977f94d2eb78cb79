// The camera frames of each run measurement (TManualMeasure): a worker thread, woken when the
// instrument starts a measurement while frames are asked for, that waits for every frame of
// the run's channels and exposures, reads it into a store of 20 frames and tells the main
// window, which writes them as raw files into the run's video folder.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "device/instrument_link.h"
#include "optics/frame_image.h"
#include "run/running_arrays.h"
#include "shell/suspendable_thread.h"

namespace lumora {

// Frame size and the transfer it comes in: 640 x 480 on version-4 optics, else 752 x 292 cut
// from the raw 825 x 312 transfer.
struct FrameGeometry {
    int Width = 752, Height = 292;
    std::size_t TransferBytes = kRawFrameBytes;
};
FrameGeometry FrameGeometryOf(bool opticsV4);

inline constexpr int kManualFrameSlots = 20;

// ManualFrames: slot r x 5 + c holds the frame of channel c and exposure repeat r. A slot is
// valid only when its frame was read in the last round, so a failed read is never saved as
// a frame of this measurement.
struct ManualFrameStore {
    FrameGeometry Geometry;
    std::vector<int> Cells;  // kManualFrameSlots x Width x Height
    std::array<bool, kManualFrameSlots> Valid{};
    const int* Slot(int s) const { return Cells.data() + static_cast<std::size_t>(s) * Geometry.Width * Geometry.Height; }
    int* Slot(int s) { return Cells.data() + static_cast<std::size_t>(s) * Geometry.Width * Geometry.Height; }
};

// What one round reads of the run (fixed while the thread waits).
struct ManualMeasureSetup {
    int DeviceType = 0;
    bool OpticsV4 = false;
    int ChannelMask = 15;
    int Repeats = 1;
};

class ManualMeasure {
public:
    static constexpr int kReadyPolls = kFrameReadyPolls;

    // `framesReady` gets the first measurement line of the frames (MSG_FRAMES_READY's lParam);
    // it is called on the thread.
    ManualMeasure(InstrumentLink& link, RunningRun& run, std::function<void(int firstLine)> framesReady);

    void Setup(const ManualMeasureSetup& setup);
    // One round: "FMODE" asked, every frame of the measurement in progress read; true when the
    // frames were taken and announced.
    bool TakeFrames();

    // The thread: waiting until resumed; one round per resume. A resume while the frames of
    // the last round are not yet saved does nothing (the store must not be refilled first).
    void Resume();
    bool Waiting() const { return thread_.Waiting(); }
    // -1 unknown, 0 waiting, 1 taking frames (the polling thread's question).
    int State() const { return thread_.Waiting() ? 0 : 1; }
    bool Terminate(std::chrono::milliseconds limit) { return thread_.Terminate(limit); }

    // The frames of the last round, for the main window's handler; FramesSaved lets the next
    // measurement refill them.
    const ManualFrameStore& Frames() const { return frames_; }
    void FramesSaved() { framesPending_ = false; }
    bool FramesPending() const { return framesPending_; }
    // CurrentFrame: the last frame read, as the video windows show it.
    FrameImage CurrentFrame() const;

private:
    InstrumentLink& link_;
    RunningRun& run_;
    std::function<void(int)> framesReady_;
    std::mutex setupMutex_;
    ManualMeasureSetup setup_;
    ManualFrameStore frames_;
    std::atomic<bool> framesPending_{false};
    mutable std::mutex currentMutex_;
    FrameImage current_;
    std::vector<std::uint8_t> buffer_;  // FrameBuffer
    SuspendableThread thread_{[this] {
        TakeFrames();
        return false;
    }};
};

// TMainForm::SaveVideoFrames: for every channel of the mask and every repeat whose slot holds a
// frame of this round, that frame as 16-bit values (the cell times 16, kept to 16 bits),
// little-endian, row by row, in `folder`/"video_" + prefix + (firstLine + c x repeats + r) +
// ".dat". A file that cannot be written is skipped. Returns the files written.
std::vector<std::filesystem::path> SaveVideoFrames(const ManualFrameStore& frames, int channelMask, int repeats,
                                                   int firstLine, const std::filesystem::path& folder);

}  // namespace lumora
