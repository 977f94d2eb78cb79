/*
 * Checks the optics by writing and reading back two memory words, then taking one picture and
 * comparing its brightest well with a threshold. SelfCheckDevice runs this as an attempt on
 * channel 0; after a failure it logs the values, sends two recovery commands and tries once more.
 * The vector of well values is shared by picture, evaluation and log, so each attempt empties it
 * first.
 */
#include "optics/self_check.h"

#include <algorithm>
#include <cstdio>

#include "optics/frame_image.h"

namespace lumora {

namespace {

// The test word; its complement 0x6FFE follows, so each of the 16 bits is tried both as 1 and as
// 0.
constexpr unsigned kMemoryTestValue = 0x9001;

double SelfCheckConstant(bool opticsV4) { return opticsV4 ? 0.154 : 0.308; }

// Passes only when the write is acknowledged and the same word comes back. The scan skips two
// words of the answer and reads the third as hex; the skipped ones don't count, so success is 1.
bool MemoryStep(InstrumentLink& link, unsigned value) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", value & 0xFFFF);
    std::string answer;
    if (!link.SendDeviceCommand(std::string("FMWR 100 ") + hex, answer, kTargetOptics) ||
        answer.find("mem write OK") == std::string::npos)
        return false;
    answer.clear();
    if (!link.SendDeviceCommand("FMRD 100", answer, kTargetOptics)) return false;
    unsigned read = 0;
    return std::sscanf(answer.c_str(), "%*s %*s %x", &read) == 1 && read == (value & 0xFFFF);
}

void Report(const SelfCheckHooks& hooks, bool error, const std::string& caption, const std::string& text) {
    if (hooks.Message) hooks.Message(error, caption, text);
}

}  // namespace

// Gives 2000 / 0.154 = 12987 for V4 optics and 2000 / 0.308 = 6493 for the others.
int SelfCheckExposure(bool opticsV4) { return static_cast<int>(2000.0 / SelfCheckConstant(opticsV4)); }

int SelfCheckThreshold(bool opticsV4) { return opticsV4 ? 12 : 130; }

bool TakeSelfCheckPicture(InstrumentLink& link, const OpticsTables& tables, int channel, int exposure,
                          std::vector<int>& values, const SelfCheckHooks& hooks) {
    if (channel < 0 || channel >= 5) return false;
    if (!MemoryStep(link, kMemoryTestValue) || !MemoryStep(link, ~kMemoryTestValue & 0xFFFF)) return false;
    const OpticalChannels& ch = tables.OpticalChannelTable;
    PictureHooks pictureHooks;
    // A drive that did not reach the filter in time ends the check before any picture.
    pictureHooks.DriveNotReady = [&hooks] {
        Report(hooks, false, "Checking Start...", "Error when preparing the measurement");
        return false;
    };
    pictureHooks.CameraSound = hooks.CameraSound;
    const PictureResult picture = TakePicture(link, ch, channel, exposure, pictureHooks);
    if (!picture.DriveReady) return false;
    // The span below views the fixed coordinate table, so the count must stay within its size.
    const int tubes = std::clamp(link.MainFormState().TubeCount, 0, static_cast<int>(tables.WellCoordinates.size()));
    WellSignalOptions options;
    options.Dx = ch.Offset[channel][0];
    options.Dy = ch.Offset[channel][1];
    values = MeasureWellSignals(picture.Frame, tables.Rx, tables.Ry,
                                std::span(tables.WellCoordinates.data(), static_cast<std::size_t>(tubes)), options);
    // Pads with 0 or cuts, so that callers find exactly one value per tube.
    values.resize(static_cast<std::size_t>(tubes), 0);
    // A failed picture still leaves its values filled in, which lets the caller log them.
    return picture.Ok;
}

bool EvaluateSelfCheck(std::span<const int> values, int tubeCount, bool opticsV4) {
    // A negative count becomes 0 before the cast, which would otherwise make it huge. With nothing
    // to compare the check fails, as the maximum of an empty range can't be dereferenced.
    const std::size_t n = std::min(values.size(), static_cast<std::size_t>(std::max(tubeCount, 0)));
    if (n == 0) return false;
    return *std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(n)) >=
           SelfCheckThreshold(opticsV4);
}

void LogSelfCheckValues(InstrumentLink& link, std::span<const int> values) {
    if (!link.DeviceLogFile.IsOpen()) return;
    const TMainFormState& m = link.MainFormState();
    // The log's lines end with CR LF, as its exchange lines do.
    std::string text = "\r\nChecking Start";
    for (int r = 0; r < m.PlateRows; ++r) {
        text += "\r\n";
        for (int c = 0; c < m.PlateColumns; ++c) {
            // Wells run row by row; one without a value is logged as 0, so an attempt that ended
            // before its picture gives a full grid of zeros.
            const std::size_t i = static_cast<std::size_t>(r * m.PlateColumns + c);
            text += ' ' + std::to_string(i < values.size() ? values[i] : 0);
        }
    }
    link.DeviceLogFile.WriteText(text);
}

bool SelfCheckDevice(InstrumentLink& link, const OpticsTables& tables, const SelfCheckHooks& hooks) {
    if (link.MainFormState().DeviceType == kDeviceType32) return true;
    const bool v4 = link.State().OpticsV4;
    const int tubes = link.MainFormState().TubeCount;
    if (hooks.Splash) hooks.Splash(true);
    std::vector<int> values;
    const auto attempt = [&] {
        values.clear();
        return TakeSelfCheckPicture(link, tables, 0, SelfCheckExposure(v4), values, hooks) &&
               EvaluateSelfCheck(values, tubes, v4);
    };
    bool ok = attempt();
    if (!ok) {
        LogSelfCheckValues(link, values);
        std::string answer;
        // The answers and results of both commands are ignored: the second attempt alone decides
        // the outcome.
        link.SendDeviceCommand("TBCK 40000", answer, kTargetOptics);
        link.SendDeviceCommand("fver", answer, kTargetOptics);
        ok = attempt();
        LogSelfCheckValues(link, values);
    }
    if (hooks.Splash) hooks.Splash(false);
    if (!ok)
        Report(hooks, true, "Self-Checking",
               "Instrument initialisation has encountered an exception. Please power off, wait 20 seconds and restart.");
    return ok;
}

}  // namespace lumora
