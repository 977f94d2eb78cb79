/*
 * Builds a temperature program from uploaded lines and writes it back as the same kind of lines.
 * ProgramUpload::Accept gathers levels in block_, moves the block into building_ at its closing
 * line, and moves the whole program into completed_ at "XSAV", where TakeCompleted fetches it.
 * ToText and ParseProgramText are counterparts, so a change to the line format must be made in
 * both ToText and Accept.
 */
#include "instrument/thermal_program.h"

#include <algorithm>
#include <sstream>

namespace lumora::instrument {

// The step is in tenths of a second: 30 s with a step of -5 gives 25 s at cycle 10. At cycle 70
// the sum is -5, and the lower limit turns it into 0.
double ProgramLevel::HoldAt(int cycle) const { return std::max(0.0, time + timeStep * 0.1 * cycle); }

int ThermalProgram::LevelCount() const {
    int n = 0;
    for (const auto& b : blocks) n += static_cast<int>(b.levels.size());
    return n;
}

// Each block passed takes its level count off the index. With blocks of 2 and 3 levels, index 3
// becomes 1 in the second block, and index 5 runs off the end and gives null.
const ProgramLevel* ThermalProgram::LevelAt(int index) const {
    if (index < 0) return nullptr;
    for (const auto& b : blocks) {
        if (index < static_cast<int>(b.levels.size())) return &b.levels[static_cast<std::size_t>(index)];
        index -= static_cast<int>(b.levels.size());
    }
    return nullptr;
}

// The order is what Accept expects: columns before their level, levels before the line that closes
// their block, and "XSAV" last.
std::string ThermalProgram::ToText() const {
    std::ostringstream out;
    out << "XPRG " << header << ' ' << volume << ' ' << gradient << "\r\n";
    for (const auto& b : blocks) {
        for (const auto& l : b.levels) {
            if (!l.gradientColumns.empty()) {
                out << "XTCH";
                for (const int v : l.gradientColumns) out << ' ' << v;
                out << "\r\n";
            }
            out << "XLEV " << l.temperature << ' ' << l.time << ' ' << l.temperatureStep << ' ' << l.timeStep << ' '
                << l.gradient << ' ' << l.measure << "\r\n";
        }
        switch (b.kind) {
        case BlockKind::Cycle: out << "XCYC " << b.cycles << "\r\n"; break;
        case BlockKind::Pause: out << "XPAU\r\n"; break;
        case BlockKind::Hold: out << "XHLD\r\n"; break;
        }
    }
    out << "XSAV " << name << "\r\n";
    return out.str();
}

namespace {

bool ReadInts(const CommandText& line, std::size_t count, std::vector<int>& out) {
    out.clear();
    for (std::size_t i = 0; i < count; ++i) {
        const auto v = line.Int(i);
        if (!v) return false;
        out.push_back(static_cast<int>(*v));
    }
    return true;
}

}  // namespace

bool ProgramUpload::Accept(const CommandText& line) {
    const std::string& w = line.word;
    std::vector<int> v;
    if (w == "XPRG") {
        ThermalProgram fresh;
        const auto header = line.Int(0);
        // The header is checked before any member changes, so a refused "XPRG" leaves an upload in
        // progress as it was. An accepted one discards it.
        if (!header) return false;
        fresh.header = static_cast<int>(*header);
        fresh.volume = static_cast<int>(line.Int(1).value_or(0));
        fresh.gradient = static_cast<int>(line.Int(2).value_or(0));
        building_ = fresh;
        block_ = {};
        pendingColumns_.clear();
        open_ = true;
        return true;
    }
    if (!open_) return false;
    if (w == "XTCH") {
        pendingColumns_.clear();
        for (std::size_t i = 0; i < line.args.size(); ++i) {
            const auto c = line.Int(i);
            if (!c) return false;
            pendingColumns_.push_back(static_cast<int>(*c));
        }
        return true;
    }
    if (w == "XLEV") {
        if (!ReadInts(line, 6, v)) return false;
        // The limits are checked before the pending columns are used up, so a corrected "XLEV" can
        // follow a refused one and still get them. 11000 stands for 110 degrees C.
        if (v[0] < 0 || v[0] > 11000 || v[1] < 0 || v[5] < 0 || v[5] > 3) return false;
        ProgramLevel level{v[0], v[1], v[2], v[3], v[4], v[5], pendingColumns_};
        pendingColumns_.clear();
        block_.levels.push_back(std::move(level));
        return true;
    }
    if (w == "XCYC" || w == "XHLD" || w == "XPAU") {
        if (block_.levels.empty()) return false;
        if (w == "XCYC") {
            const auto n = line.Int(0);
            if (!n || *n < 1) return false;
            block_.kind = BlockKind::Cycle;
            block_.cycles = static_cast<int>(*n);
        } else {
            // Hold and pause blocks have exactly one level, and their lines take no arguments.
            if (!line.args.empty() || block_.levels.size() != 1) return false;
            block_.kind = w == "XHLD" ? BlockKind::Hold : BlockKind::Pause;
            block_.cycles = 1;
        }
        building_.blocks.push_back(std::move(block_));
        block_ = {};
        return true;
    }
    if (w == "XSAV") {
        // Levels not yet closed by a block line refuse the save, as does a program without blocks.
        // Every block in a completed program therefore has at least one level, which the
        // controller relies on when it indexes run_.
        if (!block_.levels.empty() || building_.blocks.empty()) return false;
        building_.name = line.Rest();
        completed_ = std::move(building_);
        building_ = {};
        open_ = false;
        return true;
    }
    return false;
}

std::optional<ThermalProgram> ProgramUpload::TakeCompleted() {
    auto out = std::move(completed_);
    // A moved-from optional still holds a value, so without the reset a second call would return
    // an emptied program.
    completed_.reset();
    return out;
}

// One refused line rejects the whole text, and a text without "XSAV" yields nothing because no
// program was completed. Blank lines are skipped.
std::optional<ThermalProgram> ParseProgramText(const std::string& text) {
    ProgramUpload upload;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const CommandText cmd = ParseCommand(line);
        if (cmd.word.empty()) continue;
        if (!upload.Accept(cmd)) return std::nullopt;
    }
    return upload.TakeCompleted();
}

std::string ReadBackAnswer(const ThermalProgram* program, const CommandText& cmd) {
    if (program == nullptr) return "?";
    std::ostringstream out;
    if (cmd.word == "XGP") {
        out << program->header << ' ' << program->volume << ' ' << program->blocks.size() << ' ' << program->LevelCount()
            << ' ' << program->gradient;
        return out.str();
    }
    if (cmd.word == "XGN") return program->name;
    // Block and level indexes count from 0. A missing, negative or too large index answers "-1",
    // while "?" means no program or an unknown word.
    const auto n = cmd.Int(0);
    if (!n || *n < 0) return "-1";
    if (cmd.word == "XGB") {
        if (*n >= static_cast<long>(program->blocks.size())) return "-1";
        const ProgramBlock& b = program->blocks[static_cast<std::size_t>(*n)];
        out << b.cycles << ' ' << static_cast<int>(b.kind) << ' ' << b.levels.size();
        return out.str();
    }
    if (cmd.word == "XGL") {
        const ProgramLevel* l = program->LevelAt(static_cast<int>(*n));
        if (l == nullptr) return "-1";
        out << l->temperature << ' ' << l->time << ' ' << l->temperatureStep << ' ' << l->timeStep << ' ' << l->gradient
            << ' ' << l->measure;
        return out.str();
    }
    return "?";
}

}  // namespace lumora::instrument
