// The keys a test section may hold: those the reader takes from a section of its kind, those
// the writer writes for it, and the signature keys. A test section brought in from outside
// (a test group file, another operator's file) is refused when it holds any other key.
#pragma once

#include <cstdint>
#include <string_view>

namespace lumora {

// Whether key (UTF-8, any letter case) belongs to a test section: a multi-test section, or a
// single-test section of the given kind. Numbered keys take their numbers in the ranges the
// record holds (tubes 1..384, standards 0..95, border rows 1..96).
bool IsTestSectionKey(std::string_view key, bool multiTest, int32_t kind);

}  // namespace lumora
