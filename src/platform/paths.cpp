/*
 * Works out where the suite keeps its files, from environment variables first and from defaults
 * under the settings root or beside the executable otherwise, and fills the program folder from
 * the installed data. No path is cached, so a changed variable takes effect at the next call. The
 * runtime and recovery folders pass through an ownership check that throws, while the other
 * folders drop a creation error and return the path anyway. Seeding compares the hash of the
 * installed file, of the file in place and of the manifest entry to tell an outdated copy from one
 * the user edited.
 */
#include "platform/paths.h"

#include "platform/file_io.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace lumora::platform {
namespace {

// A variable set to an empty string counts as unset, so callers need only test the result with
// empty().
fs::path EnvPath(const char* name) {
    const char* v = std::getenv(name);
    return (v && *v) ? fs::path(v) : fs::path();
}

// The owner is checked before the mode, so another user's folder throws without a chmod being
// tried. A folder just created has its mode cut by the umask (with 022 it is 0755) and is narrowed
// to 0700 here.
void EnsurePrivateFolder(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) throw std::runtime_error("cannot create folder " + dir.string() + ": " + ec.message());
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) throw std::runtime_error("cannot examine folder " + dir.string());
    if (st.st_uid != ::geteuid()) throw std::runtime_error("folder " + dir.string() + " belongs to another user");
    if ((st.st_mode & 0777) != 0700) ::chmod(dir.c_str(), 0700);
}

}  // namespace

fs::path SettingsRoot() {
    fs::path root = EnvPath("LUMORA_ROOT");
    if (root.empty()) {
        fs::path home = EnvPath("HOME");
        // Without HOME the root becomes /tmp/.local/share/lumora.
        if (home.empty()) home = "/tmp";
        root = home / ".local" / "share" / "lumora";
    }
    std::error_code ec;
    fs::create_directories(root, ec);
    return root;
}

fs::path RuntimeDir() {
    fs::path dir = EnvPath("LUMORA_RUNTIME_DIR");
    if (dir.empty()) dir = SettingsRoot() / "run";
    EnsurePrivateFolder(dir);
    return dir;
}

fs::path ExecutableDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::current_path();
    return exe.parent_path();
}

fs::path InstalledDataDir() {
    fs::path dir = EnvPath("LUMORA_DATA_DIR");
    if (!dir.empty()) return dir;
    // The ".." is folded in the text alone, without looking at the disk:
    // /opt/x/bin/../share/lumora becomes /opt/x/share/lumora even when that folder does not exist.
    return (ExecutableDir() / ".." / "share" / "lumora").lexically_normal();
}

fs::path LibraryDir() {
    fs::path dir = EnvPath("LUMORA_LIB_DIR");
    if (!dir.empty()) return dir;
    return (ExecutableDir() / ".." / "lib").lexically_normal();
}

fs::path DefaultApplicationDir() { return SettingsRoot() / "app"; }

namespace {

// FNV-1a over a file's bytes; empty when the file cannot be read.
std::string ContentHash(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    std::uint64_t h = 1469598103934665603ULL;
    char buf[8192];
    // The last block is usually short and makes read() fail, so gcount() must be tested too: a
    // file of 10000 bytes comes as 8192 and then 1808. An empty file still gets a hash, the
    // starting value; only an unreadable one gives empty text.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        for (std::streamsize i = 0; i < in.gcount(); ++i) {
            h ^= static_cast<unsigned char>(buf[i]);
            h *= 1099511628211ULL;
        }
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

constexpr const char* kSeedManifest = ".seeded";

// The manifest records, per seeded file, the hash of the installed copy it was seeded from.
std::map<std::string, std::string> ReadSeedManifest(const fs::path& file) {
    std::map<std::string, std::string> seeded;
    std::ifstream in(file);
    // Each line is a hash, a space and the path. The path is read with getline so that names
    // holding spaces stay whole.
    std::string hash, rel;
    while (in >> hash && std::getline(in >> std::ws, rel)) seeded[rel] = hash;
    return seeded;
}

}  // namespace

fs::path SeedApplicationDir() {
    const fs::path target = DefaultApplicationDir();
    std::error_code ec;
    fs::create_directories(target, ec);
    const fs::path source = InstalledDataDir();
    if (!fs::is_directory(source, ec)) return target;
    const fs::path manifestFile = target / kSeedManifest;
    std::map<std::string, std::string> seeded = ReadSeedManifest(manifestFile);
    bool changed = false;
    for (auto it = fs::recursive_directory_iterator(source, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const fs::path rel = fs::relative(it->path(), source, ec);
        if (ec) break;
        const fs::path dest = target / rel;
        if (it->is_directory()) {
            fs::create_directories(dest, ec);
            // The loop condition tests ec, so an error left here would end the whole walk over one
            // folder.
            ec.clear();
            continue;
        }
        const std::string installed = ContentHash(it->path());
        const auto known = seeded.find(rel.string());
        // A missing file is seeded; a file still as it was seeded follows the installed copy
        // (a newer version of the suite); a file the user changed is left alone.
        bool copy = !fs::exists(dest);
        // With h1 in the manifest and h2 installed, a file in place that still hashes to h1 is
        // replaced, while one that hashes to h3 was edited and stays.
        if (!copy && known != seeded.end() && known->second != installed) copy = ContentHash(dest) == known->second;
        // A file equal to the installed one but unknown to the manifest is taken into it, so that
        // it can follow later installed versions.
        if (!copy && known == seeded.end() && ContentHash(dest) == installed) {
            seeded[rel.string()] = installed;
            changed = true;
        }
        if (copy) {
            fs::create_directories(dest.parent_path(), ec);
            ec.clear();
            try {
                WriteFileAtomically(dest, ReadFileBytes(it->path()));
                // Recorded only after the write succeeded; after a failure the old entry stays and
                // the next run tries the file again.
                seeded[rel.string()] = installed;
                changed = true;
            } catch (const FileError&) {
                // An unwritable program folder shows up later, where the file is used.
            }
        }
        ec.clear();
    }
    if (changed) {
        std::string text;
        // The manifest is written whole from the map, including entries read earlier whose files
        // were not touched in this run.
        for (const auto& [rel, hash] : seeded) text += hash + " " + rel + "\n";
        try {
            WriteFileAtomically(manifestFile, text);
        } catch (const FileError&) {
        }
    }
    return target;
}

namespace {

// A folder under the settings root, made when missing (one that cannot be made fails at its
// first use).
fs::path RootFolder(const char* name) {
    fs::path dir = SettingsRoot() / name;
    std::error_code ec;
    fs::create_directories(dir, ec);
    return dir;
}

}  // namespace

fs::path LogDir() { return RootFolder("logs"); }

fs::path ResultsDir() { return RootFolder("results"); }

// Unlike the log and results folders, this one throws when it cannot be made or has another owner.
fs::path RecoveryDir() {
    const fs::path dir = SettingsRoot() / "recovery";
    EnsurePrivateFolder(dir);
    return dir;
}

// Leading separators must go, because appending an absolute path to an fs::path replaces the left
// side: "/data" with "/sub/a.txt" would give "/sub/a.txt". With them stripped, "\sub\a.txt" gives
// "/data/sub/a.txt".
fs::path JoinAppPath(const std::string& folder, const std::string& name) {
    std::string n = name;
    while (!n.empty() && (n.front() == '\\' || n.front() == '/')) n.erase(n.begin());
    for (char& c : n) {
        if (c == '\\') c = '/';
    }
    return fs::path(folder) / n;
}

}  // namespace lumora::platform
