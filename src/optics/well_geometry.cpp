/*
 * Carries the measuring geometry and the median offsets to the instrument and confirms them by
 * reading them back. SaveGeometry checks the edited wells, has GeometryCommands turn them into
 * text commands, sends these, has a plate instrument store them, and compares what the instrument
 * then reports. The median offsets travel as one numbered block, and the read-back alone decides
 * whether saving worked. DeviceType 2, the 32-position instrument, has its own command target and
 * coordinate rules, and gets neither a geometry file nor saved offsets.
 */
#include "optics/well_geometry.h"

#include <cstdio>
#include <system_error>

#include "device/block_transfer.h"
#include "device/command_set.h"
#include "optics/device_parameters.h"
#include "platform/file_io.h"
#include "shell/analysis_items.h"

namespace lumora {

namespace {

// An exchange that went through still fails here if the answer lacks "Ok"; the match is
// case-sensitive and may lie anywhere in the text.
bool Ok(bool sent, const std::string& answer) { return sent && answer.find("Ok") != std::string::npos; }

// The 32-position instrument's entry of program position j (mirrored within each eight).
int Entry32(int j) { return (j / 8) * 8 + 7 - (j % 8); }

// Sends the whole list even after a failure and returns false if any command failed. Progress
// counts the FXY commands, failed ones included, so it reaches total when total equals the number
// of wells sent; FSZ does not move it.
bool SendAll(InstrumentLink& link, const std::vector<std::string>& commands, int target,
             const std::function<void(int, int)>& progress, int total) {
    bool ok = true;
    int done = 0;
    for (const std::string& command : commands) {
        std::string answer;
        const bool sent = link.SendDeviceCommand(command, answer, target);
        // The 32-position instrument answers without "Ok": only the exchange counts there.
        if (target == kTargetBulk ? !sent : !Ok(sent, answer)) ok = false;
        if (progress && command.rfind("FXY", 0) == 0) progress(++done, total);
    }
    return ok;
}

double OpticsVersionOf(InstrumentLink& link) { return link.State().OpticsVersion; }
// Compares the version as whole hundredths: 1.19 becomes 119 and passes, 1.18 becomes 118 and does
// not. Adding 0.5 before the cut keeps a product slightly below 119 from losing a step.
bool KeepsMedian(InstrumentLink& link) { return static_cast<long>(OpticsVersionOf(link) * 100 + 0.5) >= 119; }

}  // namespace

// Builds the commands without sending them, so SaveGeometry can use it for both the new and the
// previous geometry. A list shorter than the instrument's well count gives fewer FXY commands, not
// an error.
std::vector<std::string> GeometryCommands(const OpticsContext& c, std::span<const WellPoint> wells, int rx, int ry) {
    std::vector<std::string> commands;
    char line[64];
    if (c.DeviceType == 2) {
        for (int h = 0; h < 2; ++h) {
            std::snprintf(line, sizeof line, "FSZ %d %d %d", h, rx, ry);
            commands.emplace_back(line);
            // The halves are swapped: h = 0 takes wells 32 to 63 and h = 1 takes wells 0 to 31.
            // Well 33 is thus j = 1 under h = 0 and goes to entry 6, since Entry32 mirrors each
            // eight.
            const std::size_t block = static_cast<std::size_t>(1 - h) * 32;
            for (int j = 0; j < 32 && block + j < wells.size(); ++j) {
                const WellPoint& p = wells[block + static_cast<std::size_t>(j)];
                std::snprintf(line, sizeof line, "FXY %d %d %d %d", h, Entry32(j), 704 - p.X, 256 - p.Y);
                commands.emplace_back(line);
            }
        }
        return commands;
    }
    const FramePlacement g = FramePlacementOf(c);
    for (int w = 0; w < c.TubeCount && w < static_cast<int>(wells.size()); ++w) {
        const WellPoint& p = wells[static_cast<std::size_t>(w)];
        // Turns picture coordinates into those of the uncropped frame, with y flipped. With a
        // LeftCrop of 20, Height 480 and TopCrop 10, the point (100, 80) is sent as 120 and 410.
        std::snprintf(line, sizeof line, "FXY %d %d %d", w, p.X + g.LeftCrop, g.Height + g.TopCrop - p.Y);
        commands.emplace_back(line);
    }
    std::snprintf(line, sizeof line, "FSZ %d %d", rx, ry);
    commands.emplace_back(line);
    return commands;
}

GeometrySaveResult SaveGeometry(InstrumentLink& link, const GeometryToSave& edited, const GeometryToSave& previous,
                                const std::function<void(int, int)>& progress) {
    const OpticsContext c = OpticsContextOf(link);
    // What the connection would refuse to use is never written to a plate instrument: it would
    // be unusable for runs until its geometry was mended. The 32-position instrument takes its
    // geometry unchecked.
    if (c.DeviceType != 2 && !CheckWellCoordinates(c, edited.Wells, edited.Rx, edited.Ry))
        return GeometrySaveResult::Refused;
    const int target = c.DeviceType == 2 ? kTargetBulk : kTargetOptics;
    const auto commands = GeometryCommands(c, edited.Wells, edited.Rx, edited.Ry);
    const int total = c.DeviceType == 2 ? 64 : c.TubeCount;
    // The restoring send gets an empty progress function, so the caller's count does not run a
    // second time. Its own result is not reported: the caller gets SendFailed either way.
    if (!SendAll(link, commands, target, progress, total)) {
        // Part of the wells may have taken the new centres: the previous geometry goes back,
        // so that the instrument measures as before.
        SendAll(link, GeometryCommands(c, previous.Wells, previous.Rx, previous.Ry), target, {}, total);
        return GeometrySaveResult::SendFailed;
    }
    // Only plate instruments get FPSAVE. The loop repeats it when the exchange itself fails, up to
    // three times; an answer without "Ok" ends the loop and gives StoreFailed.
    if (c.DeviceType != 2) {
        link.Pause(std::chrono::milliseconds(100));
        std::string answer;
        bool sent = false;
        for (int attempt = 0; attempt < 3 && !sent; ++attempt) sent = link.SendDeviceCommand("FPSAVE", answer, kTargetOptics);
        if (!Ok(sent, answer)) return GeometrySaveResult::StoreFailed;
    }
    OpticsTables back;
    // The read's own checks do not matter here, only what it read.
    bool read = true;
    if (c.DeviceType == 2) {
        read = ReadBulkParameterAnswer(link, back);
    } else {
        ReadOpticalParameters(link, back, {});
        read = !(back.OpticsCheckFlags & kOpticsParametersFailed);
    }
    if (!read) return GeometrySaveResult::ReadBackDiffers;
    const int wells = c.DeviceType == 2 ? 64 : c.TubeCount;
    // Both lists are indexed directly, so each must hold at least this many wells: 64 for the
    // 32-position instrument, TubeCount otherwise. The match is exact, and one differing
    // coordinate is enough to fail.
    for (int w = 0; w < wells; ++w) {
        const WellPoint& a = back.WellCoordinates[static_cast<std::size_t>(w)];
        const WellPoint& b = edited.Wells[static_cast<std::size_t>(w)];
        if (a.X != b.X || a.Y != b.Y) return GeometrySaveResult::ReadBackDiffers;
    }
    if (back.Rx != edited.Rx || back.Ry != edited.Ry) return GeometrySaveResult::ReadBackDiffers;
    return GeometrySaveResult::Saved;
}

std::string GeometrySaveMessage(GeometrySaveResult result) {
    switch (result) {
        case GeometrySaveResult::SendFailed: return "Attention! Error during recording the geometry(FXY)!";
        case GeometrySaveResult::StoreFailed: return "Attention! Error during recording on SD card!(FPSAVE)";
        case GeometrySaveResult::ReadBackDiffers:
            return "Attention! The geometry read back from the device differs from the one recorded!";
        // Saved and Refused both give an empty text, so a caller must tell them apart by the
        // result itself.
        default: return {};
    }
}

std::optional<std::filesystem::path> WriteGeometryFile(const std::filesystem::path& appDir, const std::string& serial,
                                                       const OpticsContext& c, const OpticsTables& t, int pictureWidth,
                                                       int pictureHeight) {
    // A serial that cannot name files ("..", a path) would put the record outside the program
    // folder: no record then.
    if (c.DeviceType == 2 || !SerialNamesFiles(serial)) return std::nullopt;
    std::filesystem::path folder = appDir / serial;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // A folder that could not be made does not stop the record: the file then goes straight into
    // appDir, still with the serial in its name.
    if (!std::filesystem::is_directory(folder, ec)) folder = appDir;
    const int h = FramePlacementOf(c).Height;
    std::string text = "N\t X\t Y\r\n\r\n";
    char line[96];
    for (int w = 0; w < c.TubeCount && w < static_cast<int>(t.WellCoordinates.size()); ++w) {
        const WellPoint& p = t.WellCoordinates[static_cast<std::size_t>(w)];
        // y is written flipped from the picture height, without the crop that the FXY commands
        // add, so these numbers need not equal the ones sent.
        std::snprintf(line, sizeof line, "%d\t %d\t %d\r\n", w, p.X, h - p.Y);
        text += line;
    }
    std::snprintf(line, sizeof line, "\r\n\r\nRx = %d\t Ry = %d\r\n\r\n\r\noffset:\r\n", t.Rx, t.Ry);
    text += line;
    for (int ch = 0; ch < 5; ++ch) {
        const auto& o = t.OpticalChannelTable.Offset[static_cast<std::size_t>(ch)];
        std::snprintf(line, sizeof line, "%d\t %d\t %d\r\n", ch, o[0], o[1]);
        text += line;
    }
    std::snprintf(line, sizeof line, "%d\t %d\t %lf\r\n", pictureWidth, pictureHeight, 1.93);
    text += line;
    const auto file = folder / ("geometry_" + serial + ".dat");
    try {
        platform::WriteFileAtomically(file, text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return file;
}

namespace {

std::optional<MedianOffsets> ReadMedianOffsets(InstrumentLink& link) {
    BlockTransfers blocks(link);
    DeviceBlock block{};
    // Held over both the request and the reading of its answer, so that other users of
    // CommandMutex cannot slip a command in between.
    std::lock_guard lock(link.CommandMutex);
    if (!blocks.SendBlockCommand("PRDS " + std::to_string(kMedianBlockNumber), kTargetOptics)) return std::nullopt;
    if (!blocks.ReadDeviceBlock(block, 2)) return std::nullopt;
    return DecodeMedianBlock(block);
}

}  // namespace

// Older optics versions and a failed read both yield default offsets, so the caller cannot tell
// these cases apart.
MedianOffsets LoadMedianOffsets(InstrumentLink& link) {
    if (!KeepsMedian(link)) return {};
    return ReadMedianOffsets(link).value_or(MedianOffsets{});
}

// Returns true only when the instrument gives back exactly the offsets written. Unsupported
// versions, invalid offsets and the 32-position instrument are turned away before the file or the
// block is touched.
bool SaveMedianOffsets(InstrumentLink& link, const std::filesystem::path& appDir, const MedianOffsets& offsets,
                       const MedianOffsets& previous) {
    if (!KeepsMedian(link) || !MedianOffsetsValid(offsets) || link.MainFormState().DeviceType == 2) return false;
    const std::string serial = link.State().DeviceSerial;
    if (SerialNamesFiles(serial)) {
        std::error_code ec;
        std::filesystem::create_directories(appDir / serial, ec);
        try {
            platform::WriteFileAtomically(appDir / serial / "CoeffMedian.dat", MedianOffsetsText(offsets));
        } catch (const std::exception&) {
            // The file is the record; the instrument's block is what counts.
        }
    }
    BlockTransfers blocks(link);
    const std::string store = "PWRS " + std::to_string(kMedianBlockNumber);
    blocks.WriteDeviceBlock(EncodeMedianBlock(offsets), store);
    // A failed read is an empty optional, which never equals offsets, so it is handled like a
    // mismatch: the previous block is written back and the save reports false.
    if (ReadMedianOffsets(link) == offsets) return true;
    blocks.WriteDeviceBlock(EncodeMedianBlock(previous), store);
    return false;
}

}  // namespace lumora
