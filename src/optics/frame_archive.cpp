/*
 * Reads stored camera frames and their grid files, finds neighbouring frames by file name and
 * decodes the record that follows a frame in a raw transfer. Both file readers check the size
 * before loading the contents and report through a status that starts as Unreadable, so an early
 * return means the file could not be opened. The geometry read from a grid file goes to
 * ArchiveGrid, which takes the plate's shape from ArchivePlateOf and lays the wells out between
 * the corners.
 */
#include "optics/frame_archive.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/file_io.h"

namespace lumora {

namespace {

// The closing underscore keeps "cy5_" from matching inside "cy5.5_", so the order of these entries
// does not matter.
constexpr const char* kDyePrefixes[] = {"fam_", "hex_", "rox_", "cy5_", "cy5.5_"};
// A grid file is six short lines; anything much longer is not one.
constexpr std::uintmax_t kMaxGeometryBytes = 4096;

std::string Lower(std::string text) {
    // tolower is undefined for negative values, which a plain char outside ASCII can have, hence
    // the unsigned char.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The whole numbers of one line, exactly `count` of them.
bool ReadNumbers(const std::string& line, int count, std::array<int, 2>& out) {
    std::istringstream in(line);
    for (int i = 0; i < count; ++i) {
        long v = 0;
        // The limits also make the later cast to int lossless; a number too big for long already
        // fails the extraction.
        if (!(in >> v) || v < -100000 || v > 100000) return false;
        out[static_cast<std::size_t>(i)] = static_cast<int>(v);
    }
    std::string rest;
    // Any further text refuses the line, but white space is skipped, so the CR of a CR LF line end
    // does no harm.
    return !(in >> rest);
}

}  // namespace

ArchiveFrameResult ReadArchiveFrame(const std::filesystem::path& file) {
    ArchiveFrameResult result;
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) return result;
    if (size != kArchiveFrameBytes752 && size != kArchiveFrameBytes640) {
        result.Status = ArchiveReadStatus::Invalid;
        return result;
    }
    const auto bytes = platform::TryReadFileBytes(file);
    if (!bytes) return result;
    if (bytes->size() != size) {
        // The file changed while it was read.
        result.Status = ArchiveReadStatus::Invalid;
        return result;
    }
    FrameImage& f = result.Frame;
    const bool v4 = size == kArchiveFrameBytes640;
    f.Rows = v4 ? 480 : 292;
    f.Columns = v4 ? 640 : 752;
    f.Cells.resize(static_cast<std::size_t>(f.Rows) * f.Columns);
    const auto* b = reinterpret_cast<const unsigned char*>(bytes->data());
    // Low byte first, then the shift undoes the factor of 16: bytes 0xF0 0x12 make 0x12F0 and give
    // 303. The size checks above ensure two bytes for every cell.
    for (std::size_t i = 0; i < f.Cells.size(); ++i) f.Cells[i] = (b[2 * i] | (b[2 * i + 1] << 8)) >> 4;
    result.Status = ArchiveReadStatus::Ok;
    return result;
}

ArchiveGeometryResult ReadArchiveGeometry(const std::filesystem::path& file) {
    ArchiveGeometryResult result;
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) return result;
    // From here a failure means bad contents, except a failed read, which sets Unreadable again.
    result.Status = ArchiveReadStatus::Invalid;
    if (size > kMaxGeometryBytes) {
        result.Problem = "the file is too large";
        return result;
    }
    const auto bytes = platform::TryReadFileBytes(file);
    if (!bytes) {
        result.Status = ArchiveReadStatus::Unreadable;
        return result;
    }
    std::istringstream in(std::string(bytes->begin(), bytes->end()));
    std::array<std::array<int, 2>, 6> lines{};
    for (int i = 0; i < 6; ++i) {
        std::string line;
        if (!std::getline(in, line) || !ReadNumbers(line, i == 0 ? 1 : 2, lines[static_cast<std::size_t>(i)])) {
            result.Problem = "line " + std::to_string(i + 1) + (i == 0 ? " must hold the instrument type" : " must hold two whole numbers");
            return result;
        }
    }
    ArchiveGeometry& g = result.Geometry;
    g.DeviceType = lines[0][0];
    g.Corners = {{lines[1][0], lines[1][1]}, {lines[2][0], lines[2][1]}, {lines[3][0], lines[3][1]}, {lines[4][0], lines[4][1]}};
    g.Rx = lines[5][0];
    g.Ry = lines[5][1];
    result.Status = ArchiveReadStatus::Ok;
    return result;
}

ArchivePlate ArchivePlateOf(int deviceType) {
    switch (deviceType) {
        case 1: return {24, 16, 384};
        // The 32-position instrument's block of one channel: four rows of eight.
        case 2: return {8, 4, 32};
        case 3: return {8, 6, 48};
        case 4: return {16, 12, 192};
        // Every type not listed above, 0 included, is taken as a 96-well plate.
        default: return {12, 8, 96};
    }
}

std::vector<WellPoint> ArchiveGrid(const ArchiveGeometry& g) {
    const ArchivePlate plate = ArchivePlateOf(g.DeviceType);
    return GridFromCorners(plate.Columns, plate.Rows, g.Corners);
}

int ArchiveDyeIndex(const std::string& fileName) {
    const std::string name = Lower(fileName);
    // Must be tested before "cy5", which "cy5.5" also contains; otherwise "video_cy5.5_12.dat"
    // would give 3 instead of 4.
    if (name.find("cy5.5") != std::string::npos) return 4;
    if (name.find("cy5") != std::string::npos) return 3;
    if (name.find("rox") != std::string::npos) return 2;
    if (name.find("hex") != std::string::npos) return 1;
    return 0;
}

// Bit 2 of the channel moves to bit 8, so channel 3 stays 3 and channel 4 becomes 256.
std::int32_t DyeHeaderWord(int channel) { return (channel & 3) | (((channel >> 2) & 1) << 8); }

// The number is read right after the dye prefix, and gaps in the numbering are stepped over. From
// "video_fam_12.dat" with +1 it tries 13, 14 and so on. Prefixes are matched in lower case only,
// unlike in ArchiveDyeIndex.
std::optional<std::filesystem::path> StepArchiveFrame(const std::filesystem::path& file, int direction) {
    const std::string stem = file.stem().string();
    const char* prefix = nullptr;
    std::size_t at = std::string::npos;
    for (const char* p : kDyePrefixes) {
        at = stem.find(p);
        if (at != std::string::npos) {
            prefix = p;
            break;
        }
    }
    if (!prefix) return std::nullopt;
    std::size_t digits = at + std::char_traits<char>::length(prefix);
    int n = 0, count = 0;
    // At most three digits are read; with none, n stays 0, so a forward search starts at 1 and a
    // backward one ends at once.
    while (digits < stem.size() && count < 3 && std::isdigit(static_cast<unsigned char>(stem[digits]))) {
        n = n * 10 + (stem[digits++] - '0');
        ++count;
    }
    const int step = direction < 0 ? -1 : 1;
    for (int i = 0; i < 1000; ++i) {
        n += step;
        if (n < 0) return std::nullopt;
        const auto candidate = file.parent_path() / ("video_" + std::string(prefix) + std::to_string(n) + ".dat");
        std::error_code ec;
        // With the error code a failed query does not throw; the candidate counts as absent and
        // the search goes on.
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
    return std::nullopt;
}

std::optional<DeviceFrameTrailer> ReadDeviceFrameTrailer(std::span<const std::uint8_t> raw) {
    // Six words of two bytes need 12 bytes past the offset, so a transfer shorter than 523,276
    // bytes has no trailer.
    if (raw.size() < kDeviceFrameTrailerOffset + 12) return std::nullopt;
    auto word = [&](std::size_t i) {
        const std::size_t at = kDeviceFrameTrailerOffset + 2 * i;
        return static_cast<unsigned>(raw[at] | (raw[at + 1] << 8));
    };
    return DeviceFrameTrailer{word(0), word(1), word(2), word(3), word(4), word(5)};
}

std::string DeviceFrameDyeName(unsigned dye) {
    static constexpr const char* names[] = {"Fam", "Hex", "Rox", "Cy5", "Cy5.5"};
    return dye < 5 ? names[dye] : "...";
}

}  // namespace lumora
