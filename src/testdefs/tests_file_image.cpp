/*
 * Builds the text of a test definitions file in memory and converts it to code page 1251 in one
 * step at the end. BeginSection opens a section and the Put methods add lines to the section
 * opened last, so one must be open before any of them is called. Put keeps a map from folded key
 * to line number, which lets a repeated key overwrite its first line in place. Encode joins the
 * sections in the order they were opened and leaves the image unchanged.
 */
#include "testdefs/tests_file_image.h"

#include "platform/codepage.h"
#include "testdefs/tests_file_values.h"

namespace lumora {

namespace {

// Keys compare as the INI engine compares them: without regard to case, Cyrillic included.
std::string FoldKey(std::string_view utf8Key) {
    // ASCII bytes are the same in UTF-8 and 1251, so a plain Latin key skips the conversion.
    bool ascii = true;
    for (char c : utf8Key) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    std::string folded = ascii ? std::string(utf8Key) : platform::ToCp1251(utf8Key);
    for (char& c : folded) c = platform::UpperCase1251(c);
    return folded;
}

}  // namespace

void TestsFileImage::BeginSection(std::string_view name) {
    sections_.push_back({std::string(name), {}, {}});
    sections_.back().Lines.reserve(128);
}

void TestsFileImage::Put(std::string_view key, std::string_view value) {
    Section& s = sections_.back();
    std::string line;
    line.reserve(key.size() + 1 + value.size());
    line.append(key).append("=").append(value);
    // Report-form names may repeat: the first line then takes the value, as in the INI engine.
    auto [it, added] = s.Keys.emplace(FoldKey(key), s.Lines.size());
    if (added)
        s.Lines.push_back(std::move(line));
    else
        s.Lines[it->second] = std::move(line);
}

// The line does not enter the key map, so a later Put of the same key appends a second line
// instead of replacing this one.
void TestsFileImage::PutLine(std::string_view line) { sections_.back().Lines.emplace_back(line); }

void TestsFileImage::PutText(std::string_view key, std::string_view text) { Put(key, EscapeLineBreaks(text)); }

void TestsFileImage::PutInt(std::string_view key, long long value) { Put(key, std::to_string(value)); }

std::string TestsFileImage::Encode(bool& lossy) const {
    size_t size = 0;
    for (const auto& s : sections_) {
        // Four bytes cover the brackets and CR-LF of the heading. The sum only sizes the buffer; a
        // name that grows when its line breaks are escaped still fits, as the string can grow.
        size += s.Name.size() + 4;
        for (const auto& l : s.Lines) size += l.size() + 2;
        size += 2;
    }
    std::string utf8;
    utf8.reserve(size);
    for (const auto& s : sections_) {
        utf8.append("[").append(EscapeLineBreaks(s.Name)).append("]\r\n");
        for (const auto& l : s.Lines) utf8.append(l).append("\r\n");
        utf8.append("\r\n");
    }
    platform::Encoded1251 encoded = platform::Utf8To1251(utf8);
    lossy = encoded.lossy;
    return std::move(encoded.bytes);
}

}  // namespace lumora
