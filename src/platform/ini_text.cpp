/*
 * Chooses conversion and case folding by encoding; for code page 1251 a caller's UTF-8 name is
 * encoded before folding, so that it compares equal to a name folded from file bytes.
 */
#include "platform/ini_text.h"

#include "platform/codepage.h"

namespace lumora::platform {

std::string DecodeIniText(IniEncoding encoding, std::string_view raw) {
    return encoding == IniEncoding::Utf8 ? std::string(raw) : Cp1251ToUtf8(raw);
}

std::string FoldIniRaw(IniEncoding encoding, std::string_view raw) {
    return encoding == IniEncoding::Utf8 ? FoldCaseUtf8(raw) : FoldCase1251(raw);
}

std::string FoldIniName(IniEncoding encoding, std::string_view utf8) {
    return encoding == IniEncoding::Utf8 ? FoldCaseUtf8(utf8) : FoldCase1251(ToCp1251(utf8));
}

}  // namespace lumora::platform
