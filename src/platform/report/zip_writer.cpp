/*
 * Builds the archive in one growing string. Add appends a header and the data of an entry and
 * remembers its sizes, checksum and position; Finish writes the directory from those records,
 * hands the bytes over and leaves the writer empty. Positions count from the start of bytes_, so
 * nothing may be inserted before entries already written.
 */
#include "platform/report/zip_writer.h"

#include <zlib.h>

#include <stdexcept>

namespace lumora::report {

namespace {

// Low byte first, as ZIP requires: 0x0800 is written as 00 08.
void Put16(std::string& out, unsigned v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& out, unsigned long v) {
    Put16(out, static_cast<unsigned>(v & 0xFFFF));
    Put16(out, static_cast<unsigned>((v >> 16) & 0xFFFF));
}

std::string Deflate(const std::string& data) {
    z_stream z{};
    // Negative window bits give a raw deflate stream, without the zlib header and checksum that a
    // ZIP entry must not have.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflate could not be started");
    // deflateBound gives room for the worst case, so a single call with Z_FINISH can complete the
    // stream.
    std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    // Released before the result is checked, so the throw below does not leave zlib's state
    // behind.
    deflateEnd(&z);
    if (rc != Z_STREAM_END) throw std::runtime_error("deflate failed");
    return out;
}

// 1 January 1980, the earliest date the format holds: the entries carry no meaningful time.
constexpr unsigned kDosTime = 0;
// Years since 1980, month and day in one number, here 33. Month and day count from 1, so a plain 0
// would be no valid date.
constexpr unsigned kDosDate = (0 << 9) | (1 << 5) | 1;

}  // namespace

void ZipWriter::Add(const std::string& name, const std::string& data, bool stored) {
    Entry e;
    e.Name = name;
    // The checksum covers the data before packing.
    e.Crc = crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
    e.Size = data.size();
    e.Stored = stored;
    // Where this entry's header will start. A stored entry "a" of 5 bytes takes 30 + 1 + 5 = 36
    // bytes, so the next one after it at the start of an archive gets offset 36.
    e.Offset = bytes_.size();
    // Packed before anything is appended: if Deflate throws, the archive is unchanged.
    const std::string packed = stored ? data : Deflate(data);
    e.Packed = packed.size();
    Put32(bytes_, 0x04034b50);
    Put16(bytes_, 20);
    Put16(bytes_, 0x0800);  // names in UTF-8
    Put16(bytes_, stored ? 0 : 8);
    Put16(bytes_, kDosTime);
    Put16(bytes_, kDosDate);
    Put32(bytes_, e.Crc);
    Put32(bytes_, e.Packed);
    Put32(bytes_, e.Size);
    Put16(bytes_, static_cast<unsigned>(name.size()));
    Put16(bytes_, 0);
    bytes_ += name;
    bytes_ += packed;
    entries_.push_back(std::move(e));
}

// Repeats the values of each local header, which must agree with it, and adds the entry's offset.
std::string ZipWriter::Finish() {
    const std::size_t directory = bytes_.size();
    for (const Entry& e : entries_) {
        Put32(bytes_, 0x02014b50);
        Put16(bytes_, 20);
        Put16(bytes_, 20);
        Put16(bytes_, 0x0800);
        Put16(bytes_, e.Stored ? 0 : 8);
        Put16(bytes_, kDosTime);
        Put16(bytes_, kDosDate);
        Put32(bytes_, e.Crc);
        Put32(bytes_, e.Packed);
        Put32(bytes_, e.Size);
        Put16(bytes_, static_cast<unsigned>(e.Name.size()));
        Put16(bytes_, 0);
        Put16(bytes_, 0);
        Put16(bytes_, 0);
        Put16(bytes_, 0);
        Put32(bytes_, 0);
        Put32(bytes_, e.Offset);
        bytes_ += e.Name;
    }
    // Taken before the closing record is appended, so it measures the directory alone.
    const std::size_t size = bytes_.size() - directory;
    Put32(bytes_, 0x06054b50);
    Put16(bytes_, 0);
    Put16(bytes_, 0);
    Put16(bytes_, static_cast<unsigned>(entries_.size()));
    Put16(bytes_, static_cast<unsigned>(entries_.size()));
    Put32(bytes_, size);
    Put32(bytes_, directory);
    Put16(bytes_, 0);
    // A moved-from string has no guaranteed content, so it is cleared before the writer can be
    // used again.
    std::string out = std::move(bytes_);
    bytes_.clear();
    entries_.clear();
    return out;
}

}  // namespace lumora::report
