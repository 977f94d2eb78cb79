/*
 * Seals the text of a result file with a CRC-32 line and checks that line again later. Both
 * directions split the text into lines and feed them through the same routine, which adds CR LF
 * after each line itself, so that writer and checker work on the same bytes. The file functions
 * only wrap the text functions with reading and writing.
 */
#include "resultfile/checksum.h"

#include <array>

#include "platform/file_io.h"
#include "resultfile/result_file_text.h"

namespace lumora {

namespace {

const std::array<std::uint32_t, 256>& CrcTable() {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            // One step for each bit, lowest bit first. For n = 128 seven shifts bring the bit down
            // to 1, and the eighth step gives 0xEDB88320.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

// The line numbered skip is left out; passing lines.size() leaves none out. When nothing was fed
// the result is 0, as Crc32 gives for no bytes.
std::uint32_t CrcOfLines(const std::vector<std::string_view>& lines, std::size_t skip) {
    const auto& table = CrcTable();
    std::uint32_t crc = 0xFFFFFFFFu;
    bool any = false;
    auto feed = [&](std::string_view bytes) {
        for (unsigned char b : bytes) crc = table[(crc ^ b) & 0xFFu] ^ (crc >> 8);
        any = any || !bytes.empty();
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i == skip) continue;
        feed(lines[i]);
        feed("\r\n");
    }
    return any ? crc ^ 0xFFFFFFFFu : 0;
}

constexpr std::string_view kMark = "$HASH: $";

}  // namespace

std::uint32_t Crc32(const void* bytes, std::size_t length) {
    if (length == 0) return 0;
    const auto& table = CrcTable();
    std::uint32_t crc = 0xFFFFFFFFu;
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < length; ++i) crc = table[(crc ^ p[i]) & 0xFFu] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

std::string WithHashLine(std::string_view bytes) {
    const auto lines = SplitResultLines(bytes);
    std::string out;
    // One extra byte for each line covers a CR that the input may lack, and 24 covers the 19 bytes
    // of the checksum line.
    out.reserve(bytes.size() + lines.size() + 24);
    for (const auto& line : lines) {
        out.append(line);
        out.append("\r\n");
    }
    out.append("$HASH: $ ");
    out.append(FormatHexUpper(CrcOfLines(lines, lines.size()), 8));
    out.append("\r\n");
    return out;
}

bool HasValidHashLine(std::string_view bytes) {
    const auto lines = SplitResultLines(bytes);
    std::size_t hashLine = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(kMark) != std::string_view::npos) hashLine = i;
    if (hashLine == lines.size()) return false;
    // The words of the line are "$HASH:", "$" and the eight digits, so the digits have index 2.
    // Lines below this one count into the checksum too.
    const std::string_view stored = WordAt(lines[hashLine], 2);
    return stored == FormatHexUpper(CrcOfLines(lines, hashLine), 8);
}

void AppendHashLine(const std::filesystem::path& file) {
    // A file that already has a checksum line gets a second one that covers the first; the check
    // goes by the last.
    platform::WriteFileAtomically(file, WithHashLine(platform::ReadFileBytes(file)));
}

int CheckHashLine(const std::filesystem::path& file) {
    const auto bytes = platform::TryReadFileBytes(file);
    return bytes && HasValidHashLine(*bytes) ? 1 : 0;
}

}  // namespace lumora
