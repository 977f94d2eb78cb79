/*
 * Reads the measurements an instrument has stored and lays them line by line into the run arrays,
 * as readings plus header words. The plate path fetches one block per channel and part, the bulk
 * path one block per line, and both fill in the lines of channels that are not measured.
 * ReadStoredMeasurements asks for the count, then drives one of the two paths. Locks nest in one
 * order: RunArraysLock, when a run is given, is held around the exchanges that take CommandMutex.
 */
#include "run/measurement_readout.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>

#include "device/block_transfer.h"
#include "device/command_set.h"
#include "run/measurement_kinds.h"

namespace lumora {

using std::chrono::milliseconds;

namespace {

constexpr int kReadsPerPart = 3;
constexpr int kCommandSends = 10;
constexpr int kBlockExposures = 2;  // readings of two exposures fit in a block
constexpr std::size_t kBulkLineSize = 72;

int U16(std::span<const std::uint8_t> b, std::size_t at) { return b[at] | (b[at + 1] << 8); }
int S16(std::span<const std::uint8_t> b, std::size_t at) { return static_cast<std::int16_t>(U16(b, at)); }
std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(U16(b, at)) | (static_cast<std::uint32_t>(U16(b, at + 2)) << 16);
}

// One part of one channel: "FDB" until it is taken, then its block, under one hold of the
// command mutex so that no other exchange comes between the command and the bulk read.
bool ReadPart(InstrumentLink& link, int measure, int channel, int part, DeviceBlock& block) {
    const std::string command =
        "FDB " + std::to_string(measure) + " " + std::to_string(channel) + " " + std::to_string(part);
    for (int read = 1; read <= kReadsPerPart; ++read) {
        bool taken = false;
        bool ok = false;
        // The lock is dropped before the pauses, so other exchanges can use the link while this
        // one waits to send again.
        for (int send = 0; send < kCommandSends && !taken; ++send) {
            std::unique_lock lock(link.CommandMutex);
            std::string answer;
            link.SendDeviceCommand(command, answer, kTargetOptics);
            if (AnswerHasOk(answer)) {
                taken = true;
                ok = link.Device.BulkRead(block, BlockTransfers::kBulkTimeout);
                // Only part 0 is checked for the magic number and the channel; for later parts a
                // completed bulk read is enough.
                if (ok && part == 0)
                    ok = U32(block, 0) == kMeasureBlockMagic && S16(block, 16) == channel;
                break;
            }
            lock.unlock();
            link.Pause(milliseconds(300));
            link.SendDeviceCommand("CEV 2", answer, kTargetOptics);
            link.Pause(milliseconds(100));
        }
        // A command not accepted in ten sends ends the part at once, while an accepted one with a
        // bad block gets up to three reads.
        if (!taken) return false;
        if (ok) return true;
        std::string answer;
        link.SendDeviceCommand("CEV 2", answer, kTargetOptics);
        if (read < kReadsPerPart) {
            link.Pause(milliseconds(300));
            link.Device.AbortReadPipe();
        }
    }
    return false;
}

}  // namespace

bool ReadDeviceStatus(InstrumentLink& link, std::uint8_t& status) {
    std::lock_guard lock(link.CommandMutex);
    return link.Device.VendorRequestIn(std::span<std::uint8_t>(&status, 1), 0x23, 0, 0) == 1;
}

int MeasureBlockParts(int tubeCount) { return tubeCount == 384 ? 4 : tubeCount == 192 ? 2 : 1; }
int MeasureBlockWells(int tubeCount) { return tubeCount == 48 ? 48 : 96; }

bool ReadMeasure(InstrumentLink& link, RunningArrays& a, int measure, const ExposureTableT& exposures) {
    const int E = a.Repeats;
    const int T = a.TubeCount;
    if (measure < 0 || measure >= a.Capacity) return false;
    const int parts = MeasureBlockParts(T);
    const int wells = MeasureBlockWells(T);
    const int firstLine = measure * a.LinesPerMeasure();
    int line = firstLine;
    bool kind2 = false;
    bool melting = false;
    bool incomplete = false;

    for (int j = 0; j < 5; ++j, line += E) {
        for (int n = 0; n < E; ++n) std::fill_n(a.Header(line + n), kHeaderWords, 0);
        // Header word of a line without data: channel bits and kind 1, with the repeat added from
        // bit 5 up. Channel 4, repeat 1 gives 0x100 | 0x04 | 0x20 = 0x124.
        const std::int32_t missingWord = ChannelBitsOf(j) | (1 << 2);
        if (((a.ChannelMask >> j) & 1) == 0) {
            for (int n = 0; n < E; ++n) {
                std::fill_n(a.Line(line + n), T, 1);
                a.Header(line + n)[0] = missingWord | (n << 5);
            }
            continue;
        }
        for (int p = 0; p < parts; ++p) {
            DeviceBlock block{};
            const bool read = ReadPart(link, measure, j, p, block);
            const int firstWell = p * 96;
            const int count = std::min(wells, T - firstWell);
            for (int n = 0; n < E; ++n) {
                std::int32_t* values = a.Line(line + n) + firstWell;
                if (read && n < kBlockExposures) {
                    // The second exposure starts 192 bytes after the first, at byte 320, and its
                    // 96 readings end at byte 512, the end of the block.
                    for (int w = 0; w < count; ++w) values[w] = U16(block, 128 + 2 * (n * 96 + w));
                } else {
                    // A reading the block does not carry counts as missing.
                    std::fill_n(values, count, 1);
                }
                // The header is built from part 0 alone, so if that part fails the lines keep the
                // missing word even when later parts are read.
                if (p != 0) continue;
                std::int32_t* words = a.Header(line + n);
                if (read) {
                    const int kind = S16(block, 10);
                    words[0] = ChannelBitsOf(S16(block, 16)) | ((kind & 3) << 2) | (n << 5);
                    words[1] = S16(block, 12);
                    words[2] = S16(block, 14);
                    words[3] = n < 4 ? exposures[n][j] : 0;
                    words[4] = S16(block, n == 0 ? 20 : 24);
                    if (kind == 2) kind2 = true;
                    if ((kind & 3) == 3) melting = true;
                } else {
                    words[0] = missingWord | (n << 5);
                }
            }
            // One failed part is enough to put the fault bit on every line of the measurement,
            // including channels that were read.
            if (!read) incomplete = true;
        }
    }
    // The instrument reports the kind only in the blocks of the channels the run measures: the
    // lines of the others take the measurement's kind, so that every line of a melting
    // measurement reads as melting, whichever channels the run measures (the file's reader and
    // the on-line counts take the kind line by line, the curves from a measurement's first line).
    for (int l = firstLine; l < firstLine + a.LinesPerMeasure(); ++l) {
        // Bits 2-4 are replaced as a group, and kind 2 wins over melting. In a melting measurement
        // 0x124 becomes 0x12C.
        std::int32_t& w0 = a.Header(l)[0];
        if (kind2) w0 = (w0 & ~0x1C) | (2 << 2);
        else if (melting) w0 = (w0 & ~0x1C) | (3 << 2);
        if (incomplete) w0 |= kLineFaultBit;
    }
    return true;
}

int BulkMeasureNumber(int line, int repeats, int offset) {
    const int E = repeats;
    const int q = line / (5 * E);
    const int m = line % (5 * E);
    return q * 2 * E + (m < E ? m + E : m - E) + offset;
}

bool ReadMeasureBulk(InstrumentLink& link, RunningArrays& a, int line, int storeLine, int offset, bool storeHeader) {
    const int E = a.Repeats;
    if (storeLine == -1) storeLine = line;
    if (line < 0 || storeLine < 0 || storeLine >= a.LineCount()) return false;
    const int q = line / (5 * E);
    const int m = line % (5 * E);
    std::int32_t* values = a.Line(storeLine);
    std::int32_t* words = a.Header(storeLine);
    const int wells = std::min(a.TubeCount, 32);

    if (m >= 2 * E) {
        // Rox to Cy5.5: this instrument has no such channels.
        std::fill_n(values, wells, 1);
        const int measureFirst = q * 5 * E;
        // Keeps bits 2-4 and 7 of the measurement's first line, then adds repeat and channel. The
        // program line may lie past the arrays, hence the bounds test before the header is read.
        const std::int32_t base = measureFirst < a.LineCount() ? a.Header(measureFirst)[0] & 0x9C : 0;
        words[0] = base | ((m % E) << 5) | ChannelBitsOf(m / E);
        std::fill_n(words + 1, kHeaderWords - 1, 0);
        return true;
    }
    const std::string command = "FDB " + std::to_string(BulkMeasureNumber(line, E, offset)) + "\r";
    std::array<std::uint8_t, kBulkLineSize> block{};
    bool read = false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0) {
            std::fill_n(values, wells, 1);
            link.Pause(milliseconds(200));
        }
        {
            std::lock_guard lock(link.CommandMutex);
            read = link.BulkDevice.CommandRead(command, block, InstrumentLink::kBulkCommandTimeout);
        }
        // A completed transfer can still be rejected: 0x0A 0x0D at bytes 2 and 3 counts as unread.
        // Clearing read below lets a third such block end as a failure.
        if (read && !(block[2] == 0x0A && block[3] == 0x0D)) break;
        read = false;
    }
    if (!read) {
        // The line stays missing and says so, as a plate instrument's unread block does.
        std::fill_n(values, wells, 1);
        if (storeHeader) {
            std::fill_n(words, kHeaderWords, 0);
            words[0] = ChannelBitsOf(m / E) | (1 << 2) | ((m % E) << 5) | kLineFaultBit;
        }
        return true;
    }
    // Readings are mirrored within each group of eight: tube 0 takes word 7, tube 7 word 0, tube 8
    // word 15. Word 31 ends at byte 72, the full block size.
    for (int i = 0; i < wells; ++i) values[i] = U16(block, 8 + 2 * (8 * (i / 8) + 7 - (i % 8)));
    if (storeHeader) {
        words[0] = block[1] ^ 1;
        words[1] = S16(block, 4);
        words[2] = S16(block, 6);
        words[3] = block[0] * 40;
        words[4] = S16(block, 2);
    }
    return true;
}

int ReadStoredMeasurements(InstrumentLink& link, RunningArrays& a, int deviceType, const ExposureTableT& exposures,
                           const std::function<void(int, int)>& progress) {
    const bool bulk = deviceType == kDeviceType32;
    const int E = a.Repeats;
    const int perMeasure = a.LinesPerMeasure();
    std::string answer;
    int held = 0;
    if (!link.SendDeviceCommand("FN", answer, bulk ? kTargetBulk : kTargetOptics) || !ReadAnswerInt(answer, held))
        return 0;
    // The bulk instrument counts lines, Fam and Hex together: with E = 2, a count of 8 means 2
    // measurements.
    if (bulk) held /= 2 * E;
    const int count = std::clamp(held, 0, a.Capacity);
    int stored = 0;
    int offset = 0;
    for (int s = 0; s < count; ++s) {
        if (!bulk) {
            ReadMeasure(link, a, s, exposures);
            ++stored;
        } else {
            // Lines are read by s but stored by stored, so a skipped measurement is overwritten by
            // the next one and the stored ones stay contiguous.
            for (int h = 0; h < perMeasure; ++h)
                ReadMeasureBulk(link, a, s * perMeasure + h, stored * perMeasure + h, offset, true);
            // The instrument's order of the measurement (Hex exposures, then Fam): a Hex line of
            // exposure 0 where another line belongs means the instrument's numbering slipped.
            bool skipped = false;
            for (int p = 0; p < 2 * E && !skipped; ++p) {
                const bool hex = p < E;
                const int line = stored * perMeasure + (hex ? E + p : p - E);
                const int expected = ((hex ? p : p - E) << 5) + (hex ? 1 : 0);
                // The mask keeps the repeat and the two low channel bits, so the value 1 is Hex at
                // repeat 0. Other mismatches are let through.
                const int word = a.Header(line)[0] & 0x63;
                if (word != expected && word == 1) {
                    // Shifts the numbering so that the next measurement starts at the line found
                    // here. With E = 2, p = 1 and offset 0, the offset becomes -3, and 4 * (s + 1)
                    // - 3 equals 4 * s + 1, the number of that line.
                    offset -= 2 * E - p;
                    skipped = true;
                }
            }
            if (!skipped) ++stored;
        }
        if (progress) progress(s + 1, held);
    }
    return stored * perMeasure;
}

int ReadStoredMeasurements(InstrumentLink& link, RunningRun& run, int deviceType, const ExposureTableT& exposures,
                           const std::function<void(int, int)>& progress) {
    std::unique_lock lock(run.RunArraysLock);
    // The lock is released around progress and taken again before the next read. Repeats and the
    // measurement count are fixed at the start, so the callback must leave the dimensions of the
    // arrays alone.
    return ReadStoredMeasurements(link, run.Arrays, deviceType, exposures, [&](int done, int total) {
        if (!progress) return;
        lock.unlock();
        progress(done, total);
        lock.lock();
    });
}

}  // namespace lumora
