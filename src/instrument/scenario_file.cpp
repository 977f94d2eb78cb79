// Reader of scenario files (format in docs/instrument.md).
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "instrument/command_text.h"
#include "instrument/plate_scenario.h"
#include "platform/file_io.h"

namespace lumora::instrument {

// Applies the lines in order to a blank plate, so a later line overrides an earlier one. The first
// bad line throws and the half-filled plate is dropped with the parser.
class ScenarioParser {
public:
    ScenarioParser(PlateKind kind, std::string source) : scenario_(PlateScenario::Blank(kind)), source_(std::move(source)) {}

    // Lines are counted before blank ones are skipped, so error messages match the file. A '#'
    // cuts the line wherever it stands, even inside a barcode. The result is moved out, so a
    // parser serves one run.
    PlateScenario Run(const std::string& text) {
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            ++lineNo_;
            const auto hash = line.find('#');
            if (hash != std::string::npos) line.erase(hash);
            const CommandText cmd = ParseCommand(line);
            if (cmd.word.empty()) continue;
            Apply(cmd);
        }
        return std::move(scenario_);
    }

private:
    // Being noreturn, it lets callers such as Channels end in a failure without returning a value.
    [[noreturn]] void Fail(const std::string& why) const {
        throw std::runtime_error(source_ + ", line " + std::to_string(lineNo_) + ": " + why);
    }

    double Number(const std::string& text) const {
        // strtod sets errno on a range error but does not clear it, so an old error would
        // otherwise reject a good number. The end pointer catches trailing text such as "12x";
        // empty text needs its own test because the end pointer then also stands at the
        // terminator.
        errno = 0;
        char* end = nullptr;
        const double v = std::strtod(text.c_str(), &end);
        if (text.empty() || errno != 0 || *end != '\0') Fail("\"" + text + "\" is not a number");
        return v;
    }

    // "A1": row letter and column number within the plate.
    std::pair<int, int> Cell(const std::string& name) const {
        // Returns zero-based row and column and accepts either letter case: "b3" gives {1, 2}.
        // "A0" parses but is refused as outside the plate.
        const PlateGeometry g = GeometryOf(scenario_.kind_);
        if (name.size() < 2) Fail("\"" + name + "\" is not a well name");
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        const int row = letter - 'A';
        const std::string digits = name.substr(1);
        char* end = nullptr;
        const long col = std::strtol(digits.c_str(), &end, 10);
        if (row < 0 || *end != '\0' || digits.empty()) Fail("\"" + name + "\" is not a well name");
        if (row >= g.rows || col < 1 || col > g.columns) {
            Fail("well " + name + " is outside the " + PlateKindName(scenario_.kind_) + "-well plate");
        }
        return {row, static_cast<int>(col) - 1};
    }

    // Accepts "*", one well, or two opposite corners in any order: "B2:A1" yields A1, A2, B1, B2.
    // Indices run row by row, so with 12 columns B2 is 1 * 12 + 1 = 13.
    std::vector<int> Wells(const std::string& spec) const {
        const PlateGeometry g = GeometryOf(scenario_.kind_);
        std::vector<int> out;
        if (spec == "*") {
            for (int w = 0; w < g.Tubes(); ++w) out.push_back(w);
            return out;
        }
        const auto colon = spec.find(':');
        // Without a colon the position is npos, and substr then takes the whole name.
        const auto a = Cell(spec.substr(0, colon));
        const auto b = colon == std::string::npos ? a : Cell(spec.substr(colon + 1));
        for (int r = std::min(a.first, b.first); r <= std::max(a.first, b.first); ++r) {
            for (int c = std::min(a.second, b.second); c <= std::max(a.second, b.second); ++c) out.push_back(r * g.columns + c);
        }
        return out;
    }

    std::vector<int> Channels(const std::string& spec) const {
        // The position in this list is the channel index used throughout the scenario, so the
        // order must not change.
        static const char* const names[] = {"fam", "hex", "rox", "cy5", "cy5.5"};
        if (spec == "*") return {0, 1, 2, 3, 4};
        std::string lower;
        for (const char ch : spec) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(ch))));
        for (int c = 0; c < 5; ++c) {
            if (lower == names[c]) return {c};
        }
        Fail("\"" + spec + "\" is not a channel (fam, hex, rox, cy5, cy5.5 or *)");
    }

    // A known key whose value fails its check falls through to the range error near the end, so a
    // new checked key must be added there too, or it is reported as unknown. ct and tm take zero
    // and negative values because these mean "none".
    void SetKey(WellChannel& w, const std::string& key, double v) const {
        if (key == "baseline" && v >= 0) {
            w.baseline = v;
        } else if (key == "amplitude" && v >= 0) {
            w.amplitude = v;
        } else if (key == "ct") {
            w.ct = v;
        } else if (key == "efficiency" && v > 0 && v <= 1.2) {
            w.efficiency = v;
        } else if (key == "noise" && v >= 0) {
            w.noise = v;
        } else if (key == "tm") {
            w.tm = v;
        } else if (key == "baseline" || key == "amplitude" || key == "efficiency" || key == "noise") {
            Fail("the value of " + key + " is out of range");
        } else {
            Fail("unknown key \"" + key + "\"");
        }
    }

    void Apply(const CommandText& cmd) {
        if (cmd.word == "seed") {
            const auto v = cmd.Int(0);
            if (!v || *v < 0 || cmd.args.size() != 1) Fail("seed needs one whole number");
            scenario_.seed_ = static_cast<std::uint64_t>(*v);
        } else if (cmd.word == "barcode") {
            scenario_.barcode_ = cmd.Rest();
        } else if (cmd.word == "empty") {
            if (cmd.args.empty()) Fail("empty needs the wells");
            for (const auto& spec : cmd.args) {
                for (const int w : Wells(spec)) scenario_.empty_[static_cast<std::size_t>(w)] = true;
            }
        } else if (cmd.word == "well") {
            if (cmd.args.size() < 3) Fail("well needs the wells, a channel and at least one key=value");
            const auto wells = Wells(cmd.args[0]);
            const auto channels = Channels(cmd.args[1]);
            for (std::size_t i = 2; i < cmd.args.size(); ++i) {
                const auto eq = cmd.args[i].find('=');
                if (eq == std::string::npos) Fail("\"" + cmd.args[i] + "\" is not key=value");
                const std::string key = cmd.args[i].substr(0, eq);
                const double v = Number(cmd.args[i].substr(eq + 1));
                for (const int w : wells) {
                    // Describing a well puts a tube back in it. "empty A1" followed by a well line
                    // for A1 leaves a tube, while the reverse order leaves the position empty.
                    scenario_.empty_[static_cast<std::size_t>(w)] = false;
                    // Pairs are applied from left to right, so a key repeated on one line keeps
                    // its last value.
                    for (const int c : channels) SetKey(scenario_.At(w, c), key, v);
                }
            }
        } else {
            Fail("unknown line \"" + cmd.word + "\"");
        }
    }

    PlateScenario scenario_;
    std::string source_;
    int lineNo_ = 0;
};

PlateScenario PlateScenario::Parse(PlateKind kind, const std::string& text, const std::string& sourceName) {
    return ScenarioParser(kind, sourceName).Run(text);
}

PlateScenario PlateScenario::Load(PlateKind kind, const std::filesystem::path& file) {
    // The path doubles as the source name that error messages begin with.
    return Parse(kind, platform::ReadFileBytes(file), file.string());
}

}  // namespace lumora::instrument
