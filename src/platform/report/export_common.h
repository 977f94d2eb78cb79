// What the report writers share: writing a file whole with the error as text, and the escapes
// of XML text.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/report/report_export.h"

namespace lumora::report::detail {

// Writes the bytes atomically; false with the reason in result.Error (the file named).
bool WriteWhole(const std::filesystem::path& file, const std::string& bytes, ExportResult& result);
ExportResult Failed(std::string error);

// Text for XML element content and attribute values; characters XML cannot hold are dropped.
std::string XmlEscape(std::string_view text);

// Numbers of the writers: C locale, at most `decimals` decimals, no trailing zeros.
std::string Number(double value, int decimals = 2);

}  // namespace lumora::report::detail
