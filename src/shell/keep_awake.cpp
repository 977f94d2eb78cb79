/*
 * Requests each kind of inhibition not yet held and keeps the granted tokens in held_, which End
 * empties from the back.
 */
#include "shell/keep_awake.h"

#include <algorithm>

namespace lumora {

void KeepAwake::Begin(const std::string& who, const std::string& why) {
    for (const InhibitKind kind : {InhibitKind::Display, InhibitKind::IdleSleep}) {
        if (Holds(kind)) continue;
        if (const auto token = inhibitor_.Inhibit(kind, who, why)) held_.push_back({kind, *token});
    }
}

void KeepAwake::End() {
    while (!held_.empty()) {
        const Held last = held_.back();
        // Removed before the release, so an entry cannot be given back twice even if Release
        // throws.
        held_.pop_back();
        inhibitor_.Release(last.kind, last.token);
    }
}

bool KeepAwake::Holds(InhibitKind kind) const {
    return std::any_of(held_.begin(), held_.end(), [kind](const Held& h) { return h.kind == kind; });
}

}  // namespace lumora
