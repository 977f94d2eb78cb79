/*
 * Hashes a seed and a list of keys into 64 bits and shapes them into uniform or normal values,
 * with no state kept between calls.
 */
#include "instrument/noise.h"

#include <cmath>
#include <numbers>

namespace lumora::instrument {

namespace {

std::uint64_t SplitMix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// Keeps 53 bits, as many as a double holds exactly, so the result stays below 1.
double ToUnit(std::uint64_t x) { return static_cast<double>(x >> 11) * (1.0 / 9007199254740992.0); }

}  // namespace

std::uint64_t MixKeys(std::uint64_t seed, std::initializer_list<std::uint64_t> keys) {
    std::uint64_t h = SplitMix(seed);
    // Each step feeds the next, so the order of the keys matters.
    for (const std::uint64_t k : keys) h = SplitMix(h ^ (k + 0x632BE59BD9B4E019ULL));
    return h;
}

double UniformNoise(std::uint64_t seed, std::initializer_list<std::uint64_t> keys) { return ToUnit(MixKeys(seed, keys)); }

double GaussianNoise(std::uint64_t seed, std::initializer_list<std::uint64_t> keys) {
    const std::uint64_t h = MixKeys(seed, keys);
    // Adding one keeps u1 above zero, where the logarithm would be infinite.
    const double u1 = (static_cast<double>(h >> 40) + 1.0) / 16777217.0;
    const double u2 = static_cast<double>((h >> 16) & 0xFFFFFF) / 16777216.0;
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
}

}  // namespace lumora::instrument
