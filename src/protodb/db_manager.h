// The one manager of the library: the connection, the callback slots and the two loaders
// behind the exported functions; and the library's attach and detach steps.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "protodb/db_connector.h"
#include "protodb/loaders.h"

namespace lumora::torlund {

inline constexpr int kCallbackSlots = 10;

class dbManager {
public:
    dbManager();
    ~dbManager();
    dbManager(const dbManager&) = delete;
    dbManager& operator=(const dbManager&) = delete;

    bool setConnection(const std::string& text);

    // A new empty protocol (id 0) appended to the protocol cache.
    tl_protocol* CreateProtocol();
    // Takes the protocol out of the cache when it is there and destroys it; always true.
    bool UncacheProtocol(tl_protocol* protocol);
    // Stores the value in the slot; an index outside the slots stores nothing. Returns the value.
    int32_t DefineCallback(int32_t index, int32_t value);

    std::string connectionString;
    std::array<intptr_t, kCallbackSlots> callbacks{};
    dbConnector::dbConnection* connection = nullptr;
    protocolsLoader* protocols = nullptr;
    samplesLoader* samples = nullptr;
    // Holds the last executor text handed to a client until the next lock or unlock.
    std::string lastExecutor;
};

// The process-wide manager, made at attach and destroyed at detach.
extern dbManager* TheManager;

// Keeps the handler in the current connection; without a connection it is not kept.
void defineDisconnect(dbConnector::DisconnectHandler handler);

// Attach (1), detach (0), thread attach (2), thread detach (3); always 1.
int DllEntryPoint(void* instance, int reason);

// The library's 32-bit checksum of a text followed by four zero bytes.
int32_t TorlundCrc(std::string_view text);

}  // namespace lumora::torlund
