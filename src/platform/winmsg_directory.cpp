/*
 * Gives each window a random handle and three files named after it in a private folder, and tells
 * other processes which windows are still alive. A Registration locks a nameless-to-others file
 * first and then hard-links it to the handle's lock name, so owning the link and holding the lock
 * begin together. The kernel releases that lock when its last descriptor closes, even after a
 * crash, so whoever can take it knows the owner is gone. ReadLiveWindow, ListLiveWindows and
 * RemoveIfStale all ask CheckLiveness first, and a description is read and decoded only while the
 * lock is held by its window.
 */
#include "platform/winmsg_directory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <mutex>
#include <random>
#include <sstream>
#include <system_error>

#include "platform/file_io.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace lumora::platform::winmsg_detail {
namespace {

// Handles below this are never drawn and are rejected on reading, so 0 is free to mean "not
// registered yet" in Registration.
constexpr WindowHandle kFirstHandle = 0x00010000;
constexpr WindowHandle kLastHandle = 0x7FFFFFFF;
constexpr std::size_t kMaxInfoBytes = 16 * 1024;
constexpr const char* kInfoHeading = "LUMORA-WINDOW 1";

std::string Errno() { return std::strerror(errno); }

// The engine is shared by all threads, hence the lock around the draw. A drawn handle may already
// be in use; the link in the Registration constructor decides that.
WindowHandle RandomHandle() {
    static std::mutex mutex;
    static std::mt19937 engine{std::random_device{}()};
    std::lock_guard lock(mutex);
    return std::uniform_int_distribution<WindowHandle>(kFirstHandle, kLastHandle)(engine);
}

// Accepts only names that LockPath can build: "65536.lock" gives 65536, while "065536.lock",
// "65536x.lock" and "100.lock" give nothing.
std::optional<WindowHandle> HandleOfLockName(const std::string& name) {
    constexpr std::string_view suffix = ".lock";
    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return std::nullopt;
    }
    const std::string_view digits(name.data(), name.size() - suffix.size());
    // A leading zero would let two file names stand for one handle. The size test above guarantees
    // a first character here.
    if (digits.front() == '0') return std::nullopt;
    WindowHandle h = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), h);
    if (ec != std::errc() || end != digits.data() + digits.size() || h < kFirstHandle) return std::nullopt;
    return h;
}

// Reads a small regular file without following a link; nothing when it is missing, not a plain
// file or larger than the bound.
std::optional<std::string> ReadSmallFile(const fs::path& file, std::size_t bound) {
    UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd.Valid()) return std::nullopt;
    struct stat st {};
    // The open descriptor is examined instead of the path, so the size and type belong to the file
    // that is read even if a rename replaces the name meanwhile.
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::size_t>(st.st_size) > bound) {
        return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd.Get(), bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        // End of file before the recorded size means the file shrank; a partial description is not
        // returned.
        if (n <= 0) return std::nullopt;
        got += static_cast<std::size_t>(n);
    }
    return bytes;
}

// Missing also covers a lock file that cannot be opened or whose name changed hands during the
// check.
enum class Liveness { Alive, Stale, Missing };

// Takes the window's lock when its holder is gone; then its files are removed while the lock is
// held, so a new window cannot claim the handle half-way.
Liveness CheckLiveness(const fs::path& folder, WindowHandle h) {
    const fs::path lockPath = LockPath(folder, h);
    // A separate open makes flock conflict even with a lock held by this same process, so a
    // process sees its own windows as alive.
    UniqueFd fd(::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd.Valid()) return Liveness::Missing;
    // Any failure to lock counts as alive, so files are not removed on a doubtful answer.
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) return Liveness::Alive;
    struct stat held {};
    struct stat named {};
    // Between the open and the lock, another process may have removed this name and a new window
    // may have linked its own file there. Matching inode and device prove that the locked file is
    // still the named one; without this the removals below could hit a live window.
    if (::fstat(fd.Get(), &held) != 0 || ::lstat(lockPath.c_str(), &named) != 0 || held.st_ino != named.st_ino ||
        held.st_dev != named.st_dev) {
        return Liveness::Missing;
    }
    ::unlink(InfoPath(folder, h).c_str());
    ::unlink(SocketPath(folder, h).c_str());
    ::unlink(lockPath.c_str());
    return Liveness::Stale;
}

std::optional<InfoRecord> ReadInfoOf(const fs::path& folder, WindowHandle h) {
    const auto bytes = ReadSmallFile(InfoPath(folder, h), kMaxInfoBytes);
    if (!bytes) return std::nullopt;
    auto record = DecodeInfo(*bytes);
    // The handle inside the description must agree with the one in the file name.
    if (!record || record->info.handle != h) return std::nullopt;
    return record;
}

}  // namespace

fs::path WindowFolder() {
    fs::path dir;
    try {
        dir = RuntimeDir() / "winmsg";
    } catch (const std::exception& e) {
        throw WindowError(e.what());
    }
    // An existing entry is accepted here and judged by the checks that follow. They use lstat, so
    // a symbolic link counts as "not a folder", and ownership is settled before the mode is
    // changed.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        throw WindowError("cannot create folder " + dir.string() + ": " + Errno());
    }
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0) throw WindowError("cannot examine folder " + dir.string() + ": " + Errno());
    if (!S_ISDIR(st.st_mode)) throw WindowError("window folder " + dir.string() + " is not a folder");
    if (st.st_uid != ::geteuid()) throw WindowError("window folder " + dir.string() + " belongs to another user");
    if ((st.st_mode & 0777) != 0700 && ::chmod(dir.c_str(), 0700) != 0) {
        throw WindowError("cannot make folder " + dir.string() + " private: " + Errno());
    }
    return dir;
}

fs::path LockPath(const fs::path& folder, WindowHandle h) { return folder / (std::to_string(h) + ".lock"); }
fs::path SocketPath(const fs::path& folder, WindowHandle h) { return folder / (std::to_string(h) + ".sock"); }
fs::path InfoPath(const fs::path& folder, WindowHandle h) { return folder / (std::to_string(h) + ".info"); }

// Class and caption are preceded by their byte counts, so they may contain newlines: "A\nB" is
// written as "class 3", then the three bytes and a newline. DecodeInfo expects exactly this order,
// so the two must change together.
std::string EncodeInfo(const InfoRecord& r) {
    std::ostringstream out;
    out << kInfoHeading << '\n'
        << "handle " << r.info.handle << '\n'
        << "pid " << r.info.pid << '\n'
        << "parent " << r.info.parent << '\n'
        << "registered " << r.registeredNs << '\n'
        << "class " << r.info.className.size() << '\n'
        << r.info.className << '\n'
        << "caption " << r.info.caption.size() << '\n'
        << r.info.caption << '\n';
    return out.str();
}

std::optional<InfoRecord> DecodeInfo(const std::string& bytes) {
    std::size_t pos = 0;
    // Returns a view into bytes and moves pos past the newline; a last line without a newline is
    // refused.
    auto line = [&]() -> std::optional<std::string_view> {
        const std::size_t nl = bytes.find('\n', pos);
        if (nl == std::string::npos) return std::nullopt;
        std::string_view v(bytes.data() + pos, nl - pos);
        pos = nl + 1;
        return v;
    };
    // Wants the key, one space and a number that fills the rest of the line: "pid 42" gives 42,
    // while "pid" and "pid 42x" fail.
    auto number = [&](std::string_view key, auto& value) {
        const auto l = line();
        if (!l || l->size() <= key.size() + 1 || l->substr(0, key.size()) != key || (*l)[key.size()] != ' ') {
            return false;
        }
        const char* b = l->data() + key.size() + 1;
        const char* e = l->data() + l->size();
        const auto [end, ec] = std::from_chars(b, e, value);
        return ec == std::errc() && end == e;
    };
    auto text = [&](std::string_view key, std::size_t bound, std::string& value) {
        std::size_t n = 0;
        // After number succeeds, pos stands on the first byte of the text. Testing n against the
        // bound first keeps pos + n + 1 from overflowing. For "Hi", n is 2, the newline is
        // expected at pos + 2 and pos moves on by 3.
        if (!number(key, n) || n > bound || pos + n + 1 > bytes.size() || bytes[pos + n] != '\n') return false;
        value.assign(bytes, pos, n);
        pos += n + 1;
        return true;
    };
    const auto heading = line();
    if (!heading || *heading != kInfoHeading) return std::nullopt;
    InfoRecord r;
    // The operands run left to right, which is what reads the fields in file order. Bytes left
    // over after the caption make the whole description invalid.
    if (!number("handle", r.info.handle) || !number("pid", r.info.pid) || !number("parent", r.info.parent) ||
        !number("registered", r.registeredNs) || !text("class", kMaxClassNameBytes, r.info.className) ||
        !text("caption", kMaxCaptionBytes, r.info.caption) || pos != bytes.size()) {
        return std::nullopt;
    }
    if (r.info.handle < kFirstHandle || r.info.parent < 0 || r.info.pid <= 0) return std::nullopt;
    return r;
}

Registration::Registration(fs::path folder) : folder_(std::move(folder)) {
    // The lock is taken on a private name first and then linked into place, so the handle's lock
    // file is never seen unlocked.
    std::string tmpl = (folder_ / ".new-lock.XXXXXX").string();
    // The temporary name does not end in ".lock", so a listing passes over it.
    UniqueFd fd(::mkostemp(tmpl.data(), O_CLOEXEC));
    if (!fd.Valid()) throw WindowError("cannot register a window in " + folder_.string() + ": " + Errno());
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
        ::unlink(tmpl.c_str());
        throw WindowError("cannot lock a window registration in " + folder_.string() + ": " + Errno());
    }
    // link fails with EEXIST instead of replacing a file, so two processes that draw the same
    // handle cannot both win it. That case draws again, up to 64 times; another error ends the
    // loop with handle_ still 0.
    for (int attempt = 0; attempt < 64 && handle_ == 0; ++attempt) {
        const WindowHandle h = RandomHandle();
        if (::link(tmpl.c_str(), LockPath(folder_, h).c_str()) == 0) {
            handle_ = h;
        } else if (errno != EEXIST) {
            break;
        }
    }
    // Saved before the unlink, which may overwrite errno.
    const std::string why = Errno();
    ::unlink(tmpl.c_str());
    if (handle_ == 0) throw WindowError("cannot register a window in " + folder_.string() + ": " + why);
    // The lock belongs to the open file, not to its name: removing the temporary name leaves it in
    // force, and it lasts as long as this descriptor stays open.
    lock_ = std::move(fd);
    ::unlink(SocketPath(folder_, handle_).c_str());
}

// The body runs before lock_ is destroyed, so the handle stays locked until its files are gone.
Registration::~Registration() {
    ::unlink(InfoPath(folder_, handle_).c_str());
    ::unlink(SocketPath(folder_, handle_).c_str());
    ::unlink(LockPath(folder_, handle_).c_str());
}

void Registration::WriteInfo(const InfoRecord& record) {
    try {
        WriteFileAtomically(InfoPath(folder_, handle_), EncodeInfo(record));
    } catch (const FileError& e) {
        throw WindowError(e.what());
    }
}

std::optional<InfoRecord> ReadLiveWindow(const fs::path& folder, WindowHandle h) {
    if (h < kFirstHandle) return std::nullopt;
    if (CheckLiveness(folder, h) != Liveness::Alive) return std::nullopt;
    // A window that has registered but not yet written its description gives nothing here,
    // although it is alive.
    return ReadInfoOf(folder, h);
}

std::vector<InfoRecord> ListLiveWindows(const fs::path& folder) {
    std::vector<InfoRecord> out;
    std::error_code ec;
    // A folder that cannot be read ends the loop without an exception; the result is whatever was
    // collected so far.
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const auto h = HandleOfLockName(it->path().filename().string());
        if (!h || CheckLiveness(folder, *h) != Liveness::Alive) continue;
        if (auto record = ReadInfoOf(folder, *h)) out.push_back(std::move(*record));
    }
    std::sort(out.begin(), out.end(), [](const InfoRecord& a, const InfoRecord& b) {
        // Equal times fall back to the handle, so the order is the same on each call.
        return a.registeredNs != b.registeredNs ? a.registeredNs < b.registeredNs : a.info.handle < b.info.handle;
    });
    return out;
}

bool RemoveIfStale(const fs::path& folder, WindowHandle h) {
    return h >= kFirstHandle && CheckLiveness(folder, h) == Liveness::Stale;
}

}  // namespace lumora::platform::winmsg_detail
