// The protocol and sample loaders: their caches, the stored procedures that read and write
// them, and the client lists they append to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "protodb/db_connector.h"
#include "protodb/torlund.h"

namespace lumora::torlund {

class dbManager;

// Appends to a client's list, growing it as needed.
void ListAppend(TList* list, void* item);
bool ListContains(const TList* list, const void* item);

class genericLoader {
public:
    explicit genericLoader(dbManager* manager) : manager(manager) {}
    virtual ~genericLoader() = default;
    genericLoader(const genericLoader&) = delete;
    genericLoader& operator=(const genericLoader&) = delete;

protected:
    // The manager's connection when it is open or opens now; null after logging
    // "Bad connection, returning".
    dbConnector::dbConnection* OpenConnection();

    dbManager* manager;
};

class protocolsLoader : public genericLoader {
public:
    explicit protocolsLoader(dbManager* manager) : genericLoader(manager) {}
    ~protocolsLoader() override;

    tl_protocol* LoadProtocol(int32_t id);
    tl_protocol* LoadProtocolByBarcode(const std::string& barcode);
    tl_protocol* ReadProtocol(dbConnector::dbRecordSet* recordSet);
    int32_t LoadMore(dbConnector::dbRecordSet* recordSet, TList* list);
    int32_t getProtocolsByName(const std::string& name, TList* list);
    int32_t getOrders(TList* list);
    std::string setLockProtocol(bool lock, tl_protocol* protocol, const std::string& executor);
    int32_t submitProtocol(tl_protocol* protocol);
    bool DeleteProtocol(int32_t id);
    int32_t DeleteProtocol(tl_protocol* protocol);

    tl_protocol* findProtocol(int32_t id) const;
    void cacheProtocol(tl_protocol* protocol);
    // Takes the protocol out of the cache; false when it was not there.
    bool uncacheProtocol(tl_protocol* protocol);

    std::vector<tl_protocol*> cacheObjects;
};

class samplesLoader : public genericLoader {
public:
    explicit samplesLoader(dbManager* manager) : genericLoader(manager) {}
    ~samplesLoader() override;

    tl_Sample* ReadSample(dbConnector::dbRecordSet* recordSet);
    bool getSamplesByProtocol(int32_t protocolId, TList* list);
    bool getSamplesQueue(TList* list);
    int32_t submitSample(tl_Sample* sample);
    int32_t submitSampleXmlReport(int32_t sampleId, const std::string& xml);

    tl_Sample* findSample(int32_t id) const;

    std::vector<tl_Sample*> cacheObjects;
};

}  // namespace lumora::torlund
