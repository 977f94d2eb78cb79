// The control socket's text commands (listed in docs/instrument.md).
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "instrument/command_text.h"
#include "instrument/display_renderer.h"
#include "instrument/transport/instrument_host.h"

namespace lumora::instrument {

namespace {

// These words appear in the replies to "list" and "status", so scripts that read them depend on
// the spelling.
const char* StateName(RunState s) {
    switch (s) {
    case RunState::Idle: return "idle";
    case RunState::Running: return "running";
    case RunState::Paused: return "paused";
    case RunState::Storage: return "storage";
    case RunState::WarmingUp: return "warming-up";
    }
    return "?";
}

// The line after its first n words (the command keeps its own blanks).
std::string AfterWords(const std::string& line, int n) {
    std::size_t at = 0;
    for (int i = 0; i < n; ++i) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        while (at < line.size() && line[at] != ' ' && line[at] != '\t') ++at;
    }
    // Exactly one blank is dropped after the last skipped word, so further blanks stay part of the
    // command.
    if (at < line.size()) ++at;
    return line.substr(std::min(at, line.size()));
}

}  // namespace

// Runs one command line and turns the outcome into reply text that ends with "ok" or is a single
// error. Failures inside are thrown as exceptions and become the error reply at the end, so a
// branch needs no error path of its own.
std::string InstrumentHost::Command(const std::string& line) {
    const CommandText cmd = ParseCommand(line);
    std::ostringstream out;
    auto need = [&](std::size_t n) {
        if (cmd.args.size() < n) throw std::invalid_argument("\"" + cmd.word + "\" needs " + std::to_string(n) + " argument(s)");
    };
    try {
        // The lock is held until the reply is built, so the pointer from Lookup is used under it,
        // and Remove and Arrive are called with it already held.
        std::lock_guard lock(mutex_);
        if (cmd.word == "list") {
            for (auto& h : hosted_) {
                VirtualInstrument& v = *h.instrument;
                out << v.Config().serial << ' ' << PlateKindName(v.Config().kind) << (v.Config().opticsV4 ? "v4" : "") << ' '
                    << (h.server->Plugged() ? "plugged" : "removed") << ' ' << StateName(v.Status().state) << '\n';
            }
            out << "ok\n";
            return out.str();
        }
        // All commands but "list" take a serial number first. The check comes before the command
        // word is compared, so an unknown word on its own is answered with the missing argument,
        // not as unknown.
        need(1);
        Hosted* h = Lookup(cmd.args[0]);
        if (h == nullptr) throw std::invalid_argument("no instrument with the serial " + cmd.args[0]);
        VirtualInstrument& v = *h->instrument;
        if (cmd.word == "fault") {
            need(2);
            v.InjectFault(ParseFault(cmd.args[1]));
        } else if (cmd.word == "clear-faults") {
            v.ClearFaults();
        } else if (cmd.word == "remove") {
            Remove(cmd.args[0]);
        } else if (cmd.word == "arrive") {
            Arrive(cmd.args[0]);
        } else if (cmd.word == "scenario") {
            need(2);
            // The scenario is loaded before SetPlate is called, so a load that throws leaves the
            // present plate in place.
            v.SetPlate(std::make_shared<PlateScenario>(PlateScenario::Load(v.Config().kind, cmd.args[1])));
        } else if (cmd.word == "start-button") {
            v.PressStart();
        } else if (cmd.word == "lid") {
            need(2);
            if (cmd.args[1] != "open" && cmd.args[1] != "closed") throw std::invalid_argument("lid takes open or closed");
            v.SetLidOpen(cmd.args[1] == "open");
        } else if (cmd.word == "display") {
            // The screen is read once, so the picture and the text lines show the same content.
            const std::vector<std::string> screen = v.DisplayScreen();
            if (cmd.args.size() >= 2) {
                // The screen rendered as a picture (PPM) into the file named.
                std::ofstream file(cmd.args[1], std::ios::binary | std::ios::trunc);
                file << DisplayPictureToPpm(RenderDisplayScreen(screen));
                // The flush pushes buffered data out, so that a write error shows up here; a file
                // that could not be opened fails the same test.
                if (!file.flush()) throw std::invalid_argument("cannot write " + cmd.args[1]);
            }
            for (const auto& l : screen) out << l << '\n';
        } else if (cmd.word == "status") {
            const InstrumentStatus t = v.Status();
            out << StateName(t.state) << " block=" << t.block << " cycle=" << t.cycle << " level=" << t.level
                << " temperature=" << t.temperature << " left=" << t.secondsLeft << " measurements=" << t.measurements
                << '\n';
        } else if (cmd.word == "command") {
            // The three arguments are the serial number, the channel and at least one word for the
            // device.
            need(3);
            const int ch = cmd.args[1] == "bulk" ? -1 : std::atoi(cmd.args[1].c_str());
            // The raw line is used because the split arguments have lost their spacing. In
            // "command 123 2 XGB 0" the first three words are skipped and "XGB 0" goes to channel
            // 2.
            out << v.Exchange(ch, AfterWords(cmd.raw, 3)) << '\n';
        } else {
            throw std::invalid_argument("unknown command \"" + cmd.word + "\"");
        }
        out << "ok\n";
        return out.str();
    } catch (const std::exception& e) {
        // Output gathered before the failure is dropped, so the reply begins with "error:", which
        // SendControlCommand looks for at the very start.
        return std::string("error: ") + e.what() + "\n";
    }
}

}  // namespace lumora::instrument
