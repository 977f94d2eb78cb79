// Keeping the computer and the display awake while the program runs: a run on the instrument
// or a long analysis must not be cut short by idle sleep or hidden by the screen saver. The
// platform's power service is behind PowerInhibitor; KeepAwake holds what it granted and
// gives it back exactly once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lumora {

enum class InhibitKind {
    Display,    // the screen saver and display power-off
    IdleSleep,  // the computer going to sleep when idle
};

// The platform's power service. A request it cannot serve (no service, refused) gives no
// token; that is not an error of the program.
class PowerInhibitor {
public:
    virtual ~PowerInhibitor() = default;
    virtual std::optional<std::uint64_t> Inhibit(InhibitKind kind, const std::string& who, const std::string& why) = 0;
    virtual void Release(InhibitKind kind, std::uint64_t token) = 0;
};

class KeepAwake {
public:
    explicit KeepAwake(PowerInhibitor& inhibitor) : inhibitor_(inhibitor) {}
    ~KeepAwake() { End(); }
    KeepAwake(const KeepAwake&) = delete;
    KeepAwake& operator=(const KeepAwake&) = delete;

    // Asks for every kind not held yet; kinds the service refuses are left.
    void Begin(const std::string& who, const std::string& why);
    // Gives back everything held, last granted first; nothing the second time.
    void End();
    bool Holds(InhibitKind kind) const;

private:
    struct Held {
        InhibitKind kind;
        std::uint64_t token;
    };
    PowerInhibitor& inhibitor_;
    std::vector<Held> held_;
};

}  // namespace lumora
