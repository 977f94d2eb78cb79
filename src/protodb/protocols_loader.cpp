#include <algorithm>
#include <cstdlib>
#include <new>

#include "protodb/db_manager.h"
#include "protodb/field_reading.h"
#include "protodb/loaders.h"
#include "protodb/tl_objects.h"
#include "protodb/torlund_log.h"

namespace lumora::torlund {

using namespace dbConnector;

void ListAppend(TList* list, void* item)
{
    if (list->Count >= list->Capacity) {
        const int32_t capacity = list->Capacity < 8 ? 8 : list->Capacity * 2;
        void** items = static_cast<void**>(std::realloc(list->Items, sizeof(void*) * static_cast<size_t>(capacity)));
        if (!items) throw std::bad_alloc();
        list->Items = items;
        list->Capacity = capacity;
    }
    list->Items[list->Count++] = item;
}

bool ListContains(const TList* list, const void* item)
{
    for (int32_t i = 0; i < list->Count; ++i) {
        if (list->Items[i] == item) return true;
    }
    return false;
}

dbConnection* genericLoader::OpenConnection()
{
    dbConnection* connection = manager->connection;
    if (!connection || (!connection->isConnected() && !connection->open())) {
        TL_LOG(kBadConnection);
        return nullptr;
    }
    return connection;
}

protocolsLoader::~protocolsLoader()
{
    TL_LOG("Releasing cache protocols,");
    TL_LOG("cacheObjects->Count = ", cacheObjects.size());
    for (tl_protocol* p : cacheObjects) DestroyProtocol(p);
    cacheObjects.clear();
}

tl_protocol* protocolsLoader::findProtocol(int32_t id) const
{
    for (tl_protocol* p : cacheObjects) {
        if (p && p->id == id) return p;
    }
    return nullptr;
}

void protocolsLoader::cacheProtocol(tl_protocol* protocol)
{
    if (std::find(cacheObjects.begin(), cacheObjects.end(), protocol) == cacheObjects.end())
        cacheObjects.push_back(protocol);
}

bool protocolsLoader::uncacheProtocol(tl_protocol* protocol)
{
    const auto found = std::find(cacheObjects.begin(), cacheObjects.end(), protocol);
    if (found == cacheObjects.end()) return false;
    cacheObjects.erase(found);
    return true;
}

tl_protocol* protocolsLoader::ReadProtocol(dbRecordSet* rs)
{
    const int32_t id = IntOf(rs, "idprotocol");
    if (id == 0) return nullptr;
    tl_protocol* p = findProtocol(id);
    if (!p) {
        p = NewProtocol();
        cacheProtocol(p);
    }
    p->id = id;
    p->code_test = IntOf(rs, "code_test");
    p->code_extraction = IntOf(rs, "code_extraction");
    p->code_setup = IntOf(rs, "code_setup");
    ReadText(rs, "barcode_plate_bio", p->barcode_plate_bio);
    ReadText(rs, "barcode_plate_spec", p->barcode_plate_spec);
    ReadText(rs, "barcode_plate_pcr", p->barcode_plate_pcr);
    p->dtextraction = DateOf(rs, "dtextraction");
    p->dtsetup = DateOf(rs, "dtsetup");
    p->dtpcr = DateOf(rs, "dtpcr");
    p->dtanalysis = DateOf(rs, "dtanalysis");
    p->changedate = DateOf(rs, "changedate");
    ReadText(rs, "creator", p->creator);
    ReadText(rs, "comments", p->comments);
    ReadText(rs, "xdata", p->xdata);
    return p;
}

tl_protocol* protocolsLoader::LoadProtocol(int32_t id)
{
    TL_LOG(kBeginOfFunction, "LoadProtocol");
    tl_protocol* p = findProtocol(id);
    if (!p) {
        dbConnection* connection = OpenConnection();
        if (!connection) return nullptr;
        dbRecordSet rs(connection);
        dbStoredProcedure sp(connection);
        sp.setProcedureName("sp_getprotocol");
        setIntParam(&sp, "_idprotocol", id);
        if (rs.execute(&sp)) {
            if (!rs.isEof()) p = ReadProtocol(&rs);
            rs.close();
        }
    }
    TL_LOG(kEndOfFunction, "LoadProtocol");
    return p;
}

tl_protocol* protocolsLoader::LoadProtocolByBarcode(const std::string& barcode)
{
    TL_LOG(kBeginOfFunction, "LoadProtocolByBarcode");
    dbConnection* connection = OpenConnection();
    if (!connection) return nullptr;
    tl_protocol* p = nullptr;
    dbRecordSet rs(connection);
    dbStoredProcedure sp(connection);
    sp.setProcedureName("sp_getprotocol_by_barcode");
    setTextParam(&sp, "_barcode", barcode);
    if (rs.execute(&sp)) {
        if (!rs.isEof()) p = ReadProtocol(&rs);
        rs.close();
    }
    TL_LOG(kEndOfFunction, "LoadProtocolByBarcode");
    return p;
}

int32_t protocolsLoader::LoadMore(dbRecordSet* rs, TList* list)
{
    while (!rs->isEof()) {
        const dbField idField = rs->getField("idprotocol");
        // A row without an id names no protocol; it is passed over rather than read as id 0.
        if (!idField.value.IsNull()) {
            tl_protocol* p = findProtocol(idField.value.ToInt32());
            if (!p) p = ReadProtocol(rs);
            if (p && !ListContains(list, p)) ListAppend(list, p);
        }
        rs->next();
    }
    return list->Count;
}

int32_t protocolsLoader::getProtocolsByName(const std::string& name, TList* list)
{
    dbConnection* connection = OpenConnection();
    if (!connection) return 0;
    dbRecordSet rs(connection);
    dbStoredProcedure sp(connection);
    sp.setProcedureName("sp_prot_by_name");
    setTextParamSized(&sp, "_name", name, 45);
    if (rs.execute(&sp)) {
        LoadMore(&rs, list);
        rs.close();
    }
    return list->Count;
}

int32_t protocolsLoader::getOrders(TList* list)
{
    dbConnection* connection = OpenConnection();
    if (!connection) return 0;
    dbRecordSet rs(connection);
    dbStoredProcedure sp(connection);
    sp.setProcedureName("sp_prot_orders");
    if (rs.execute(&sp)) {
        LoadMore(&rs, list);
        rs.close();
    }
    return list->Count;
}

std::string protocolsLoader::setLockProtocol(bool lock, tl_protocol* protocol, const std::string& executor)
{
    if (!protocol) return {};
    dbConnection* connection = OpenConnection();
    if (!connection) return {};
    std::string result;
    dbRecordSet rs(connection);
    dbStoredProcedure sp(connection);
    sp.setProcedureName("sp_protocolLocking");
    setIntParam(&sp, "_protocol", protocol->id);
    setTextParamSized(&sp, "_executor", executor, 16);
    // The flag travels as a variant boolean converted to an integer: true is -1.
    sp.setParam("_lock", ftInteger, dbVariant::Integer(lock ? -1 : 0), 4, ParamDirection::Input);
    if (rs.execute(&sp)) {
        if (!rs.isEof()) result = valueOr(rs.getField("executor"), dbVariant::Text({})).ToText();
        rs.close();
    }
    return result;
}

int32_t protocolsLoader::submitProtocol(tl_protocol* protocol)
{
    TL_LOG(kBeginOfFunction, "submitProtocol");
    if (!protocol) return 0;
    dbConnection* connection = OpenConnection();
    if (!connection) return 0;
    if (TextOf(protocol->barcode_plate_bio).empty()) {
        TL_LOG(kExceptionBanner);
        TL_LOG("Protocol has no Regnumber, returning");
        TL_LOG(kEndOfFunction, "submitProtocol");
        return 0;
    }
    TL_LOG("Uploading protocol's header");
    tl_protocol* p = protocol;
    {
        dbRecordSet rs(connection);
        dbStoredProcedure sp(connection);
        sp.setProcedureName("sp_uploadProtocol");
        setIntParam(&sp, "_prot", p->id);
        setIntParam(&sp, "_test", p->code_test);
        setIntParam(&sp, "_extr", p->code_extraction);
        setIntParam(&sp, "_setup", p->code_setup);
        setTextParam(&sp, "_bio", TextOf(p->barcode_plate_bio));
        setTextParam(&sp, "_spec", TextOf(p->barcode_plate_spec));
        setTextParam(&sp, "_pcr", TextOf(p->barcode_plate_pcr));
        setDateParam(&sp, "_dte", p->dtextraction);
        setDateParam(&sp, "_dts", p->dtsetup);
        setDateParam(&sp, "_dtp", p->dtpcr);
        setDateParam(&sp, "_dta", p->dtanalysis);
        setTextParam(&sp, "_crtr", TextOf(p->creator));
        setTextParam(&sp, "_comm", TextOf(p->comments));
        setTextParam(&sp, "_xdata", TextOf(p->xdata));
        setTextParam(&sp, "_dtformat", dtFormat);
        if (rs.execute(&sp)) {
            if (!rs.isEof()) {
                p->id = IntOf(&rs, "idprotocol");
                p = ReadProtocol(&rs);
                if (p) TL_LOG("phP->IDProtocol = ", p->id);
            }
            rs.close();
        } else {
            TL_LOG("Error while uploading protocol");
        }
    }
    if (p && p->id != 0) {
        TL_LOG("phP->IDProtocol = ", p->id);
        TL_LOG(kEndOfFunction, "submitProtocol");
        return 1;
    }
    TL_LOG(kExceptionBanner);
    TL_LOG("Protocol was not wrote to DB");
    TL_LOG(kEndOfFunction, "submitProtocol");
    return 0;
}

bool protocolsLoader::DeleteProtocol(int32_t id)
{
    TL_LOG(kBeginOfFunction, "protocolsLoader::DeleteProtocol");
    dbConnection* connection = OpenConnection();
    if (!connection) return false;
    {
        dbRecordSet rs(connection);
        dbStoredProcedure sp(connection);
        sp.setProcedureName("sp_delprotocol");
        setIntParam(&sp, "_idprotocol", id);
        if (rs.execute(&sp)) {
            if (tl_protocol* cached = findProtocol(id)) {
                uncacheProtocol(cached);
                DestroyProtocol(cached);
            }
            rs.close();
        }
    }
    TL_LOG(kEndOfFunction, "protocolsLoader::DeleteProtocol");
    return LoadProtocol(id) == nullptr;
}

int32_t protocolsLoader::DeleteProtocol(tl_protocol* protocol)
{
    if (!protocol) return 0;
    return DeleteProtocol(protocol->id) ? 1 : 0;
}

}  // namespace lumora::torlund
