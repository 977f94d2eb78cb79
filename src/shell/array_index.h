// A count or position kept as int, as an index into a standard container.
#pragma once

#include <cstddef>

namespace lumora {

inline std::size_t Index(int i) { return static_cast<std::size_t>(i); }

}  // namespace lumora
