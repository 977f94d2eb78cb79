/*
 * Runs the stored procedures for samples and keeps the tl_Sample records in cacheObjects, which
 * owns them. Reads look an id up there before making a record, so a sample met in several queries
 * is one and the same object, and the lists filled for clients hold borrowed pointers into the
 * cache. The two submit methods send data to the database and leave the cache alone. Without a
 * connection the database methods give their failure value before any procedure is run.
 */
#include "protodb/db_manager.h"
#include "protodb/field_reading.h"
#include "protodb/loaders.h"
#include "protodb/tl_objects.h"
#include "protodb/torlund_log.h"

namespace lumora::torlund {

using namespace dbConnector;

// Pointers handed out through lists dangle after this, since the records are freed here and not by
// the holders of the lists.
samplesLoader::~samplesLoader()
{
    TL_LOG("Releasing cache samples,");
    TL_LOG("cacheObjects->Count = ", cacheObjects.size());
    for (tl_Sample* s : cacheObjects) DestroySample(s);
    cacheObjects.clear();
}

tl_Sample* samplesLoader::findSample(int32_t id) const
{
    for (tl_Sample* s : cacheObjects) {
        if (s && s->id == id) return s;
    }
    return nullptr;
}

// Fills the cached record in place when the id is known, so pointers that clients already hold
// show the new row, and the numbers read here replace a client's own edits. apos and bpos are not
// read and keep what the client set. Returns null for id 0.
tl_Sample* samplesLoader::ReadSample(dbRecordSet* rs)
{
    const int32_t id = IntOf(rs, "idsample");
    if (id == 0) return nullptr;
    tl_Sample* s = findSample(id);
    if (!s) {
        s = NewSample();
        cacheObjects.push_back(s);
    }
    s->id = id;
    s->idpatient = IntOf(rs, "idpatient");
    ReadText(rs, "barcode", s->barcode);
    ReadText(rs, "fullname", s->fullname);
    s->gender = BoolOf(rs, "gender");
    s->birthday = DateOf(rs, "birthday");
    s->datechange = DateOf(rs, "datechange");
    ReadText(rs, "creator", s->creator);
    ReadText(rs, "comments", s->comments);
    s->idprotocol = IntOf(rs, "idprotocol");
    ReadText(rs, "barcode_sample", s->barcode_sample);
    s->xdata = BoolOf(rs, "xdata");
    s->test_code = IntOf(rs, "test_code");
    ReadText(rs, "test_name", s->test_name);
    ReadText(rs, "test_barcode", s->test_barcode);
    return s;
}

bool samplesLoader::getSamplesByProtocol(int32_t protocolId, TList* list)
{
    dbConnection* connection = OpenConnection();
    if (!connection) return false;
    dbRecordSet rs(connection);
    dbStoredProcedure sp(connection);
    sp.setProcedureName("sp_getsamples_by_protocol");
    setIntParam(&sp, "_idprotocol", protocolId);
    if (rs.execute(&sp)) {
        while (!rs.isEof()) {
            const dbField idField = rs.getField("idsample");
            // A row without an id names no sample; it is passed over rather than read as id 0.
            if (!idField.value.IsNull()) {
                // Only the id is taken from the row: a sample not cached yet is listed with just
                // its id set until ReadSample fills it, and a cached one keeps its present values.
                const int32_t sid = idField.value.ToInt32();
                tl_Sample* s = findSample(sid);
                if (!s) {
                    s = NewSample();
                    s->id = sid;
                    cacheObjects.push_back(s);
                }
                ListAppend(list, s);
            }
            rs.next();
        }
        rs.close();
    }
    return true;
}

bool samplesLoader::getSamplesQueue(TList* list)
{
    dbConnection* connection = OpenConnection();
    if (!connection) return false;
    dbRecordSet rs(connection);
    dbStoredProcedure sp(connection);
    sp.setProcedureName("sp_getsamples_queue");
    if (!rs.execute(&sp)) return false;
    while (!rs.isEof()) {
        if (tl_Sample* s = ReadSample(&rs)) ListAppend(list, s);
        rs.next();
    }
    rs.close();
    return true;
}

int32_t samplesLoader::submitSample(tl_Sample* sample)
{
    if (!sample) return 0;
    dbConnection* connection = OpenConnection();
    if (!connection) return 0;
    if (sample->id == 0) return 0;
    dbRecordSet rs(connection);
    dbStoredProcedure sp(connection);
    sp.setProcedureName("sp_attachSampleProtocol");
    setIntParam(&sp, "_sample", sample->id);
    setIntParam(&sp, "_protocol", sample->idprotocol);
    setIntParam(&sp, "_apos", sample->apos);
    setIntParam(&sp, "_bpos", sample->bpos);
    int32_t affected = 0;
    // The result says whether executeScalar succeeded; the affected count itself is not passed on.
    return executeScalar(&sp, &rs, "affrecs", affected) ? 1 : 0;
}

int32_t samplesLoader::submitSampleXmlReport(int32_t sampleId, const std::string& xml)
{
    dbConnection* connection = OpenConnection();
    if (!connection) return 0;
    if (sampleId == 0) return 0;
    dbRecordSet rs(connection);
    dbStoredProcedure sp(connection);
    sp.setProcedureName("sp_uploadSampleXmlReport");
    setIntParam(&sp, "_sample", sampleId);
    setTextParam(&sp, "_data", xml);
    int32_t affected = 0;
    return executeScalar(&sp, &rs, "affrecs", affected) ? 1 : 0;
}

}  // namespace lumora::torlund
