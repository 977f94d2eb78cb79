/*
 * Turns a connection text into ConnectionOptions in two passes. SplitParts first cuts it at
 * semicolons while respecting quotes; ParseConnectionText then splits each part at its first
 * equals sign, lowers the key, strips the value and stores it. A malformed part makes the whole
 * result nullopt, so a caller does not get half-read options.
 */
#include "protodb/connection_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <vector>

namespace lumora::torlund::dbConnector {

namespace {

std::string Trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Splits at ";" outside quotes; false on an unclosed quote.
bool SplitParts(const std::string& text, std::vector<std::string>& parts)
{
    std::string current;
    char quote = 0;
    for (char c : text) {
        if (quote) {
            current += c;
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
            current += c;
        } else if (c == ';') {
            parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (quote) return false;
    parts.push_back(current);
    return true;
}

// Strips one matching pair only. It runs after Trim, so spaces inside the quotes survive while
// those around them are gone.
std::string Unquote(const std::string& value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

}  // namespace

std::optional<ConnectionOptions> ParseConnectionText(const std::string& text)
{
    std::vector<std::string> parts;
    if (!SplitParts(text, parts)) return std::nullopt;
    ConnectionOptions options;
    for (const auto& part : parts) {
        // Empty parts are allowed, which makes a trailing or doubled semicolon harmless.
        if (Trim(part).empty()) continue;
        // Only the first equals sign separates: Password="a;b=c" arrives as one part and gives the
        // value a;b=c. When a key or its synonym is repeated, the last one wins.
        const auto equals = part.find('=');
        if (equals == std::string::npos) return std::nullopt;
        const std::string key = Lower(Trim(part.substr(0, equals)));
        const std::string value = Unquote(Trim(part.substr(equals + 1)));
        if (key == "server" || key == "data source" || key == "host") {
            options.host = value;
        } else if (key == "port") {
            unsigned port = 0;
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), port);
            // The whole value must be a number: "3306x" stops before its end, an empty value fails
            // to convert and 65536 is out of range.
            if (error != std::errc() || end != value.data() + value.size() || port > 65535) return std::nullopt;
            options.port = port;
        } else if (key == "socket" || key == "unix socket") {
            options.socket = value;
        } else if (key == "database" || key == "initial catalog") {
            options.database = value;
        } else if (key == "user id" || key == "uid" || key == "user") {
            options.user = value;
        } else if (key == "password" || key == "pwd") {
            options.password = value;
        }
    }
    return options;
}

}  // namespace lumora::torlund::dbConnector
