// The lists of things used last that several windows keep in one file (the recent programs, the
// last result files): each window rewrites the file at its close, so it reads the file again
// under the file's lock and joins what the other windows put there to its own list.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace lumora {

// This window's list (`mine`, its order first), then every entry of the file as it is now
// (`theirs`) that this window neither holds nor removed (held in `base`, what it last read or
// wrote, and no longer in `mine`), at most `limit` entries. A file still as this window left it
// gives `mine` unchanged.
template <typename T, typename Same>
std::vector<T> MergeRecentList(const std::vector<T>& base, const std::vector<T>& mine, const std::vector<T>& theirs,
                               Same same, std::size_t limit) {
    const auto holds = [&same](const std::vector<T>& list, const T& entry) {
        return std::any_of(list.begin(), list.end(), [&](const T& other) { return same(entry, other); });
    };
    std::vector<T> merged = mine;
    for (const T& entry : theirs) {
        if (merged.size() >= limit) break;
        const bool removedHere = holds(base, entry) && !holds(mine, entry);
        if (!removedHere && !holds(merged, entry)) merged.push_back(entry);
    }
    return merged;
}

}  // namespace lumora
