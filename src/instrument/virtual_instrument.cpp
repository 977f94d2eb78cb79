/*
 * Simulates one instrument: it restores saved state, builds the thermal, optics, card, drive and
 * display parts, and links them with callbacks. A command line enters through Exchange, and Answer
 * advances the parts to the clock, picks one by channel and applies injected faults to the result.
 * Depending on the plate kind either optics_ or positions_ exists, and that one listens to the
 * thermal controller. Changes the parts report go back to the store. Answer and Sync take no lock
 * themselves; the caller must hold mutex_.
 */
#include "instrument/virtual_instrument.h"

#include <stdexcept>

namespace lumora::instrument {

namespace {

constexpr const char* kOpticsFile = "optics.dat";
constexpr const char* kMeasurementsFile = "measurements.dat";
constexpr const char* kCardFile = "card.blk";
constexpr const char* kTablesFile = "tables.blk";
constexpr const char* kProgramFile = "program.txt";
constexpr const char* kSettingsFile = "settings.txt";

// A missing file gives the fallback, but one that is there and cannot be decoded throws with its
// path. Construction then fails, instead of starting from defaults that a later save would write
// over the file.
template <typename T, typename F>
T LoadOr(const InstrumentStore& store, const char* name, F decode, T fallback) {
    const auto bytes = store.LoadBytes(name);
    if (!bytes) return fallback;
    try {
        return decode(*bytes);
    } catch (const std::exception& e) {
        throw std::runtime_error((store.Folder() / name).string() + " is damaged: " + e.what());
    }
}

std::string Garble(const std::string& answer, std::uint64_t n) {
    static const char pool[] = "#@%&!~^|}{";
    std::string out;
    const std::size_t len = std::max<std::size_t>(3, answer.size());
    // The result depends only on the answer's length and n, so a run can be repeated. The pool has
    // 10 characters: n = 4 gives indexes 28, 31 and 34 modulo 10, that is 8, 1 and 4, or "}@!" for
    // an answer of up to three characters.
    for (std::size_t i = 0; i < len; ++i) out.push_back(pool[(n * 7 + i * 3) % (sizeof pool - 1)]);
    return out;
}

}  // namespace

VirtualInstrument::VirtualInstrument(InstrumentConfig config, std::shared_ptr<const SimClock> clock,
                                     std::shared_ptr<const PlateScenario> plate, std::filesystem::path storeFolder)
    : config_(std::move(config)), clock_(std::move(clock)), store_(std::make_unique<InstrumentStore>(std::move(storeFolder))) {
    if (const std::string why = CheckSerial(config_.kind, config_.serial); !why.empty()) throw std::invalid_argument(why);
    // The plate is read here without a test, so callers must pass a scenario that is not null.
    if (plate->Kind() != config_.kind) throw std::invalid_argument("the plate scenario is for another plate kind");
    const PlateKind kind = config_.kind;
    const bool plateInstrument = IsPlateInstrument(kind);
    if (!plateInstrument) {
        // For these kinds the caller's values are overridden before anything uses them, so the
        // loading below and later readers of config_ see the same settings.
        config_.fittedChannels = 3;
        config_.opticsV4 = false;
    }
    const bool v4 = config_.opticsV4;
    const InstrumentStore& store = *store_;

    auto params = LoadOr(store, kOpticsFile, [&](const Bytes& b) { return OpticalParameters::Deserialize(kind, v4, b); },
                         OpticalParameters::Factory(kind, config_.fittedChannels, v4));
    auto measurements = LoadOr(store, kMeasurementsFile, [&](const Bytes& b) { return MeasurementStore::Deserialize(kind, b); },
                               MeasurementStore(kind));
    auto program = LoadOr(store, kProgramFile, [](const Bytes& b) {
        auto p = ParseProgramText(std::string(b.begin(), b.end()));
        // LoadOr turns this into its "is damaged" error. Having no file at all is different: it
        // gives an empty optional, meaning no stored program.
        if (!p) throw std::runtime_error("it does not hold one complete program");
        return std::optional<ThermalProgram>(std::move(p));
    }, std::optional<ThermalProgram>());
    // Without a saved file the card starts empty, while the tables start from the factory set for
    // this kind.
    BlockMap card = store.LoadBlocks(kCardFile).value_or(BlockMap{});
    BlockMap tables = store.LoadBlocks(kTablesFile).value_or(MemoryCard::FactoryTables(kind));
    const auto settings = store.LoadSettings(kSettingsFile).value_or(std::map<std::string, std::string>{});

    ThermalSettings ts;
    ts.ticksPerSecond = plateInstrument ? 16 : 32;
    ts.blockType = config_.blockType;
    if (!plateInstrument) ts.version = "TC32 2.40";

    // A plain pointer to whichever optics object is built below. The thermal controller takes it
    // in its constructor, so the optics must be made first.
    MeasurementListener* listener = nullptr;
    if (plateInstrument) {
        optics_ = std::make_unique<PlateOptics>(kind, v4 ? OpticsSettings::V4() : OpticsSettings{}, config_.fittedChannels, std::move(params),
                                                std::move(measurements), plate, this);
        listener = optics_.get();
    } else {
        positions_ = std::make_unique<PositionOptics>(config_.serial, "W32 v2.40", std::move(params), std::move(measurements),
                                                      plate, this);
        listener = positions_.get();
    }
    thermal_ = std::make_unique<ThermalController>(ts, listener);
    thermal_->SetStoredProgram(std::move(program));
    card_ = std::make_unique<MemoryCard>(this, std::move(card), std::move(tables));
    drive_ = std::make_unique<DriveController>(DriveSettings{});
    display_ = std::make_unique<DisplayController>();
    display_->SetBarcode(plate->Barcode());
    if (const auto it = settings.find("tube_height"); it != settings.end()) {
        // atoi gives 0 for text that does not start with a number, so a bad entry does not stop
        // construction.
        drive_->SetStoredTubeHeight(std::atoi(it->second.c_str()));
    }

    // The two optics types share a base, and the casts give both branches one type, so the save
    // callbacks are registered once for either kind.
    OpticsCore& core = plateInstrument ? static_cast<OpticsCore&>(*optics_) : static_cast<OpticsCore&>(*positions_);
    // Save callbacks are set after the loaded state has been handed over, so restoring it cannot
    // trigger a save through them. They capture this, so the object must stay at its address.
    core.OnParametersSaved([this](const OpticalParameters& p) {
        Persist([&] { store_->SaveBytes(kOpticsFile, p.Serialize()); }, "the optical parameters");
    });
    core.OnMeasurementsChanged([this](const MeasurementStore& m) {
        Persist([&] { store_->SaveBytes(kMeasurementsFile, m.Serialize()); }, "the measurements");
    });
    thermal_->OnProgramStored([this](const ThermalProgram& p) {
        Persist([&] {
            const std::string text = p.ToText();
            store_->SaveBytes(kProgramFile, Bytes(text.begin(), text.end()));
        }, "the program");
    });
    // The card answers a store it could not keep as refused, so these may throw.
    card_->OnCardChanged([this](const BlockMap& b) { store_->SaveBlocks(kCardFile, b); });
    card_->OnTablesChanged([this](const BlockMap& b) { store_->SaveBlocks(kTablesFile, b); });
    drive_->OnTubeHeightStored([this](int) { SaveSettings(); });
    // Asked at the moment of use, like the queries below, so the parts read each other's current
    // state instead of a copy. Other than on plate instruments the drive never counts as busy.
    thermal_->SetDriveBusyQuery([this] { return IsPlateInstrument(config_.kind) && drive_->Busy(); });
    if (optics_) {
        optics_->SetFilterPositionQuery([this] { return drive_->FilterPosition(); });
        optics_->SetTemperatureQuery([this] { return thermal_->BlockTemperature(); });
    } else {
        positions_->SetLidQuery([this] { return lidOpen_; });
        positions_->SetTemperatureQuery([this] { return thermal_->BlockTemperature(); });
    }
}

VirtualInstrument::~VirtualInstrument() { Interrupt(); }

// UsbSocketServer::Plug writes this text into the description file.
std::string VirtualInstrument::InterfaceClass() const {
    return std::string(IsPlateInstrument(config_.kind) ? platform::kCyDevInterfaceClass : platform::kBulkDevInterfaceClass);
}

std::uint8_t VirtualInstrument::InEndpoint() const {
    return IsPlateInstrument(config_.kind) ? platform::kCyBulkInEndpoint : platform::kReadPipeEndpoint;
}

const OpticsCore& VirtualInstrument::Optics() const {
    return optics_ ? static_cast<const OpticsCore&>(*optics_) : static_cast<const OpticsCore&>(*positions_);
}

// A failed save is logged and swallowed: the command that caused it still succeeds, and the new
// value lives on in memory alone. Without a log function the failure passes silently.
void VirtualInstrument::Persist(const std::function<void()>& save, const std::string& what) {
    try {
        save();
    } catch (const std::exception& e) {
        if (log_) log_(config_.serial + ": cannot save " + what + ": " + e.what());
    }
}

void VirtualInstrument::SaveSettings() {
    // Writes the whole settings map, so another setting would have to be added here as well as
    // where the constructor reads "tube_height".
    Persist([&] { store_->SaveSettings(kSettingsFile, {{"tube_height", std::to_string(drive_->StoredTubeHeight())}}); },
            "the settings");
}

void VirtualInstrument::Sync() {
    // One clock reading serves all parts. The thermal controller moves first, so a block
    // temperature asked for while the optics advance already belongs to time t.
    const double t = clock_->Now();
    thermal_->AdvanceTo(t);
    if (optics_) optics_->AdvanceTo(t);
    if (positions_) positions_->AdvanceTo(t);
    drive_->AdvanceTo(t);
}

InstrumentStatus VirtualInstrument::Status() {
    std::lock_guard lock(mutex_);
    // Syncing once under the lock makes all the fields below describe the same moment.
    Sync();
    InstrumentStatus s;
    s.state = thermal_->State();
    s.block = thermal_->Block();
    s.cycle = thermal_->Cycle();
    s.level = thermal_->Level();
    s.temperature = thermal_->BlockTemperature();
    s.secondsLeft = thermal_->SecondsLeft();
    s.measurements = Optics().Measurements().Count();
    return s;
}

void VirtualInstrument::Tick() {
    std::lock_guard lock(mutex_);
    Sync();
}

std::optional<std::string> VirtualInstrument::Answer(int channel, const std::string& line) {
    Sync();
    const CommandText cmd = ParseCommand(line);
    // On channel -1 a leading plus addresses the thermal side: "+XGF" is matched, also by fault
    // rules, as "XGF".
    const bool thermalPart = channel == -1 && !cmd.word.empty() && cmd.word[0] == '+';
    const std::string word = thermalPart ? cmd.word.substr(1) : cmd.word;
    // Taken before the command is dispatched, so a swallowed command has no effect on the parts.
    // The Star and Garbled faults come after it has run and replace just the answer.
    if (faults_.Take(FaultKind::NoAnswer, channel, word)) return std::nullopt;
    const double now = clock_->Now();
    std::optional<std::string> answer;
    if (channel == -1) {
        if (thermalPart) {
            // Parses the rest of the line again, so the handler gets the command with its
            // arguments but without the plus.
            const CommandText inner = ParseCommand(line.substr(line.find('+') + 1));
            answer = word == "XGF" ? std::optional<std::string>(positions_->Measuring() ? "1" : "0") : thermal_->Handle(inner, now);
        } else if (positions_) {
            answer = positions_->Handle(cmd, now);
        }
    } else if (channel == 2) {
        // The card has first claim on this channel; the optics see a command when the card gives
        // no answer.
        answer = card_->Handle(cmd, now);
        if (!answer) answer = optics_->Handle(cmd, now);
    } else if (channel == 3) {
        answer = thermal_->Handle(cmd, now);
    } else if (channel == 4) {
        answer = drive_->Handle(cmd, now);
    } else if (channel == 5) {
        answer = display_->Handle(cmd, now);
    }
    // Covers both a command its part does not know and a channel with no branch above.
    if (!answer) answer = "?";
    // Star is tried before Garbled, so when both would match, the Garbled rule is not taken by
    // this command.
    if (faults_.Take(FaultKind::Star, channel, word)) return std::string("*");
    if (faults_.Take(FaultKind::Garbled, channel, word)) return Garble(*answer, static_cast<std::uint64_t>(line.size()));
    return answer;
}

std::string VirtualInstrument::Exchange(int channel, const std::string& line) {
    std::lock_guard lock(mutex_);
    // An injected NoAnswer reaches the caller as an empty string, whereas an unknown command gives
    // "?".
    return Answer(channel, line).value_or("");
}

void VirtualInstrument::InjectFault(const FaultRule& rule) {
    // A run fault acts at once on the thermal controller, brought up to the clock first. Other
    // kinds wait in faults_ until a matching Take.
    if (rule.kind == FaultKind::RunFault) {
        std::lock_guard lock(mutex_);
        Sync();
        thermal_->InjectRunFault(static_cast<unsigned>(rule.value), static_cast<unsigned>(rule.code));
        return;
    }
    faults_.Add(rule);
}

void VirtualInstrument::SetPlate(std::shared_ptr<const PlateScenario> plate) {
    if (plate->Kind() != config_.kind) throw std::invalid_argument("the plate scenario is for another plate kind");
    std::lock_guard lock(mutex_);
    // Brings the simulation up to now with the old plate, so the new one affects only the time
    // after the change.
    Sync();
    display_->SetBarcode(plate->Barcode());
    if (optics_) optics_->SetPlate(plate);
    if (positions_) positions_->SetPlate(plate);
}

void VirtualInstrument::PressStart() {
    std::lock_guard lock(mutex_);
    display_->PressStart();
}

void VirtualInstrument::SetLidOpen(bool open) {
    std::lock_guard lock(mutex_);
    // The position optics read this through their lid query, so a change shows the next time they
    // ask.
    lidOpen_ = open;
}

std::vector<std::string> VirtualInstrument::DisplayScreen() {
    std::lock_guard lock(mutex_);
    return display_->Screen();
}

void VirtualInstrument::Send(Bytes message) {
    auto at = std::chrono::steady_clock::now();
    if (const auto f = faults_.Take(FaultKind::ShortBulk)) {
        // The minimum means a fault can shorten a message but not pad it: with a value of 10, 64
        // bytes become 10 and 6 bytes stay 6.
        message.resize(std::min(message.size(), static_cast<std::size_t>(f->value)));
    }
    // Both faults can hit the same message. The delay is in real milliseconds on the steady clock,
    // not in the simulated time of clock_.
    if (const auto f = faults_.Take(FaultKind::LateBulk)) at += std::chrono::milliseconds(f->value);
    in_.push_back({std::move(message), at});
    cv_.notify_all();
}

void VirtualInstrument::DiscardPending() { in_.clear(); }

std::optional<Bytes> VirtualInstrument::TakeWritten() {
    auto out = std::move(written_);
    // A moved-from optional still holds a value, so without the reset the next call would return
    // an emptied message instead of nothing.
    written_.reset();
    return out;
}

}  // namespace lumora::instrument
