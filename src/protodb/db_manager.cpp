#include "protodb/db_manager.h"

#include <algorithm>

#include "protodb/tl_objects.h"
#include "protodb/torlund_log.h"

namespace lumora::torlund {

dbManager* TheManager = nullptr;

dbManager::dbManager()
{
    protocols = new protocolsLoader(this);
    samples = new samplesLoader(this);
}

dbManager::~dbManager()
{
    if (connection) {
        if (connection->isConnected()) connection->close();
        delete connection;
        connection = nullptr;
    }
    delete protocols;
    protocols = nullptr;
    delete samples;
    samples = nullptr;
}

bool dbManager::setConnection(const std::string& text)
{
    if (connection) {
        if (!text.empty() && text != connectionString) {
            if (connection->isConnected()) connection->close();
            delete connection;
            connection = nullptr;
        } else {
            return connection->isConnected() || connection->open();
        }
    }
    connectionString = text;
    connection = new dbConnector::dbConnection(text);
    return connection->open();
}

tl_protocol* dbManager::CreateProtocol()
{
    tl_protocol* p = NewProtocol();
    protocols->cacheObjects.push_back(p);
    return p;
}

bool dbManager::UncacheProtocol(tl_protocol* protocol)
{
    protocols->uncacheProtocol(protocol);
    DestroyProtocol(protocol);
    return true;
}

int32_t dbManager::DefineCallback(int32_t index, int32_t value)
{
    if (index >= 0 && index < kCallbackSlots) callbacks[static_cast<size_t>(index)] = value;
    return value;
}

void defineDisconnect(dbConnector::DisconnectHandler handler)
{
    if (TheManager && TheManager->connection) TheManager->connection->onDisconnect = handler;
}

int DllEntryPoint(void* instance, int reason)
{
    if (reason == 1) ResetLog();
    TL_LOG("------------------------------------------------");
    TL_LOG("------------This is DllEntryPoint of Torlund.dll");
    TL_LOG("reason = ", reason);
    // The handle read as a signed 32-bit number, as clients of the log know it.
    TL_LOG("((int&)hinst) = ", static_cast<int32_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(instance))));
    if (reason == 1) {
        if (!TheManager) TheManager = new dbManager();
        TL_LOG("------------ Attach library complete");
    } else if (reason == 0) {
        delete TheManager;
        TheManager = nullptr;
        TL_LOG("------------ Detach library complete");
    }
    return 1;
}

namespace {

struct CrcTable {
    uint32_t entries[256];
    CrcTable()
    {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[i] = c;
        }
    }
};

}  // namespace

int32_t TorlundCrc(std::string_view text)
{
    static const CrcTable table;
    uint32_t crc = 0xFFFFFFFFu;
    auto step = [&crc](uint8_t byte) {
        const uint32_t top = crc >> 24;
        // The byte goes in sign-extended, as a signed char would.
        const uint32_t extended = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(byte)));
        crc = ((crc << 8) | extended) ^ table.entries[top];
    };
    for (char c : text) step(static_cast<uint8_t>(c));
    for (int i = 0; i < 4; ++i) step(0);
    return static_cast<int32_t>(crc);
}

}  // namespace lumora::torlund
