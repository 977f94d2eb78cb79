// A private MariaDB server for one test process: its own data folder (copied from a template
// made once per build tree with mariadb-install-db), a socket in that folder, no network, the
// library's schema loaded into the database "torlund". Stopped and removed at destruction.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

struct st_mysql;

namespace lumora::test {

class PrivateMariaDb {
public:
    // Throws std::runtime_error with a clear message when the server programs are missing or
    // the server does not come up.
    PrivateMariaDb();
    ~PrivateMariaDb();
    PrivateMariaDb(const PrivateMariaDb&) = delete;
    PrivateMariaDb& operator=(const PrivateMariaDb&) = delete;

    const std::filesystem::path& Socket() const { return socket_; }
    // Connection text of the laboratory user (who has a password) for the library.
    std::string ConnectionText() const;
    static constexpr const char* kUser = "lab";
    static constexpr const char* kPassword = "Lab-Pass-7";

    // Runs statements as root in the database "torlund"; throws with the server's message.
    void Exec(const std::string& sql);
    // The first column of the first row as text; "NULL" for a null, "" for no row.
    std::string Query(const std::string& sql);
    // Gives the next test an empty database with the schema as installed (procedures a test
    // replaced come back); the first call after the start has nothing to do.
    void FreshSchema();
    // Stops the server now (the library then meets a dead connection).
    void Stop();

private:
    std::filesystem::path folder_;
    std::filesystem::path socket_;
    pid_t pid_ = -1;
    st_mysql* root_ = nullptr;
    bool fresh_ = false;
    std::filesystem::path client_;

    void LoadSchema();
};

// One server for the whole test process, started at first use.
PrivateMariaDb& SharedMariaDb();

}  // namespace lumora::test
