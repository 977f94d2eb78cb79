// The in-memory image of a test definitions file as the writer builds it: sections in order,
// each "key=value" line as written (UTF-8 until the whole image is encoded once), a key
// written twice in one section replacing its first line.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lumora {

class TestsFileImage {
public:
    void BeginSection(std::string_view name);
    // The value as given.
    void Put(std::string_view key, std::string_view value);
    // A free text: line breaks written as the escape "\r\n".
    void PutText(std::string_view key, std::string_view text);
    void PutInt(std::string_view key, long long value);
    void PutFlag(std::string_view key, bool value) { Put(key, value ? "1" : "0"); }
    // A line exactly as given, after the others (a section written back as it was read).
    void PutLine(std::string_view line);

    // "[name]" CR-LF, the lines each with CR-LF, one empty line, for every section; code
    // page 1251. lossy tells whether some character had no 1251 form.
    std::string Encode(bool& lossy) const;

private:
    struct Section {
        std::string Name;
        std::vector<std::string> Lines;
        std::unordered_map<std::string, size_t> Keys;  // folded key -> line
    };
    std::vector<Section> sections_;
};

}  // namespace lumora
