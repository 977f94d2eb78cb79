// Making, filling and destroying the protocol and sample records handed to clients.
#pragma once

#include <string>
#include <string_view>

#include "protodb/torlund.h"

namespace lumora::torlund {

// Every number and date 0, every text empty (allocated, never null).
tl_protocol* NewProtocol();
tl_Sample* NewSample();
void DestroyProtocol(tl_protocol* protocol);
void DestroySample(tl_Sample* sample);

void AssignText(char*& field, std::string_view value);
// A text member as a string; a null member (set so by a client) reads as empty.
inline std::string TextOf(const char* field) { return field ? std::string(field) : std::string(); }

}  // namespace lumora::torlund
