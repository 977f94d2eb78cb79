// Pseudo-random values of one curve: each curve has its own generator seeded from its index,
// so the noise that replaces a rejected curve and the jitter of melting-curve edges are the same
// in every analysis of a run, whatever the order in which threads reach the curves.
#pragma once

#include <cstdint>
#include <random>

namespace lumora {

class RunRandom {
public:
    static constexpr std::uint32_t kInvalidateStream = 1;
    static constexpr std::uint32_t kMeltingEdgeStream = 2;

    RunRandom() = default;
    RunRandom(std::uint32_t stream, int curve) : engine_(Seed(stream, curve)) {}

    // A non-negative int, like the platform's standard generator gives.
    int Next() { return static_cast<int>(engine_()); }

private:
    // Spreads (stream, curve) over the generator's seed range (splitmix64 finaliser).
    static std::uint32_t Seed(std::uint32_t stream, int curve) {
        std::uint64_t z = (static_cast<std::uint64_t>(stream) << 32) + static_cast<std::uint32_t>(curve) + 0x9e3779b97f4a7c15ULL;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        z ^= z >> 31;
        return static_cast<std::uint32_t>(z % 2147483646ULL) + 1U;
    }

    std::minstd_rand engine_;
};

}  // namespace lumora
