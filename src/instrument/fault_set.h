// Faults that tests inject into a virtual instrument: a controller that does not answer,
// garbled or "*" answers, short or late bulk transfers, a refused controller channel, a
// drive at full speed, a thermal fault. Each rule can be limited to a channel, a command
// word and a number of occurrences. Removal and re-arrival are the host's (instrument_host.h).
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace lumora::instrument {

enum class FaultKind { NoAnswer, Garbled, Star, ShortBulk, LateBulk, RefuseChannel, FullSpeed, RunFault };

struct FaultRule {
    FaultKind kind = FaultKind::NoAnswer;
    int channel = -1;          // controller channel 2..5, -1 any (the 32-position instrument: any)
    std::string word;          // command word, empty any
    int count = -1;            // occurrences left, -1 until cleared
    long value = 0;            // bytes of a short transfer, ms of a late one, status of a run fault
    long code = 0;             // fault code of a run fault
};

// "no-answer[:channel=3,word=XGS,count=2]", "short-bulk:bytes=100", "late-bulk:ms=6000",
// "refuse-channel:channel=2", "star[:word=XGS]", "garbled", "full-speed",
// "run-fault:status=0x8000,code=0x2010". Throws std::invalid_argument with the reason.
FaultRule ParseFault(const std::string& text);
std::string FaultKindName(FaultKind kind);

class FaultSet {
public:
    void Add(FaultRule rule);
    void Clear();
    // The first rule of the kind that matches, used up by one occurrence.
    std::optional<FaultRule> Take(FaultKind kind, int channel = -1, const std::string& word = {});
    bool Has(FaultKind kind) const;
    std::vector<FaultRule> Rules() const;

private:
    mutable std::mutex mutex_;
    std::vector<FaultRule> rules_;
};

}  // namespace lumora::instrument
