// Reproducible noise: every value is a pure function of the seed and the keys that name
// it (measurement, channel, exposure, well ...), so a run gives the same readings whatever
// order the host asks them in and however often it asks.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace lumora::instrument {

std::uint64_t MixKeys(std::uint64_t seed, std::initializer_list<std::uint64_t> keys);
// Uniform in [0, 1).
double UniformNoise(std::uint64_t seed, std::initializer_list<std::uint64_t> keys);
// Standard normal.
double GaussianNoise(std::uint64_t seed, std::initializer_list<std::uint64_t> keys);

}  // namespace lumora::instrument
