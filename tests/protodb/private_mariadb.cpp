/*
 * Starts a database server for one test process and runs SQL on it as root. The constructor finds
 * the programs, copies a prepared data folder, spawns the server, polls its socket until root can
 * connect, and then loads the schema through the command-line client; FreshSchema repeats only
 * that last step. Exec and Query share the one root connection, so they throw once Stop has closed
 * it. Failures in starting or loading are thrown with the end of the log concerned, because the
 * folder holding the logs is temporary.
 */
#include "protodb/private_mariadb.h"

#include <fcntl.h>
#include <mysql.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace lumora::test {

namespace {

namespace fs = std::filesystem;

const char* const kServerHint = " (install the package mariadb-server; scripts/deps.sh does)";

// Looks for the first name in all folders before it turns to the next, so "mariadbd" in the last
// folder wins over "mysqld" in the first. The fixed folders follow PATH because server programs
// often lie in an sbin folder that an ordinary user's PATH lacks. `names` must not be empty, since
// the error message uses its first entry.
fs::path FindProgram(const std::vector<std::string>& names)
{
    std::vector<fs::path> folders;
    if (const char* path = std::getenv("PATH")) {
        std::stringstream list(path);
        std::string folder;
        // Empty entries, which a shell would take as the current folder, are skipped:
        // "/usr/bin::/bin" gives two folders.
        while (std::getline(list, folder, ':'))
            if (!folder.empty()) folders.emplace_back(folder);
    }
    for (const char* extra : {"/usr/sbin", "/usr/bin", "/usr/local/sbin", "/usr/local/bin", "/usr/libexec"})
        folders.emplace_back(extra);
    for (const auto& name : names) {
        for (const auto& folder : folders) {
            const fs::path candidate = folder / name;
            if (access(candidate.c_str(), X_OK) == 0) return candidate;
        }
    }
    throw std::runtime_error("MariaDB program not found: " + names.front() + kServerHint);
}

// The name goes into the --user option; a server started by root refuses to run without it. The
// returned string is a copy, as getpwuid hands out storage that a later call may overwrite.
std::string UserName()
{
    const passwd* entry = getpwuid(geteuid());
    if (!entry) throw std::runtime_error("cannot name the current user");
    return entry->pw_name;
}

// Gives at most the last 2000 bytes, where a failing program's final error stands. A file that is
// absent gives an empty text, so the error paths can call this without checking first.
std::string Tail(const fs::path& file)
{
    std::ifstream in(file);
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    return text.size() > 2000 ? text.substr(text.size() - 2000) : text;
}

// Starts a program with its output into a log file; the child dies with this process, so a
// crashed test leaves no server behind.
pid_t Spawn(const fs::path& program, const std::vector<std::string>& args, const fs::path& log,
            const fs::path& input = {})
{
    // The pointers in `argv` refer into these strings, so the vector is filled completely before
    // the first pointer is taken; growing it later could move the strings.
    std::vector<std::string> all{program.string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // Both descriptors are marked to close at exec, while the copies dup2 makes in the child stay
    // open. The log is appended to, so a caller wanting only the new run's output has to remove
    // the old file. Without an input file the program reads /dev/null and not the test's terminal.
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    const int in = open(input.empty() ? "/dev/null" : input.c_str(), O_RDONLY | O_CLOEXEC);
    if (out < 0 || in < 0) throw std::runtime_error("cannot open " + log.string() + " or " + input.string());
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // The kernel ties this signal to the thread that forked, so Spawn must be called from a
        // thread that lives as long as the server is needed.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died between the fork and the prctl call, the signal would not come any
        // more; a changed parent id reveals that.
        if (getppid() != parent) _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and the unwritten stream
        // buffers that the fork copied from the test process.
        _exit(127);
    }
    close(out);
    close(in);
    if (pid < 0) throw std::runtime_error("cannot start " + program.string());
    return pid;
}

// Gives the exit code, or -1 when the program was killed by a signal or could not be waited for; a
// wait broken off by a signal is repeated. Callers need only compare with 0.
int WaitFor(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Small caches: a server's start zero-fills its MyISAM key cache and Aria page cache (128 MB
// each by default), and every test process starts one.
const std::vector<std::string> kServerOptions{"--innodb-buffer-pool-size=16M", "--innodb-log-file-size=4M",
                                              "--innodb-use-native-aio=0", "--key-buffer-size=1M",
                                              "--aria-pagecache-buffer-size=1M"};

// The data folder of a fresh installation, made once per build tree under a file lock, so
// that test processes running at the same time make it only once.
fs::path Template()
{
    const fs::path target = LUMORA_TORLUND_DB_TEMPLATE;
    fs::create_directories(target.parent_path());
    const fs::path lockFile = target.string() + ".lock";
    const int lock = open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0 || flock(lock, LOCK_EX) != 0) throw std::runtime_error("cannot lock " + lockFile.string());
    // Closing the descriptor releases the lock, on a return as well as on a throw. It is marked to
    // close at exec because a program inheriting it would go on holding the lock.
    struct Unlock {
        int fd;
        ~Unlock() { close(fd); }
    } unlock{lock};
    // The folder appears under its final name only by the rename below, so a "mysql" folder in it
    // means a finished installation.
    if (fs::exists(target / "mysql")) return target;
    const fs::path install = FindProgram({"mariadb-install-db", "mysql_install_db"});
    const fs::path work = target.string() + ".new";
    // An installation that was broken off may have left a partly filled work folder.
    fs::remove_all(work);
    fs::create_directories(work);
    std::vector<std::string> args{"--no-defaults", "--datadir=" + work.string(),
                                  "--auth-root-authentication-method=normal", "--user=" + UserName(),
                                  "--skip-test-db"};
    args.insert(args.end(), kServerOptions.begin(), kServerOptions.end());
    const fs::path log = target.string() + ".install.log";
    fs::remove(log);
    if (WaitFor(Spawn(install, args, log)) != 0)
        throw std::runtime_error("mariadb-install-db failed: " + Tail(log));
    // A rename cannot replace a folder that has content, so a target without a "mysql" folder is
    // cleared first. Work folder and target share a parent, which makes the rename a single step.
    fs::remove_all(target);
    fs::rename(work, target);
    return target;
}

// Returns null while the server does not accept connections, so the constructor can simply try
// again. Several statements per call are allowed because Exec and Query send them joined by
// semicolons.
st_mysql* ConnectRoot(const fs::path& socket, const char* database)
{
    MYSQL* handle = mysql_init(nullptr);
    if (!handle) throw std::runtime_error("mysql_init failed");
    if (!mysql_real_connect(handle, nullptr, "root", "", database, 0, socket.c_str(), CLIENT_MULTI_STATEMENTS)) {
        mysql_close(handle);
        return nullptr;
    }
    return handle;
}

}  // namespace

PrivateMariaDb::PrivateMariaDb()
{
    const fs::path server = FindProgram({"mariadbd", "mysqld"});
    const fs::path client = FindProgram({"mariadb", "mysql"});
    const fs::path source = Template();
    // mkdtemp writes the final name over the six X letters, hence a modifiable string. The path is
    // kept short because a Unix socket path is limited to about 100 bytes.
    std::string pattern = "/tmp/tldb-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    // The server writes to its own copy, so the template stays as installed for the next process.
    fs::copy(source, folder_ / "data", fs::copy_options::recursive);
    fs::create_directories(folder_ / "tmp");
    socket_ = folder_ / "sock";
    std::vector<std::string> args{"--no-defaults",
                                  "--datadir=" + (folder_ / "data").string(),
                                  "--socket=" + socket_.string(),
                                  "--skip-networking",
                                  "--user=" + UserName(),
                                  "--pid-file=" + (folder_ / "server.pid").string(),
                                  "--log-error=" + (folder_ / "error.log").string(),
                                  "--tmpdir=" + (folder_ / "tmp").string()};
    args.insert(args.end(), kServerOptions.begin(), kServerOptions.end());
    pid_ = Spawn(server, args, folder_ / "server.out");

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!root_) {
        int status = 0;
        // With WNOHANG the call returns the process id only if the server has already ended, and
        // it also collects the process. The id is then forgotten, as the system may give it to
        // another process.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            throw std::runtime_error("mariadbd ended at start: " + Tail(folder_ / "error.log") +
                                     Tail(folder_ / "server.out"));
        }
        // The socket file can exist a moment before the server answers; the null result then leads
        // to another round after 20 ms.
        if (fs::exists(socket_)) root_ = ConnectRoot(socket_, nullptr);
        if (root_) break;
        if (std::chrono::steady_clock::now() > deadline) {
            // No destructor runs for an object whose constructor throws, so the server is stopped
            // here.
            Stop();
            throw std::runtime_error("mariadbd did not answer within 60 s: " + Tail(folder_ / "error.log"));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // LoadSchema starts this program, so the path has to be set before the call.
    client_ = client;
    LoadSchema();
}

void PrivateMariaDb::LoadSchema()
{
    // Dropping the database removes what tests left in it, but the user account outlives it, hence
    // IF NOT EXISTS. USE leaves the root connection in the new database, which later Exec calls
    // rely on.
    Exec(std::string("DROP DATABASE IF EXISTS torlund; CREATE DATABASE torlund; USE torlund; "
                     "CREATE USER IF NOT EXISTS '") + kUser + "'@'localhost' IDENTIFIED BY '" + kPassword +
         "'; GRANT ALL PRIVILEGES ON torlund.* TO '" + kUser + "'@'localhost'");
    const fs::path schema = fs::path(LUMORA_TORLUND_SQL_DIR) / "torlund_schema.sql";
    const std::vector<std::string> clientArgs{"--no-defaults", "--socket=" + socket_.string(), "--user=root",
                                              "torlund"};
    if (WaitFor(Spawn(client_, clientArgs, folder_ / "schema.log", schema)) != 0)
        throw std::runtime_error("loading the schema failed: " + Tail(folder_ / "schema.log"));
    fresh_ = true;
}

// A load sets `fresh_` and this call uses it up: the first call after the start finds the
// constructor's load and only clears the flag, the second one loads again.
void PrivateMariaDb::FreshSchema()
{
    if (!fresh_) LoadSchema();
    fresh_ = false;
}

PrivateMariaDb::~PrivateMariaDb()
{
    // The server has to end before its folder is removed, as it would still be writing there. The
    // removal reports through an error code so that nothing is thrown from a destructor, and
    // LUMORA_KEEP_TEST_ROOT keeps the folder for inspection.
    Stop();
    std::error_code ignored;
    if (!folder_.empty() && !std::getenv("LUMORA_KEEP_TEST_ROOT")) fs::remove_all(folder_, ignored);
}

// A second call does nothing, because the handle and the process id are cleared; the destructor
// relies on that when a test has already stopped the server.
void PrivateMariaDb::Stop()
{
    if (root_) {
        mysql_close(root_);
        root_ = nullptr;
    }
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int status = 0;
    // A result of 0 means the server is still running. After 30 seconds it is killed, and the
    // waiting call then collects the process so that no zombie remains.
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    pid_ = -1;
}

// The socket path takes the place of a port, since the server runs without networking.
std::string PrivateMariaDb::ConnectionText() const
{
    return "Provider=MSDASQL.1;Server=localhost;Socket=" + socket_.string() +
           ";Database=torlund;User ID=" + kUser + ";Password=" + kPassword + ";";
}

void PrivateMariaDb::Exec(const std::string& sql)
{
    if (!root_) throw std::runtime_error("the server is not running");
    if (mysql_query(root_, sql.c_str()) != 0) throw std::runtime_error("SQL failed: " + std::string(mysql_error(root_)));
    // The result of one statement must be fetched and freed before the next command, or the client
    // library refuses it as out of sync.
    do {
        if (MYSQL_RES* result = mysql_store_result(root_)) mysql_free_result(result);
    } while (mysql_next_result(root_) == 0);
    // mysql_query reports only an error of the first statement. A later one ends the loop just
    // like the end of the results does, and this check tells them apart.
    if (mysql_errno(root_) != 0) throw std::runtime_error("SQL failed: " + std::string(mysql_error(root_)));
}

std::string PrivateMariaDb::Query(const std::string& sql)
{
    if (!root_) throw std::runtime_error("the server is not running");
    if (mysql_query(root_, ("USE torlund; " + sql).c_str()) != 0)
        throw std::runtime_error("SQL failed: " + std::string(mysql_error(root_)));
    std::string value;
    bool first = true;
    // USE yields no result set, so `first` marks the first statement that returns rows. Later
    // results are still read to their end, which leaves the connection ready for the next call.
    // The value is copied before its result is freed.
    do {
        if (MYSQL_RES* result = mysql_store_result(root_)) {
            if (first) {
                if (MYSQL_ROW row = mysql_fetch_row(result)) value = row[0] ? row[0] : "NULL";
                first = false;
            }
            mysql_free_result(result);
        }
    } while (mysql_next_result(root_) == 0);
    return value;
}

PrivateMariaDb& SharedMariaDb()
{
    // Built at the first call and destroyed at process exit. If the constructor throws, the next
    // call tries again.
    static PrivateMariaDb server;
    return server;
}

}  // namespace lumora::test
