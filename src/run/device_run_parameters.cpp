/*
 * Saves and restores a run's protocol, texts and duration as values of one registry key per
 * instrument. Per-tube arrays become multi-line strings, one line per tube, and are parsed back
 * line by line. Reading fills copies and hands the arrays over only after the last value was
 * taken. A successful write or read ends by rebuilding the mirror, so that later comparisons start
 * from what is stored. The duration shares the key but is opened, written and read by itself.
 */
#include "run/device_run_parameters.h"

#include <cstdio>

#include "optics/device_parameters.h"
#include "shell/number_format.h"
#include "shell/text_lines.h"

namespace lumora {

namespace {

// A list of the 32 stored tubes, one line each ended by CR LF.
template <class Format>
std::string Lines(Format format) {
    std::string text;
    for (int i = 0; i < kStoredTubes; ++i) text += format(static_cast<std::size_t>(i)) + "\r\n";
    return text;
}

// The width is a minimum: 0x1f with 4 digits gives "001f", while a larger value takes more. The
// cast prints negative values as two's complement, so -1 gives "ffffffff", which ParseHex turns
// back into -1.
std::string Hex(std::int32_t value, int digits) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*x", digits, static_cast<unsigned>(value));
    return buffer;
}

// A stored list that could not be taken: the value's name.
struct BadValue {
    // Thrown by the list helpers and caught in ReadDeviceParameters, which puts the name into
    // Problem.
    std::string Name;
};

// The first `count` lines of a list; fewer lines make the read fail.
std::vector<std::string> FirstLines(const std::string& name, const std::string& text, int count) {
    auto lines = SplitLines(text);
    if (static_cast<int>(lines.size()) < count) throw BadValue{name};
    // Surplus lines are dropped, so a list may be longer than needed but not shorter.
    lines.resize(static_cast<std::size_t>(count));
    return lines;
}

template <class Array, class Parse>
void ParseList(const platform::Registry& r, const std::string& name, bool always, Array& into, Parse parse) {
    const std::string text = r.ReadString(name);
    if (text.empty() && !always) return;
    const auto lines = FirstLines(name, text, kStoredTubes);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!parse(lines[i], into[i])) throw BadValue{name};
    }
}

bool ParseDecimal(const std::string& line, std::int32_t& value) {
    int v = 0;
    if (!ScanLeadingInt(line, v)) return false;
    value = v;
    return true;
}

// Reads as unsigned because a value with the top bit set, such as "ff000000", does not fit a
// positive 32-bit integer.
bool ParseHex(const std::string& line, std::int32_t& value) {
    unsigned v = 0;
    if (std::sscanf(line.c_str(), "%x", &v) != 1) return false;
    value = static_cast<std::int32_t>(v);
    return true;
}

// The mirrored card image of the 32 stored tubes, so that the end of the run compares the
// stored and the current protocol as on the plate instruments.
void Mirror(const ProtocolArrays& arrays, const std::string& comments, ProtocolCopyMirror& mirror) {
    // Only the comments are set here; the other run details keep their defaults. The samples take
    // two blocks, 32 / 16.
    CardRunInfo info;
    info.Comments = comments;
    mirror.Header = BuildCardHeaderBlock(info, arrays);
    for (int k = 0; k < kStoredTubes / 16; ++k) mirror.Samples[static_cast<std::size_t>(k)] = BuildCardSampleBlock(arrays, k);
}

}  // namespace

std::string DeviceParametersKey(const std::string& serial) {
    const std::string trimmed = TrimText(serial);
    // An empty key tells the callers to give up before they touch the registry.
    if (!SerialNamesFiles(trimmed)) return {};
    return platform::RegKey("\\Parameters_" + trimmed);
}

int TubeEnableMask(const ProtocolArrays& arrays) {
    // Tubes 0 and 2 give 1 + 4 = 5. The mask is built unsigned so that tube 31 can use the top
    // bit; the returned int is then negative, and the reader casts it back before shifting.
    unsigned mask = 0;
    for (int i = 0; i < kStoredTubes; ++i)
        if (arrays.PumpEnable[static_cast<std::size_t>(i)]) mask |= 1u << i;
    return static_cast<int>(mask);
}

bool WriteDeviceParameters(platform::Registry& r, const std::string& serial, ProtocolArrays& a,
                           const DeviceRunTexts& texts, bool resetLastSaved, ProtocolCopyMirror& mirror) {
    const std::string key = DeviceParametersKey(serial);
    if (key.empty()) return false;
    try {
        if (!r.OpenKey(key, true)) return false;
        // Done after the key is open, so a key that cannot be opened leaves the names alone. A
        // registry error further down does not undo the change.
        for (int i = 0; i < kStoredTubes; ++i)
            if (TrimText(a.InfoPump[0][static_cast<std::size_t>(i)]).empty()) a.InfoPump[0][static_cast<std::size_t>(i)] = "-";
        const std::string decimal = CurrentNumberSeparators().Decimal;
        r.WriteString("Operator", TrimText(texts.Operator));
        r.WriteString("Comments", texts.Comments);
        r.WriteString("LastRUN", texts.RunResultPath);
        // Without the flag the stored counter stays as it is, which is what the rewrite at the end
        // of a run asks for.
        if (resetLastSaved) r.WriteInteger("LastSavedMeasure", 0);
        r.WriteInteger("TYPE_ANALYSIS", a.TypeAnalysis);
        r.WriteInteger("PumpEnable", TubeEnableMask(a));
        r.WriteString("Num_Pump", Lines([&](std::size_t i) { return std::to_string(a.NumPump[i]); }));
        r.WriteString("Type_Pump", Lines([&](std::size_t i) { return std::to_string(a.TypePump[i]); }));
        r.WriteString("Type_Fluor", Lines([&](std::size_t i) { return std::to_string(a.TypeFluor[i]); }));
        // Both rows share one value of 64 lines, row 0 first: row 1, tube 5 is at line index 32 +
        // 5 = 37.
        std::string concentration;
        for (int c = 0; c < 2; ++c)
            concentration += Lines([&](std::size_t i) {
                return FormatGeneral(a.Concentration[static_cast<std::size_t>(c)][i], 7, 0, decimal);
            });
        r.WriteString("Concentration", concentration);
        r.WriteString("Info_Pump", Lines([&](std::size_t i) { return a.InfoPump[0][i]; }));
        r.WriteString("Pump_Copy", Lines([&](std::size_t i) { return Hex(a.PumpCopy[i], 4); }));
        r.WriteString("Color_Pump", Lines([&](std::size_t i) { return Hex(a.ColorPump[i], 8); }));
        r.WriteString("Type_TEST", Lines([&](std::size_t i) { return std::to_string(a.TypeTest[i]); }));
        r.WriteString("N_Protocol_STR", a.NumProtocol);
        r.CloseKey();
    } catch (const platform::RegistryError&) {
        r.CloseKey();
        return false;
    }
    // Reached only when every value was written; after a failure the mirror still describes the
    // earlier protocol.
    Mirror(a, texts.Comments, mirror);
    return true;
}

DeviceParametersRead ReadDeviceParameters(platform::Registry& r, const std::string& serial, ProtocolArrays& arrays,
                                          DeviceRunTexts& texts, ProtocolCopyMirror& mirror) {
    DeviceParametersRead result;
    const std::string key = DeviceParametersKey(serial);
    // A missing key returns Ok false with an empty Problem, which means nothing is stored rather
    // than that something is damaged.
    if (key.empty() || !r.KeyExists(key) || !r.OpenKey(key, false)) return result;
    // The copies start from the caller's values, so a list stored empty keeps what the caller had.
    ProtocolArrays read = arrays;
    DeviceRunTexts readTexts = texts;
    try {
        if (r.ValueExists("Comments")) readTexts.Comments = r.ReadString("Comments");
        if (r.ValueExists("LastRUN")) readTexts.RunResultPath = r.ReadString("LastRUN");
        // This value marks a stored protocol. Without it the texts are still handed over, and
        // arrays and mirror stay untouched.
        if (!r.ValueExists("TYPE_ANALYSIS")) {
            r.CloseKey();
            texts = readTexts;
            return result;
        }
        read.TypeAnalysis = r.ReadInteger("TYPE_ANALYSIS");
        const auto enable = static_cast<unsigned>(r.ReadInteger("PumpEnable"));
        for (int i = 0; i < kStoredTubes; ++i) read.PumpEnable[static_cast<std::size_t>(i)] = (enable >> i) & 1u;
        if (r.ValueExists("Num_Pump")) ParseList(r, "Num_Pump", false, read.NumPump, ParseDecimal);
        ParseList(r, "Type_Pump", false, read.TypePump, ParseDecimal);
        ParseList(r, "Type_Fluor", false, read.TypeFluor, ParseDecimal);
        const std::string concentration = r.ReadString("Concentration");
        if (!concentration.empty()) {
            // Too few lines fail the whole read, but a single line that is no number only becomes
            // 0.0, unlike in the integer lists.
            const auto lines = FirstLines("Concentration", concentration, 2 * kStoredTubes);
            const std::string decimal = CurrentNumberSeparators().Decimal;
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < kStoredTubes; ++i)
                    read.Concentration[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)] = static_cast<float>(
                        ParseNumberText(lines[static_cast<std::size_t>(c * kStoredTubes + i)], decimal).value_or(0.0));
        }
        // Keeps the text up to the first blank or tab: "Sample 7" comes back as "Sample". The
        // parser accepts every line, so only a short list can fail here.
        ParseList(r, "Info_Pump", false, read.InfoPump[0], [](const std::string& line, std::string& name) {
            const std::string trimmed = TrimText(line);
            name = trimmed.substr(0, trimmed.find_first_of(" \t"));
            return true;
        });
        ParseList(r, "Pump_Copy", false, read.PumpCopy, ParseHex);
        ParseList(r, "Color_Pump", false, read.ColorPump, ParseHex);
        // The one list read with `always`: an empty value is not skipped but has to pass the line
        // count.
        ParseList(r, "Type_TEST", true, read.TypeTest, ParseDecimal);
        const std::string number = TrimText(r.ReadString("N_Protocol_STR"));
        read.NumProtocol = number.empty() ? "_" : number;
        r.CloseKey();
    } catch (const BadValue& bad) {
        r.CloseKey();
        // The texts were read before the protocol, so they are kept although the arrays are not.
        texts = readTexts;
        result.Problem = key + "\\" + bad.Name;
        return result;
    } catch (const platform::RegistryError& error) {
        r.CloseKey();
        texts = readTexts;
        result.Problem = key + ": " + error.what();
        return result;
    }
    // All values are in and the key is closed, so arrays, texts and mirror now change together.
    arrays = read;
    texts = readTexts;
    Mirror(arrays, texts.Comments, mirror);
    result.Ok = true;
    return result;
}

bool WriteFullTimeProgram(platform::Registry& r, const std::string& serial, int seconds) {
    const std::string key = DeviceParametersKey(serial);
    if (key.empty()) return false;
    try {
        if (!r.OpenKey(key, true)) return false;
        r.WriteInteger("FullTimeProgram", seconds);
        r.CloseKey();
        return true;
    } catch (const platform::RegistryError&) {
        r.CloseKey();
        return false;
    }
}

// A stored 0 is returned as 0; only a missing or unreadable value gives nothing.
std::optional<int> ReadFullTimeProgram(platform::Registry& r, const std::string& serial) {
    const std::string key = DeviceParametersKey(serial);
    if (key.empty()) return std::nullopt;
    try {
        if (!r.KeyExists(key) || !r.OpenKey(key, false)) return std::nullopt;
        const int seconds = r.ReadInteger("FullTimeProgram");
        r.CloseKey();
        return seconds;
    } catch (const platform::RegistryError&) {
        r.CloseKey();
        return std::nullopt;
    }
}

}  // namespace lumora
