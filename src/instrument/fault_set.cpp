/*
 * Turns fault texts into rules and hands them out one occurrence at a time. ParseFault builds and
 * checks a rule without touching any set; Add appends it, and Take finds the first match and
 * counts it down. One mutex guards the list in every FaultSet method, so rules can be added while
 * another thread takes them.
 */
#include "instrument/fault_set.h"

#include <cstdlib>
#include <stdexcept>

namespace lumora::instrument {

namespace {

struct KindName {
    FaultKind kind;
    const char* name;
};

// Serves both directions, name to kind and kind to name. A kind without an entry cannot be parsed
// and is named "?".
constexpr KindName kKinds[] = {
    {FaultKind::NoAnswer, "no-answer"},     {FaultKind::Garbled, "garbled"},
    {FaultKind::Star, "star"},              {FaultKind::ShortBulk, "short-bulk"},
    {FaultKind::LateBulk, "late-bulk"},     {FaultKind::RefuseChannel, "refuse-channel"},
    {FaultKind::FullSpeed, "full-speed"},   {FaultKind::RunFault, "run-fault"},
};

long Number(const std::string& key, const std::string& text) {
    char* end = nullptr;
    // Base 0 accepts 0x8000 as well as decimal numbers, but a leading zero means octal: "010" is
    // 8.
    const long v = std::strtol(text.c_str(), &end, 0);
    // Anything left behind the number is refused. An empty text needs its own test, because there
    // the end pointer already stands on the terminator.
    if (text.empty() || *end != '\0') throw std::invalid_argument("the value of " + key + " is not a number: " + text);
    return v;
}

}  // namespace

std::string FaultKindName(FaultKind kind) {
    for (const auto& k : kKinds) {
        if (k.kind == kind) return k.name;
    }
    return "?";
}

FaultRule ParseFault(const std::string& text) {
    const auto colon = text.find(':');
    const std::string name = text.substr(0, colon);
    FaultRule rule;
    bool known = false;
    for (const auto& k : kKinds) {
        if (name == k.name) {
            rule.kind = k.kind;
            known = true;
        }
    }
    if (!known) throw std::invalid_argument("unknown fault \"" + name + "\"");
    // Defaults are set before the settings are read, so that an explicit word or status replaces
    // them.
    if (rule.kind == FaultKind::Star) rule.word = "XGS";
    if (rule.kind == FaultKind::RunFault) rule.value = 0xC000;
    std::string rest = colon == std::string::npos ? std::string() : text.substr(colon + 1);
    while (!rest.empty()) {
        const auto comma = rest.find(',');
        const std::string item = rest.substr(0, comma);
        // From "channel=3,word=XGS" this leaves "word=XGS" for the next round. A comma at the very
        // end leaves nothing and is accepted, while an empty item between two commas is refused
        // below.
        rest = comma == std::string::npos ? std::string() : rest.substr(comma + 1);
        const auto eq = item.find('=');
        if (eq == std::string::npos) throw std::invalid_argument("\"" + item + "\" is not key=value");
        const std::string key = item.substr(0, eq), value = item.substr(eq + 1);
        if (key == "channel") {
            rule.channel = static_cast<int>(Number(key, value));
        } else if (key == "word") {
            rule.word = value;
        } else if (key == "count") {
            rule.count = static_cast<int>(Number(key, value));
        } else if (key == "bytes" || key == "ms" || key == "status") {
            // Three names for one field, so the last one given wins.
            rule.value = Number(key, value);
        } else if (key == "code") {
            rule.code = Number(key, value);
        } else {
            throw std::invalid_argument("unknown fault setting \"" + key + "\"");
        }
    }
    // -1 passes, since it stands for a rule that lasts until it is cleared.
    if (rule.count == 0 || rule.count < -1) throw std::invalid_argument("count must be 1 or more");
    if ((rule.kind == FaultKind::ShortBulk || rule.kind == FaultKind::LateBulk) && rule.value < 0) {
        throw std::invalid_argument("bytes and ms must not be negative");
    }
    return rule;
}

void FaultSet::Add(FaultRule rule) {
    std::lock_guard lock(mutex_);
    rules_.push_back(std::move(rule));
}

void FaultSet::Clear() {
    std::lock_guard lock(mutex_);
    rules_.clear();
}

std::optional<FaultRule> FaultSet::Take(FaultKind kind, int channel, const std::string& word) {
    std::lock_guard lock(mutex_);
    for (auto it = rules_.begin(); it != rules_.end(); ++it) {
        if (it->kind != kind) continue;
        // -1 on either side matches: a rule for any channel, or a caller that has no channel to
        // name.
        if (it->channel != -1 && channel != -1 && it->channel != channel) continue;
        if (!it->word.empty() && it->word != word) continue;
        // Copied first, because the erase below destroys the rule. The copy carries the count from
        // before this use: a count of 2 is returned as 2, then as 1, and then the rule is gone. A
        // count of -1 is not changed.
        FaultRule taken = *it;
        if (it->count > 0 && --it->count == 0) rules_.erase(it);
        return taken;
    }
    return std::nullopt;
}

// Looks at the kind alone, whatever the channel or word, and uses nothing up.
bool FaultSet::Has(FaultKind kind) const {
    std::lock_guard lock(mutex_);
    for (const auto& r : rules_) {
        if (r.kind == kind) return true;
    }
    return false;
}

std::vector<FaultRule> FaultSet::Rules() const {
    std::lock_guard lock(mutex_);
    return rules_;
}

}  // namespace lumora::instrument
