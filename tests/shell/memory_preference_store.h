// An in-memory preference store for tests: records every read and write in order and can
// be told to fail its writes.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "shell/preference_store.h"

namespace lumora::test {

// Values sit in a two-level map, key path to value name to value, and current_ picks the inner map
// that reads and writes use, so a key has to be opened first. The data members are public so that
// a test can seed, damage or copy a whole store.
class MemoryPreferenceStore : public PreferenceStore {
public:
    // The flag integer tells which payload counts: number when true, text when false.
    struct Value {
        bool integer = false;
        std::string text;
        int32_t number = 0;
    };
    struct Access {
        std::string key;   // the open key
        std::string name;  // value name
        char op;           // 'r' read text, 'i' read integer, 'e' exists, 'W' write text, 'I' write integer
        bool operator==(const Access&) const = default;
    };

    std::map<std::string, std::map<std::string, Value>> keys;
    // Mutable because the const read methods append to it too.
    mutable std::vector<Access> log;
    bool failWrites = false;

    bool OpenKey(std::string_view path, bool canCreate) override {
        if (!keys.count(std::string(path))) {
            // A refused open returns before current_ changes, so the key opened earlier stays
            // selected.
            if (!canCreate) return false;
            keys[std::string(path)];
        }
        current_ = path;
        return true;
    }
    void CloseKey() override { current_.clear(); }
    std::vector<std::string> ValueNames() const override {
        std::vector<std::string> names;
        for (const auto& [name, value] : Values()) names.push_back(name);
        return names;
    }
    bool ValueExists(std::string_view name) const override {
        Log(name, 'e');
        return Values().count(std::string(name)) > 0;
    }
    std::string ReadString(std::string_view name) const override {
        // Logged before the lookup, so a read that finds nothing or throws still leaves its entry.
        Log(name, 'r');
        const auto it = Values().find(std::string(name));
        // A missing text reads as empty, whereas ReadInteger throws for a missing value.
        if (it == Values().end()) return {};
        if (it->second.integer) throw std::runtime_error(std::string(name) + " is not a text value");
        return it->second.text;
    }
    int32_t ReadInteger(std::string_view name) const override {
        Log(name, 'i');
        const auto it = Values().find(std::string(name));
        if (it == Values().end() || !it->second.integer)
            throw std::runtime_error(std::string(name) + " is missing or not an integer");
        return it->second.number;
    }
    void WriteString(std::string_view name, std::string_view value) override {
        // Thrown before the log entry, so a failed write leaves no trace in log or keys.
        if (failWrites) throw std::runtime_error("the store cannot be written");
        Log(name, 'W');
        // Replaces the whole Value, so a text write over an integer also changes its kind.
        keys[current_][std::string(name)] = Value{false, std::string(value), 0};
    }
    void WriteInteger(std::string_view name, int32_t value) override {
        if (failWrites) throw std::runtime_error("the store cannot be written");
        Log(name, 'I');
        keys[current_][std::string(name)] = Value{true, {}, value};
    }

    // Accesses of one kind (ops) in the given key, value names only.
    std::vector<std::string> Names(const std::string& key, const std::string& ops) const {
        std::vector<std::string> names;
        for (const Access& a : log) {
            // The string ops is a set of letters: "WI" picks the writes of both kinds in their
            // common order.
            if (a.key == key && ops.find(a.op) != std::string::npos) names.push_back(a.name);
        }
        return names;
    }

    // Throws std::out_of_range for an unknown key or name instead of creating it.
    Value& At(const std::string& key, const std::string& name) { return keys.at(key).at(name); }

private:
    std::string current_;
    const std::map<std::string, Value>& Values() const {
        // One shared empty map gives the returned reference something to point at when the open
        // key is not in keys.
        static const std::map<std::string, Value> none;
        const auto it = keys.find(current_);
        return it == keys.end() ? none : it->second;
    }
    void Log(std::string_view name, char op) const { log.push_back(Access{current_, std::string(name), op}); }
};

}  // namespace lumora::test
