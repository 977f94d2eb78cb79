// Reads an ADO-style connection text ("Key=Value;Key=Value") into the options of a MariaDB
// connection. Keys compare without regard to case; a value may be quoted with " or '.
#pragma once

#include <optional>
#include <string>

namespace lumora::torlund::dbConnector {

struct ConnectionOptions {
    std::string host;      // Server, Data Source, Host
    unsigned port = 0;     // Port
    std::string socket;    // Socket, Unix Socket
    std::string database;  // Database, Initial Catalog
    std::string user;      // User ID, UID, User
    std::string password;  // Password, PWD
};

// nullopt when the text is malformed (a part without "=", an unclosed quote, a bad port).
// Keys the database does not use (Provider, Driver, Persist Security Info ...) are ignored.
std::optional<ConnectionOptions> ParseConnectionText(const std::string& text);

}  // namespace lumora::torlund::dbConnector
