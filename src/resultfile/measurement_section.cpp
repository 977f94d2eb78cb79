// The measurement section: counting, the repeats, the older files' missing channels, placing
// the lines into the run buffers, the channel warning; and the measurement line writer.
#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

#include "resultfile/result_sections.h"

namespace lumora::sections {

namespace {

constexpr std::int32_t kInvalidLine = 0x1000;
constexpr std::int32_t kMeltingBit = 0x8;

}  // namespace

bool HasDyePrefix(std::string_view line) {
    const char* data = line.data();
    const std::size_t n = line.size();
    for (std::size_t pos = 0; pos < n;) {
        const void* hit = std::memchr(data + pos, '_', n - pos);
        if (!hit) return false;
        const std::size_t u = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
        if (u >= 3) {
            const std::string_view before = line.substr(u - 3, 3);
            if (before == "Fam" || before == "Hex" || before == "Rox" || before == "Cy5") return true;
        }
        if (u >= 5 && line.substr(u - 5, 5) == "Cy5.5") return true;
        pos = u + 1;
    }
    return false;
}

std::int32_t HeaderWordOf(std::string_view line) {
    std::string_view rest = line;
    std::string_view word;
    int index = 0;
    std::uint32_t header = 0;
    if (ScanWord(rest, word) && ScanInt(rest, index)) ScanHex32(rest, header);
    return static_cast<std::int32_t>(header);
}

namespace {

// A field of a measurement line. A missing field reads as 1, as do tokens that are no number.
struct FieldScanner {
    const char* p;
    const char* end;

    void SkipBlanks() {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\v' || *p == '\f')) ++p;
    }
    void SkipToken() {
        while (p < end && *p != ' ' && *p != '\t') ++p;
    }
    std::int32_t Decimal() {
        SkipBlanks();
        if (p >= end) return 1;
        const char* start = p;
        bool negative = false;
        if (*p == '+' || *p == '-') {
            negative = *p == '-';
            ++p;
        }
        long long v = 0;
        const char* digits = p;
        while (p < end && *p >= '0' && *p <= '9') {
            if (v < 100'000'000'000LL) v = v * 10 + (*p - '0');
            ++p;
        }
        if (p == digits) {
            p = start;
            SkipToken();
            return 1;
        }
        SkipToken();
        if (negative) v = -v;
        if (v > std::numeric_limits<std::int32_t>::max()) v = std::numeric_limits<std::int32_t>::max();
        if (v < std::numeric_limits<std::int32_t>::min()) v = std::numeric_limits<std::int32_t>::min();
        return static_cast<std::int32_t>(v);
    }
    std::int32_t Hex() {
        SkipBlanks();
        if (p >= end) return 1;
        std::string_view rest(p, static_cast<std::size_t>(end - p));
        std::uint32_t v = 1;
        ScanHex32(rest, v);
        SkipToken();
        return static_cast<std::int32_t>(v);
    }
};

}  // namespace

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// A header word as the writers put it: hexadecimal digits that fit 32 bits.
bool IsHeaderWord(const char* p, const char* end) {
    std::uint64_t v = 0;
    if (p == end) return false;
    for (; p < end; ++p) {
        const char c = *p;
        int digit = 0;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return false;
        v = v * 16 + static_cast<std::uint64_t>(digit);
        if (v > 0xFFFFFFFFull) return false;
    }
    return true;
}

// A header value or a reading: a decimal number, signed or not, that fits 32 bits.
bool IsValue(const char* p, const char* end) {
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '+' || *p == '-')) ++p;
    if (p == end) return false;
    const long long limit = negative ? -static_cast<long long>(std::numeric_limits<std::int32_t>::min())
                                     : std::numeric_limits<std::int32_t>::max();
    long long v = 0;
    for (; p < end; ++p) {
        if (*p < '0' || *p > '9') return false;
        v = v * 10 + (*p - '0');
        if (v > limit) return false;
    }
    return true;
}

// Whether the header word of a measurement line is no header word the writers write (a word,
// more than 32 bits); false when it is one or when the line ends before it.
bool HasDamagedHeaderWord(std::string_view line) {
    const char* p = line.data() + line.find('_') + 1;
    const char* end = line.data() + line.size();
    const char* token = p;
    for (int field = 0; field < 2; ++field) {
        while (p < end && IsBlank(*p)) ++p;
        token = p;
        while (p < end && !IsBlank(*p)) ++p;
    }
    return token < p && !IsHeaderWord(token, p);
}

// What a cut inside the dye name of a line leaves: the start of a dye prefix, without its "_".
bool IsCutDyePrefix(std::string_view line) {
    const std::string_view text = TrimView(line);
    if (text.empty()) return false;
    for (std::string_view prefix : {"Fam_", "Hex_", "Rox_", "Cy5_", "Cy5.5_"})
        if (text.size() < prefix.size() && prefix.substr(0, text.size()) == text) return true;
    return false;
}

}  // namespace

MeasurementLineState StateOfMeasurementLine(std::string_view line, int tubes, bool lastWithoutLineEnd) {
    const std::size_t cut = line.find('_');
    if (cut == std::string_view::npos) return MeasurementLineState::Cut;
    const char* p = line.data() + cut + 1;
    const char* end = line.data() + line.size();
    // The line index (never read back), the header word and the four header values, then a
    // reading a tube.
    const int fields = 6 + tubes;
    bool damaged = false;
    int field = 0;
    for (; field < fields; ++field) {
        while (p < end && IsBlank(*p)) ++p;
        if (p >= end) break;
        const char* token = p;
        while (p < end && !IsBlank(*p)) ++p;
        if (field == 0 || damaged) continue;
        damaged = field == 1 ? !IsHeaderWord(token, p) : !IsValue(token, p);
    }
    if (field < fields) return MeasurementLineState::Cut;
    // The writers put a blank after every reading: a last line that ends in a reading without
    // its blank and line end may have lost the reading's last digits.
    if (lastWithoutLineEnd && p == end) return MeasurementLineState::Cut;
    return damaged ? MeasurementLineState::Damaged : MeasurementLineState::Whole;
}

MeasurementLineScan ScanMeasurementLines(const ResultLines& lines, std::size_t heading, int tubes, bool countMarked) {
    MeasurementLineScan scan;
    scan.End = lines.Size();
    for (std::size_t j = heading + 1; j < lines.Size(); ++j) {
        const std::string_view line = lines[j];
        const bool last = j + 1 == lines.Size() && !lines.EndsWithLineEnd();
        if (!HasDyePrefix(line)) {
            // A file cut inside the dye name of its last line.
            if (last && !scan.Fault && IsCutDyePrefix(line)) {
                scan.End = j;
                scan.Fault = ResultLoadMessage::Kind::CutMeasurementLine;
                ++scan.Total;
            }
            continue;
        }
        if (scan.First == 0) scan.First = j;
        // A header word out of its range would read as one with the instrument's invalid bit.
        const bool damagedWord = HasDamagedHeaderWord(line);
        if (!countMarked && !damagedWord && (HeaderWordOf(line) & kInvalidLine)) continue;
        ++scan.Total;
        if (scan.Fault) continue;
        const MeasurementLineState state =
            damagedWord ? MeasurementLineState::Damaged : StateOfMeasurementLine(line, tubes, last);
        if (state == MeasurementLineState::Whole) {
            ++scan.Whole;
            continue;
        }
        scan.End = j;
        scan.Fault = state == MeasurementLineState::Cut ? ResultLoadMessage::Kind::CutMeasurementLine
                                                        : ResultLoadMessage::Kind::DamagedMeasurementLine;
    }
    return scan;
}

std::optional<ResultLoadMessage> MeasurementScanMessage(const MeasurementLineScan& scan, const std::string& fileName,
                                                        long long usedLines) {
    if (!scan.Fault) return std::nullopt;
    auto asInt = [](long long v) { return static_cast<int>(std::clamp<long long>(v, 0, std::numeric_limits<int>::max())); };
    ResultLoadMessage message{*scan.Fault, fileName, {}, asInt(static_cast<long long>(scan.End) + 1)};
    message.Total = asInt(scan.Total);
    message.Unused = asInt(scan.Total - usedLines);
    return message;
}

void PlaceLine(std::string_view line, RunBuffers& run, int target, int tubes) {
    const std::size_t cut = line.find('_');
    FieldScanner f{line.data() + cut + 1, line.data() + line.size()};
    f.Decimal();  // line index: lines are placed by their order
    std::int32_t* header = &run.RunHeader[static_cast<std::size_t>(target) * RunBuffers::kHeaderFields];
    header[0] = f.Hex();
    for (int k = 1; k < 5; ++k) header[k] = f.Decimal();
    std::int32_t* values = &run.RunRaw[static_cast<std::size_t>(target) * static_cast<std::size_t>(tubes)];
    for (int t = 0; t < tubes; ++t) values[t] = f.Decimal();
}

void SupplyLine(RunBuffers& run, int t, int q, int repeats, int tubes) {
    const int dye = q / repeats;
    std::int32_t word = run.Header(t - q, 0);
    word = (word & ~0x103) | (dye & 3) | ((dye & 4) << 6);
    run.Header(t, 0) = word;
    for (int k = 1; k < 5; ++k) run.Header(t, k) = 0;
    std::fill_n(&run.RunRaw[static_cast<std::size_t>(t) * static_cast<std::size_t>(tubes)], tubes, 1);
}

std::size_t ReadMeasurements(ReadContext& ctx, std::size_t i) {
    const ResultHeader& h = ctx.Header();
    if (ctx.Template() || h.FormatVersion <= 3.1) return i + 1;
    MeasurementCounts& counts = ctx.out.Counts;
    counts = MeasurementCounts{};
    counts.Read = true;
    const double version = h.FormatVersion;
    const bool positions32 = ctx.out.DeviceType == DeviceKind::Positions32;
    const bool old32 = positions32 && version <= 4.1;
    const int tubes = ctx.Tubes();

    // Pass 1: the lines that count. A line without all its readings (what a power cut or a full
    // disk leaves at the end of a run's file) or with a value that is no number is not used: the
    // run ends before it, after its last whole measurement.
    const MeasurementLineScan scan = ScanMeasurementLines(ctx.lines, i, tubes, false);
    long long lines = scan.Whole;
    const std::size_t first = scan.First;
    const std::size_t end = scan.End;
    // Pass 2: the repeats per dye.
    int repeats = 1;
    if (first != 0) {
        const std::string prefix(TrimView(ctx.Line(first).substr(0, 5)));
        int r = 0;
        for (std::size_t j = first; j < end && ctx.Line(j).find(prefix) != std::string_view::npos; ++j) ++r;
        repeats = std::max(r, 1);
    }
    if (version < 6.2 && lines >= 1) {
        if (old32) lines += (lines / (2LL * repeats)) * 3LL * repeats;
        else lines += ((lines / repeats) / 4) * repeats;
    }
    if (lines > std::numeric_limits<int>::max() / 8) ctx.Fail(i, "too many measurement lines");
    const int L = static_cast<int>(lines);
    const int R = repeats;
    const int perMeasurement = 5 * R;
    // The melting points cannot outnumber the measurements, so the buffers need no more.
    const int melting = std::clamp(h.McPointsCount, 0, L / perMeasurement);
    if (!AllocRunBuffers(ctx.out.Run, tubes, L, R, melting)) ctx.Fail(i, "the run buffers cannot be allocated");
    counts.LinesCount = L;
    counts.RepeatsPerDye = R;
    counts.PointsCount = L / perMeasurement;
    std::copy(ctx.Content().Device.Calibration.begin(), ctx.Content().Device.Calibration.end(), ctx.out.Run.RunCalibration.begin());

    // Pass 3: placing.
    RunBuffers& run = ctx.out.Run;
    std::size_t pos = i;
    const long long wholeLines = static_cast<long long>(counts.PointsCount) * perMeasurement;
    long long usedLines = 0;  // the file's lines that went into a whole measurement
    std::size_t lastWhole = 0;  // the file's line that ends the last whole measurement
    std::size_t partial = 0;    // the first line of a measurement the file ends inside
    for (int t = 0; t < L; ++t) {
        const int q = t % perMeasurement;
        bool fromFile = true;
        if (version < 6.2) {
            if (!positions32) fromFile = q < 4 * R;
            else if (old32) fromFile = q < 2 * R;
        }
        if (!fromFile) {
            SupplyLine(run, t, q, R, tubes);
            continue;
        }
        std::string_view line;
        if (ctx.options.Progress) ctx.options.Progress(pos, ctx.Size());
        while (true) {
            ++pos;
            if (pos >= end)
                ctx.Fail(std::min(pos, ctx.Size()) - 1, "the file ends after " + std::to_string(t) + " of its " + std::to_string(L) +
                                             " measurement lines");
            line = ctx.Line(pos);
            if (!HasDyePrefix(line)) continue;
            if (HeaderWordOf(line) & kInvalidLine) {
                counts.SkippedInvalid = true;
                continue;
            }
            break;
        }
        int target = t;
        if (old32) {
            if (line.find("Fam_") != std::string_view::npos) target = t - R;
            else if (line.find("Hex_") != std::string_view::npos) target = t + R;
        }
        if (t < wholeLines) lastWhole = pos;
        else if (partial == 0) partial = pos;
        if (target < 0 || target >= L) continue;
        if (target < wholeLines) ++usedLines;
        PlaceLine(line, run, target, tubes);
        if (old32) run.Header(target, 0) ^= 1;
    }
    // A measurement is a melting one by its first line, as the conversion and the melting
    // curves take it. A file whose melting measurements carry the mark only in the lines of the
    // channels measured (the program's own files did so for runs that leave channels out) has
    // melting lines in measurements that are not taken as melting: when the program's melt
    // then lacks points, the load says how many.
    int meltingPoints = 0;
    int unmarkedPoints = 0;
    for (int p = 0; p < counts.PointsCount; ++p) {
        const int firstLine = p * perMeasurement;
        if (run.Header(firstLine, 0) & kMeltingBit) {
            ++meltingPoints;
            continue;
        }
        for (int k = 1; k < perMeasurement; ++k) {
            if (run.Header(firstLine + k, 0) & kMeltingBit) {
                ++unmarkedPoints;
                break;
            }
        }
    }
    counts.MeltingLines = meltingPoints * perMeasurement;
    if (unmarkedPoints > 0 && meltingPoints < h.McPointsCount) {
        ResultLoadMessage unmarked{ResultLoadMessage::Kind::UnmarkedMeltingMeasurements, ctx.options.FileName, {}, 0};
        unmarked.Unused = unmarkedPoints;
        unmarked.Total = counts.PointsCount;
        ctx.Message(std::move(unmarked));
    }
    counts.LastLine = lastWhole == 0 ? 0 : static_cast<int>(std::min<std::size_t>(lastWhole + 1, std::numeric_limits<int>::max()));
    if (auto message = MeasurementScanMessage(scan, ctx.options.FileName, usedLines)) {
        ctx.Message(std::move(*message));
    } else if (partial != 0) {
        // Every line is whole, but the last measurement lacks some: a copy cut at a line end, or
        // a run that stopped while its measurement was being written. Its lines are not used.
        ResultLoadMessage cut{ResultLoadMessage::Kind::CutMeasurement, ctx.options.FileName, {},
                              static_cast<int>(std::min<std::size_t>(partial + 1, std::numeric_limits<int>::max()))};
        cut.Total = static_cast<int>(std::min<long long>(scan.Total, std::numeric_limits<int>::max()));
        cut.Unused = static_cast<int>(std::min<long long>(scan.Total - usedLines, std::numeric_limits<int>::max()));
        ctx.Message(std::move(cut));
    }

    // The channel warning: used channels whose first exposure line of the first measurement
    // (line c x R) shows no exposure.
    if (!ctx.out.ChannelWarningShown && L >= perMeasurement) {
        std::string names;
        const ResultTubes& tubeTable = ctx.Content().Tubes;
        for (int c = 0; c < kResultChannels; ++c) {
            bool used = false;
            for (int k = 0; k < tubes && !used; ++k) used = ((tubeTable.ChannelMask[static_cast<std::size_t>(k)] >> (4 * c)) & 0xF) != 0;
            if (!used || run.Header(c * R, 3) > 0) continue;
            if (!names.empty()) names += ',';
            names += ChannelDyeName(c);
        }
        if (!names.empty()) {
            ctx.out.ChannelWarningShown = true;
            ctx.Message({ResultLoadMessage::Kind::UnmeasuredChannels, names, {}, 0});
        }
    }
    int m = h.McPointsCount;
    if (m != 0) {
        m = std::min(m, meltingPoints);
        if (m < 2) m = 0;
    }
    counts.McPointsCount = m;
    if (counts.SkippedInvalid) ctx.Message({ResultLoadMessage::Kind::InvalidData, {}, {}, 0});
    return i + 1;
}

void WriteMeasurementSection(ResultWriter& w, const ResultFileSource& s) {
    w.EndLine();
    w.EndLine();
    w.Raw("$Results of optical measurements:$ ");
    w.EndLine();
    if (s.Kind != ResultWriterKind::Saving || !s.Run || !s.Counts || !s.Counts->Read) return;
    const RunBuffers& run = *s.Run;
    const long long lines = static_cast<long long>(s.Counts->PointsCount) * 5 * s.Counts->RepeatsPerDye;
    const int tubes = run.TubeCount;
    std::string& out = w.Bytes();
    out.reserve(out.size() + static_cast<std::size_t>(lines) * (static_cast<std::size_t>(tubes) * 7 + 48));
    for (long long line = 0; line < lines && line < run.LinesCount; ++line) {
        AppendMeasurementLine(out, ResultWriterKind::Saving, static_cast<int>(line),
                              &run.RunHeader[static_cast<std::size_t>(line) * RunBuffers::kHeaderFields],
                              &run.RunRaw[static_cast<std::size_t>(line) * static_cast<std::size_t>(tubes)], tubes);
    }
}

}  // namespace lumora::sections

namespace lumora {

namespace {

void AppendInt(std::string& out, long long v) {
    char buffer[24];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    out.append(buffer, ptr);
}

}  // namespace

void AppendMeasurementLine(std::string& out, ResultWriterKind kind, int lineIndex, const std::int32_t* header,
                           const std::int32_t* values, int tubeCount) {
    static constexpr const char* prefixes[] = {"Fam_ ", "Hex_ ", "Rox_ ", "Cy5_ ", "Cy5.5_ ", "_", "_", "_"};
    out.append(prefixes[HeaderWordDye(header[0])]);
    if (kind == ResultWriterKind::Saving) out += ' ';
    AppendInt(out, lineIndex);
    out += ' ';
    char hex[16];
    auto [hp, hec] = std::to_chars(hex, hex + sizeof hex, static_cast<std::uint32_t>(header[0]), 16);
    out.append(hex, hp);
    for (int k = 1; k < 5; ++k) {
        out += ' ';
        AppendInt(out, header[k]);
    }
    out.append("   ");
    for (int t = 0; t < tubeCount; ++t) {
        char buffer[16];
        auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, values[t]);
        const std::size_t len = static_cast<std::size_t>(ptr - buffer);
        if (len < 6) out.append(6 - len, ' ');
        out.append(buffer, len);
        out += ' ';
    }
    out.append("\r\n");
}

}  // namespace lumora
