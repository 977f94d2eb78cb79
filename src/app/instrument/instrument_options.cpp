/*
 * Turns the command line of the virtual instrument host into an Options value and holds the help
 * text. ParseOptions walks the arguments once, left to right, and hands compound values to
 * ParseInstrument and Seconds. Text that cannot be read ends in an exception whose message is
 * meant for the user. Serials given for faults and removals are kept as text; main looks them up
 * once the instruments exist.
 */
#include "instrument_options.h"

#include <cstdlib>
#include <stdexcept>

namespace lumora::instrument {

namespace {

// strtod must use up the whole text: "1.5" passes, "1.5s" stops at the s and throws. An empty text
// would pass the *end test, so it is asked for separately. Writing the range test as !(v >= 0)
// also refuses NaN.
double Seconds(const std::string& text, const std::string& what) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(v >= 0)) throw std::invalid_argument(what + " must be a number of seconds: " + text);
    return v;
}

// Only the first two colons separate: "96v4:L5000001:a:b.ini" gives the kind text "96v4", the
// serial "L5000001" and the scenario "a:b.ini".
InstrumentOption ParseInstrument(const std::string& text) {
    const auto c1 = text.find(':');
    if (c1 == std::string::npos) throw std::invalid_argument("--instrument takes KIND:SERIAL[:SCENARIO], not " + text);
    InstrumentOption o;
    std::string kindText = text.substr(0, c1);
    // The size test leaves a bare "v4" as it is, so it is looked up as a kind instead of being cut
    // to an empty text.
    if (kindText.size() > 2 && kindText.compare(kindText.size() - 2, 2, "v4") == 0) {
        kindText.resize(kindText.size() - 2);
        o.opticsV4 = true;
    }
    const auto kind = ParsePlateKind(kindText);
    if (!kind) {
        throw std::invalid_argument("unknown plate kind \"" + text.substr(0, c1) + "\" (96, 384, 32, 48 or 192, the plate kinds with \"v4\" for the 640 x 480 optics)");
    }
    // The suffix came off before the kind was known, so "32v4" gets this far as kind 32.
    if (o.opticsV4 && !IsPlateInstrument(*kind)) throw std::invalid_argument("the 32-position instrument has no 640 x 480 optics");
    o.kind = *kind;
    const auto c2 = text.find(':', c1 + 1);
    // substr takes a length, not an end: in "96:AB:x" the colons are at 2 and 5, so the serial has
    // 5 - 2 - 1 = 2 characters.
    o.serial = text.substr(c1 + 1, c2 == std::string::npos ? std::string::npos : c2 - c1 - 1);
    if (c2 != std::string::npos) o.scenario = text.substr(c2 + 1);
    if (const std::string why = CheckSerial(o.kind, o.serial); !why.empty()) throw std::invalid_argument(why);
    return o;
}

}  // namespace

// Repeatable options add to their lists; of the others, the last value given counts. --help does
// not stop the loop, so a bad argument after it still throws.
Options ParseOptions(int argc, char** argv) {
    Options o;
    bool addDefault = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Moves i itself, so the loop's own step then passes the value. The next argument is taken
        // whatever it looks like: in "--seed --default" the text "--default" is read as the seed
        // and refused.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw std::invalid_argument(a + " needs a value");
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--instrument") {
            o.instruments.push_back(ParseInstrument(value()));
        } else if (a == "--default") {
            addDefault = true;
        } else if (a == "--clock") {
            const std::string v = value();
            char* end = nullptr;
            o.clock = std::strtod(v.c_str(), &end);
            // The negated test refuses NaN as well as zero and negative factors.
            if (v.empty() || *end != '\0' || !(o.clock > 0) || o.clock > 100000) {
                throw std::invalid_argument("--clock takes a factor above 0 and up to 100000, not " + v);
            }
        } else if (a == "--scenario") {
            o.scenario = value();
        } else if (a == "--seed") {
            const std::string v = value();
            char* end = nullptr;
            // Base 10 is fixed: "010" is ten, and "0x10" is refused at the x.
            o.seed = std::strtoull(v.c_str(), &end, 10);
            if (v.empty() || *end != '\0') throw std::invalid_argument("--seed takes a whole number, not " + v);
        } else if (a == "--fault") {
            const std::string v = value();
            const auto c = v.find(':');
            if (c == std::string::npos) throw std::invalid_argument("--fault takes SERIAL:FAULT, not " + v);
            // The fault text has colons of its own, so only the first one separates:
            // "L5000001:short-bulk:bytes=100" keeps "short-bulk:bytes=100" whole.
            o.faults.push_back({v.substr(0, c), v.substr(c + 1)});
        } else if (a == "--remove") {
            const std::string v = value();
            const auto c1 = v.find(':');
            if (c1 == std::string::npos) throw std::invalid_argument("--remove takes SERIAL:AFTER[:GONE], not " + v);
            const auto c2 = v.find(':', c1 + 1);
            RemovalOption r;
            r.serial = v.substr(0, c1);
            r.after = Seconds(v.substr(c1 + 1, c2 == std::string::npos ? std::string::npos : c2 - c1 - 1), "AFTER");
            // Without this part gone stays 0, which main takes as never coming back.
            if (c2 != std::string::npos) r.gone = Seconds(v.substr(c2 + 1), "GONE");
            o.removals.push_back(r);
        } else if (a == "--control") {
            const std::string v = value();
            if (v == "none") {
                o.noControl = true;
            } else {
                o.control = v;
            }
        } else {
            throw std::invalid_argument("unknown option " + a + " (see --help)");
        }
    }
    // Decided after the loop, when all instruments are known. The serial comparison keeps
    // "--instrument 96:L5000001 --default" from hosting the same serial twice.
    if (addDefault || o.instruments.empty()) {
        InstrumentOption d;
        d.serial = DefaultSerial(PlateKind::Wells96);
        bool taken = false;
        for (const auto& i : o.instruments) taken = taken || i.serial == d.serial;
        if (!taken) o.instruments.push_back(d);
    }
    return o;
}

// The defaults named in this text, such as clock 1 and seed 1, are set in Options; a change there
// needs one here.
std::string HelpText() {
    return R"(Usage: lumora-instrument [options]

Hosts virtual real-time PCR instruments that the suite finds and drives exactly like
instruments on USB. Runs until interrupted (Ctrl+C or SIGTERM).

Options:
  --instrument KIND:SERIAL[:SCENARIO]
                     Host an instrument of the plate kind (96, 384, 32, 48 or 192) with the
                     serial. The host tells the kind from the serial's second character:
                     6 384 wells, 7 48 wells, 8 192 wells, anything else 96 wells; a plate
                     instrument's serial has at most 8 characters. Letters, digits, - and _.
                     SCENARIO is a plate scenario file for this instrument. A plate kind
                     followed by v4 (96v4, 384v4, 48v4, 192v4) has the 640 x 480 optics.
                     Repeatable.
  --default          Also host the default 96-well instrument L5000001 (hosted as well when
                     no --instrument is given).
  --clock FACTOR     Device seconds per real second (default 1: real time).
  --scenario FILE    Plate scenario of the instruments that name none (default: the built-in
                     demonstration plate of standards, controls, samples and empty wells).
  --seed N           Seed of the built-in plate (default 1).
  --fault SERIAL:FAULT
                     Inject a fault from the start, for example
                       no-answer:channel=3,word=XGS,count=2   garbled   star
                       short-bulk:bytes=100   late-bulk:ms=6000   refuse-channel:channel=2
                       full-speed   run-fault:status=0x8000,code=0x2010
                     Repeatable.
  --remove SERIAL:AFTER[:GONE]
                     Unplug the instrument AFTER real seconds and plug it in again GONE
                     seconds later (never, without GONE). Repeatable.
  --control PATH     Control socket (default <runtime folder>/lumora-instrument.sock);
                     "none" for no control socket.
  --help             This text.

Each instrument keeps its memory card, compensation tables, optical parameters, last
measurements and stored program under <settings root>/instruments/<serial>.
See docs/instrument.md for the scenario file format and the control commands.
)";
}

}  // namespace lumora::instrument
