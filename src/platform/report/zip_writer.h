// A ZIP archive built in memory, as the OpenDocument container needs it: entries in the order
// added, each stored or deflated, with their CRCs and the central directory.
#pragma once

#include <string>
#include <vector>

namespace lumora::report {

class ZipWriter {
public:
    // A stored entry is kept as it is (the ODF "mimetype" entry must be); others are deflated.
    void Add(const std::string& name, const std::string& data, bool stored = false);
    // The archive's bytes.
    std::string Finish();

private:
    struct Entry {
        std::string Name;
        unsigned long Crc = 0;
        std::size_t Size = 0;
        std::size_t Packed = 0;
        bool Stored = false;
        std::size_t Offset = 0;
    };
    std::vector<Entry> entries_;
    std::string bytes_;
};

}  // namespace lumora::report
