// The loaders and the access layer against a private MariaDB server with the library's schema.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <mysql.h>

#include "protodb/db_manager.h"
#include "protodb/private_mariadb.h"
#include "protodb/tl_objects.h"
#include "protodb/torlund_fixture.h"
#include "protodb/torlund_log.h"

namespace lumora::test {
namespace {

using namespace lumora::torlund;
using namespace lumora::torlund::dbConnector;

// Gives each test an empty working directory, a fresh schema and its own manager, while the server
// itself is shared between tests. State left in the server outside the schema, such as a global
// setting, therefore reaches later tests unless the test puts it back.
class TorlundDatabaseTest : public TorlundTest {
protected:
    void SetUp() override
    {
        // The base goes first because it enters the temporary directory. The log is written to the
        // current directory, so connecting any earlier would log elsewhere.
        TorlundTest::SetUp();
        try {
            db_ = &SharedMariaDb();
        } catch (const std::exception& error) {
            // FAIL returns from SetUp with manager_ still null. The test body is then skipped but
            // TearDown still runs, and resetting a null pointer there does nothing.
            FAIL() << "The private MariaDB server did not start: " << error.what();
        }
        db_->FreshSchema();
        manager_ = std::make_unique<dbManager>();
        ASSERT_TRUE(manager_->setConnection(db_->ConnectionText()));
        // Drops what connecting has logged, so that LogHas sees only messages of the test itself.
        ClearLog();
    }

    void TearDown() override
    {
        // The manager ends while the temporary directory is still current, so whatever it logs on
        // the way out stays there.
        manager_.reset();
        TorlundTest::TearDown();
    }

    // A new protocol uploaded with the given registration number.
    tl_protocol* Uploaded(const std::string& bio)
    {
        // The returned object belongs to the manager's cache. The upload refreshes it in place, so
        // the pointer stays good and carries the id the database gave.
        tl_protocol* p = manager_->CreateProtocol();
        AssignText(p->barcode_plate_bio, bio);
        EXPECT_EQ(manager_->protocols->submitProtocol(p), 1);
        return p;
    }

    // Swaps a stored procedure to make the server answer in ways the usual one does not. The body
    // is put between BEGIN and END as it stands, so each of its statements must end with a
    // semicolon, and params must fit the parameters the loader sends.
    void ReplaceProcedure(const std::string& name, const std::string& params, const std::string& body)
    {
        db_->Exec("USE torlund; DROP PROCEDURE " + name + "; CREATE PROCEDURE " + name + "(" + params + ") BEGIN " +
                  body + " END");
    }

    // Not owned: this points to the shared server, which goes on after the test.
    PrivateMariaDb* db_ = nullptr;
    std::unique_ptr<dbManager> manager_;
};

TEST_F(TorlundDatabaseTest, UploadOfANewProtocolAndItsReadBack)
{
    tl_protocol* p = manager_->CreateProtocol();
    // Values that would change the statement if they were written into it.
    AssignText(p->barcode_plate_bio, "PL'1\"); DROP TABLE protocol; --");
    AssignText(p->barcode_plate_spec, "SPEC-2");
    AssignText(p->creator, "Иванова");
    AssignText(p->xdata, "<x a='1'>\\n</x>");
    p->code_test = 12;
    p->code_extraction = 3;
    p->code_setup = 4;
    // Of the dates, dtsetup is left at 0. It is sent as empty text, stored as NULL and read back
    // as 0.0, which the checks below follow through each stage.
    p->dtextraction = OleDateFromParts(2013, 3, 5, 14, 7, 9, 0);
    ASSERT_EQ(manager_->protocols->submitProtocol(p), 1) << LogText();
    ASSERT_GT(p->id, 0);
    EXPECT_EQ(manager_->protocols->cacheObjects.size(), 1u);  // refreshed in place, no second object
    // OLE dates count days from 30 December 1899, so 40000 falls in July 2009 and a change stamped
    // now lies well above it.
    EXPECT_GT(p->changedate, 40000.0);
    EXPECT_STREQ(p->barcode_plate_bio, "PL'1\"); DROP TABLE protocol; --");
    EXPECT_STREQ(p->barcode_plate_pcr, "");  // NULL column
    EXPECT_EQ(p->dtsetup, 0.0);
    // The unit is a day: one second is about 1.2e-5, so 1e-8 allows less than a millisecond of
    // rounding.
    EXPECT_NEAR(p->dtextraction, OleDateFromParts(2013, 3, 5, 14, 7, 9, 0), 1e-8);

    const std::string id = std::to_string(p->id);
    // Plain SQL goes round the loaders, so a mistake made the same way in writing and in reading
    // cannot hide itself.
    EXPECT_EQ(db_->Query("SELECT barcode_plate_bio FROM protocol WHERE idprotocol=" + id),
              "PL'1\"); DROP TABLE protocol; --");
    EXPECT_EQ(db_->Query("SELECT creator FROM protocol WHERE idprotocol=" + id), "Иванова");
    EXPECT_EQ(db_->Query("SELECT dtextraction FROM protocol WHERE idprotocol=" + id), "2013-03-05 14:07:09");
    EXPECT_EQ(db_->Query("SELECT dtsetup FROM protocol WHERE idprotocol=" + id), "NULL");
    EXPECT_EQ(db_->Query("SELECT code_test FROM protocol WHERE idprotocol=" + id), "12");

    EXPECT_TRUE(LogHas("Uploading protocol's header"));
    EXPECT_TRUE(LogHas("pName.c_str() = sp_uploadProtocol"));
    // The logged id is 0 because the parameters were built before the row existed; the new id
    // appears only in the later IDProtocol message.
    EXPECT_TRUE(LogHas("pDesc.c_str() = _prot [size 4, type 3] = '0'"));
    EXPECT_TRUE(LogHas("pDesc.c_str() = _dte [size 20, type 24] = '05 03 2013, 14:07:09'"));
    EXPECT_TRUE(LogHas("pDesc.c_str() = _dts [size 8, type 24] = ''"));
    EXPECT_TRUE(LogHas("pDesc.c_str() = _dtformat [size 18, type 24] = '%e %m %Y, %H:%i:%s'"));
    EXPECT_TRUE(LogHas("phP->IDProtocol = " + id));
    EXPECT_TRUE(LogHas(std::string(kEndOfFunction) + "submitProtocol"));
    // The parameters go out in the order of the contract.
    const auto messages = LogMessages();
    std::vector<std::string> names;
    // The prefix is 16 characters long, so the name starts at 16 and ends at the next space. For
    // "pDesc.c_str() = _prot [size 4" that space is at 21, which gives the 5 characters "_prot".
    for (const auto& m : messages)
        if (m.rfind("pDesc.c_str() = ", 0) == 0) names.push_back(m.substr(16, m.find(' ', 16) - 16));
    EXPECT_EQ(names, (std::vector<std::string>{"_prot", "_test", "_extr", "_setup", "_bio", "_spec", "_pcr", "_dte",
                                               "_dts", "_dtp", "_dta", "_crtr", "_comm", "_xdata", "_dtformat"}));

    // An upload of the saved protocol updates the row with the same id.
    AssignText(p->comments, "second");
    // Now p->id is not 0, so the same call updates. The count of 1 shows that no second row was
    // added.
    ASSERT_EQ(manager_->protocols->submitProtocol(p), 1);
    EXPECT_EQ(db_->Query("SELECT COUNT(*) FROM protocol"), "1");
    EXPECT_EQ(db_->Query("SELECT comments FROM protocol WHERE idprotocol=" + id), "second");
}

TEST_F(TorlundDatabaseTest, ReadingByIdKeepsTheCacheReadingByBarcodeRefreshesIt)
{
    tl_protocol* p = Uploaded("REG-7");
    // Takes the object out of the cache, so that the read by id below has to ask the database. p
    // is not used after this.
    manager_->UncacheProtocol(p);
    db_->Exec("UPDATE torlund.protocol SET comments='first'");
    // Id 1 relies on the fresh schema, where the single upload above is the first row.
    tl_protocol* loaded = manager_->protocols->LoadProtocol(1);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->id, 1);
    EXPECT_STREQ(loaded->comments, "first");
    db_->Exec("UPDATE torlund.protocol SET comments='changed'");
    // Emptied here so that the missing "Try execute" message proves the second read by id sent
    // nothing to the server.
    ClearLog();
    EXPECT_EQ(manager_->protocols->LoadProtocol(1), loaded);
    EXPECT_STREQ(loaded->comments, "first");
    EXPECT_FALSE(LogHas("Try execute stored procedure..."));
    // The lookup by barcode does run a statement, and it writes the new values into the cached
    // object, so pointers already handed out see the change.
    EXPECT_EQ(manager_->protocols->LoadProtocolByBarcode("REG-7"), loaded);
    EXPECT_STREQ(loaded->comments, "changed");
    EXPECT_TRUE(LogHas("pDesc.c_str() = _barcode [size 5, type 24] = 'REG-7'"));
    EXPECT_EQ(manager_->protocols->LoadProtocolByBarcode("none"), nullptr);
    EXPECT_EQ(manager_->protocols->LoadProtocol(99), nullptr);
    // The two failed lookups must leave no empty object behind in the cache.
    EXPECT_EQ(manager_->protocols->cacheObjects.size(), 1u);
}

TEST_F(TorlundDatabaseTest, RowWithoutIdGivesNoProtocol)
{
    // The answer has a row with other columns filled but a NULL id. Such a row must count as no
    // protocol, and so must the id 0 tried next.
    ReplaceProcedure("sp_getprotocol", "IN _idprotocol INT",
                     "SELECT NULL AS idprotocol, 1 AS code_test, 'X' AS barcode_plate_bio;");
    EXPECT_EQ(manager_->protocols->LoadProtocol(5), nullptr);
    ReplaceProcedure("sp_getprotocol", "IN _idprotocol INT", "SELECT 0 AS idprotocol, 'X' AS barcode_plate_bio;");
    EXPECT_EQ(manager_->protocols->LoadProtocol(5), nullptr);
    EXPECT_TRUE(manager_->protocols->cacheObjects.empty());
    // Two rows come back, NULL and 4. The first is skipped, so the list gets one protocol, built
    // from a row that has only the id column.
    ReplaceProcedure("sp_prot_orders", "", "SELECT NULL AS idprotocol UNION ALL SELECT 4;");
    TList list{};
    EXPECT_EQ(manager_->protocols->getOrders(&list), 1);
    EXPECT_EQ(static_cast<tl_protocol*>(list.Items[0])->id, 4);
    TList_Clear(&list);
}

TEST_F(TorlundDatabaseTest, OrdersAppendOnlyWhatTheListLacks)
{
    tl_protocol* a = Uploaded("A");
    tl_protocol* b = Uploaded("B");
    tl_protocol* done = Uploaded("C");
    // The date reaches the database only with the second upload, which updates the row because the
    // protocol already has an id.
    done->dtpcr = OleDateFromParts(2024, 1, 2, 3, 4, 5, 0);
    ASSERT_EQ(manager_->protocols->submitProtocol(done), 1);
    TList list{};
    ListAppend(&list, b);
    ListAppend(&list, done);
    // The list starts with b and done, and only a is new, so it lands at index 2. The result is 3
    // although one entry was added, and 3 again when the next call adds none: it is not the number
    // of additions.
    EXPECT_EQ(manager_->protocols->getOrders(&list), 3);
    ASSERT_EQ(list.Count, 3);
    EXPECT_EQ(list.Items[2], a);
    EXPECT_EQ(manager_->protocols->getOrders(&list), 3);
    TList_Clear(&list);

    // The list was cleared before, so the match is its only entry. It is the cached object b, not
    // a copy.
    EXPECT_EQ(manager_->protocols->getProtocolsByName("B", &list), 1);
    EXPECT_EQ(list.Items[0], b);
    // The logged size need not be the length of the text: here it is 45 for a single character.
    EXPECT_TRUE(LogHas("pDesc.c_str() = _name [size 45, type 24] = 'B'"));
    TList_Clear(&list);
}

// The lock call returns the name of whoever holds the lock afterwards. A caller has the lock only
// if it gets its own name back, and an empty answer means nobody holds it.
TEST_F(TorlundDatabaseTest, LockingAnswersTheHolder)
{
    tl_protocol* p = Uploaded("LOCK-1");
    EXPECT_EQ(manager_->protocols->setLockProtocol(true, p, "alice"), "alice");
    // true goes out as -1 and false as 0.
    EXPECT_TRUE(LogHas("pDesc.c_str() = _lock [size 4, type 3] = '-1'"));
    EXPECT_EQ(manager_->protocols->setLockProtocol(true, p, "bob"), "alice");
    // Only the holder can release: bob's attempt changes nothing and still answers alice.
    EXPECT_EQ(manager_->protocols->setLockProtocol(false, p, "bob"), "alice");
    EXPECT_TRUE(LogHas("pDesc.c_str() = _lock [size 4, type 3] = '0'"));
    EXPECT_EQ(manager_->protocols->setLockProtocol(false, p, "alice"), "");
    // The name has 25 characters while the log shows size 16, so this checks that the name is not
    // cut to that size on the way to the server or back.
    const std::string longName = "executor-with-a-long-name";
    EXPECT_EQ(manager_->protocols->setLockProtocol(true, p, longName), longName);
    EXPECT_TRUE(LogHas("pDesc.c_str() = _executor [size 16, type 24] = '" + longName + "'"));
}

TEST_F(TorlundDatabaseTest, DeletionAndARefusedDeletion)
{
    tl_protocol* gone = Uploaded("DEL-1");
    // Copied first, because the deletion takes the object out of the cache and gone must not be
    // read afterwards.
    const int32_t goneId = gone->id;
    EXPECT_TRUE(manager_->protocols->DeleteProtocol(goneId));
    EXPECT_EQ(manager_->protocols->findProtocol(goneId), nullptr);
    EXPECT_EQ(db_->Query("SELECT COUNT(*) FROM protocol WHERE idprotocol=" + std::to_string(goneId)), "0");
    EXPECT_TRUE(LogHas(std::string(kEndOfFunction) + "protocolsLoader::DeleteProtocol"));

    // A locked protocol stays in the database: the deletion reports false, and the protocol is
    // in the cache again, read back as a new object.
    tl_protocol* kept = Uploaded("DEL-2");
    const int32_t keptId = kept->id;
    // The lock is what makes the server refuse the deletion that follows.
    manager_->protocols->setLockProtocol(true, kept, "carol");
    EXPECT_EQ(manager_->protocols->DeleteProtocol(kept), 0);
    // Looked up by the saved id, since kept refers to the object from before the attempt and must
    // not be used any more.
    tl_protocol* again = manager_->protocols->findProtocol(keptId);
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again->barcode_plate_bio, "DEL-2");
    EXPECT_EQ(manager_->protocols->cacheObjects.size(), 1u);
}

TEST_F(TorlundDatabaseTest, RefusedAndFailedUploads)
{
    tl_protocol* fresh = manager_->CreateProtocol();
    // Without a registration number the upload stops before any statement is sent, which the log
    // and the empty table both confirm.
    EXPECT_EQ(manager_->protocols->submitProtocol(fresh), 0);
    EXPECT_TRUE(LogHas("Protocol has no Regnumber, returning"));
    EXPECT_FALSE(LogHas("Try execute stored procedure..."));
    EXPECT_EQ(db_->Query("SELECT COUNT(*) FROM protocol"), "0");

    tl_protocol* saved = Uploaded("UP-1");
    // The parameter list repeats the 15 parameters the loader sends, so that the call reaches the
    // body and fails by its SIGNAL, not by a wrong number of arguments.
    ReplaceProcedure("sp_uploadProtocol",
                     "IN _prot INT, IN _test INT, IN _extr INT, IN _setup INT, IN _bio VARCHAR(45), "
                     "IN _spec VARCHAR(45), IN _pcr VARCHAR(45), IN _dte VARCHAR(32), IN _dts VARCHAR(32), "
                     "IN _dtp VARCHAR(32), IN _dta VARCHAR(32), IN _crtr VARCHAR(45), IN _comm TEXT, "
                     "IN _xdata MEDIUMTEXT, IN _dtformat VARCHAR(32)",
                     "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'upload refused';");
    ClearLog();
    // A protocol that already has an id counts as written even when the upload failed.
    EXPECT_EQ(manager_->protocols->submitProtocol(saved), 1);
    EXPECT_TRUE(LogHas(kExceptionBanner));
    EXPECT_TRUE(LogHas("exn.Message.c_str() = upload refused"));
    EXPECT_TRUE(LogHas("Error while uploading protocol"));
    // The number gets fresh past the first check. Its id is still 0, so the failed upload now
    // returns 0, unlike that of the saved protocol above.
    AssignText(fresh->barcode_plate_bio, "UP-2");
    EXPECT_EQ(manager_->protocols->submitProtocol(fresh), 0);
    EXPECT_TRUE(LogHas("Protocol was not wrote to DB"));
    EXPECT_EQ(fresh->id, 0);
}

TEST_F(TorlundDatabaseTest, ProcedureWithoutRecordSetFails)
{
    // The body deletes but selects nothing, so the call succeeds on the server and yet has no
    // record set; execute reports that as a failure.
    ReplaceProcedure("sp_delprotocol", "IN _idprotocol INT", "DELETE FROM protocol WHERE idprotocol = _idprotocol;");
    dbRecordSet rs(manager_->connection);
    dbStoredProcedure sp(manager_->connection);
    sp.setProcedureName("sp_delprotocol");
    setIntParam(&sp, "_idprotocol", 17);
    EXPECT_FALSE(rs.execute(&sp));
    EXPECT_TRUE(LogHas("pDesc.c_str() = _idprotocol [size 4, type 3] = '17'"));
    EXPECT_TRUE(LogHas(kExceptionBanner));
    // The connection still takes the next statement.
    int32_t count = -1;
    dbStoredProcedure attach(manager_->connection);
    attach.setProcedureName("sp_attachSampleProtocol");
    // The schema holds no samples, so attaching sample 1 changes no row and "affrecs" is 0.
    // Reusing rs also shows that it recovers from the failed call.
    for (const char* name : {"_sample", "_protocol", "_apos", "_bpos"}) setIntParam(&attach, name, 1);
    EXPECT_TRUE(executeScalar(&attach, &rs, "affrecs", count));
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(LogHas("(*store) = 0"));
}

// After the server drops the connection, the next call connects again with the stored text.
TEST_F(TorlundDatabaseTest, AConnectionTheServerDroppedIsOpenedAgainForTheNextCall)
{
    Uploaded("RE-1");
    // KILL needs the server's own number for the connection, which mysql_thread_id gives. It is
    // sent over the helper's connection, so the manager learns of the loss only on its next call.
    db_->Exec("KILL " + std::to_string(mysql_thread_id(manager_->connection->getConnection())));
    ClearLog();
    tl_protocol* p = manager_->CreateProtocol();
    AssignText(p->barcode_plate_bio, "RE-2");
    EXPECT_EQ(manager_->protocols->submitProtocol(p), 1);
    EXPECT_TRUE(LogHas("The server closed the connection, connecting again"));
    // One row from before and one from after: the repeated upload was neither lost nor done twice.
    EXPECT_EQ(db_->Query("SELECT COUNT(*) FROM protocol"), "2");
}


// Adds two samples without a protocol, so both are in the queue. Sample 10 has all its related
// data, while sample 11 has no test or creator and its patient no birthday, which covers the NULL
// columns.
class TorlundSampleTest : public TorlundDatabaseTest {
protected:
    void SetUp() override
    {
        TorlundDatabaseTest::SetUp();
        db_->Exec("USE torlund;"
                  "INSERT INTO patient (idpatient, barcode, fullname, gender, birthday) VALUES"
                  " (1, 'P-1', 'Петров Пётр', 1, '1980-05-17'), (2, 'P-2', 'Anna', 0, NULL);"
                  "INSERT INTO test (code, name, barcode) VALUES (31, 'HPV', 'T-31');"
                  "INSERT INTO sample (idsample, idpatient, barcode_sample, test_code, creator) VALUES"
                  " (10, 1, 'S-10', 31, 'reg'), (11, 2, 'S-11', NULL, NULL)");
    }
};

// A value the server would not take is refused before it is sent, so the server keeps the
// connection and the next call goes through.
TEST_F(TorlundSampleTest, AValueLargerThanTheServerTakesIsRefusedAndTheConnectionKept)
{
    const std::string saved = db_->Query("SELECT @@global.max_allowed_packet");
    // The limit is global to the shared server. A destructor puts it back even when an ASSERT
    // leaves the test early.
    struct Restore {
        PrivateMariaDb* db;
        std::string value;
        ~Restore() { db->Exec("SET GLOBAL max_allowed_packet = " + value); }
    } restore{db_, saved};
    // A changed global limit applies to sessions opened later, so the manager is built anew below;
    // its old connection would keep the former limit.
    db_->Exec("SET GLOBAL max_allowed_packet = 1048576");
    manager_.reset();
    manager_ = std::make_unique<dbManager>();
    ASSERT_TRUE(manager_->setConnection(db_->ConnectionText()));
    ClearLog();
    // 1100000 characters exceed the limit of 1048576 bytes, so the call fails before sending.
    EXPECT_EQ(manager_->samples->submitSampleXmlReport(10, std::string(1100000, 'x')), 0);
    // Searches the whole text because LogHas matches entire messages and this is only part of one.
    EXPECT_NE(LogText().find("more than the server accepts (1048576 bytes)"), std::string::npos);
    EXPECT_EQ(manager_->samples->submitSampleXmlReport(10, "<r/>"), 1);
    EXPECT_EQ(db_->Query("SELECT xmlreport FROM sample WHERE idsample=10"), "<r/>");
}

TEST_F(TorlundSampleTest, QueueAttachAndReport)
{
    TList queue{};
    ASSERT_TRUE(manager_->samples->getSamplesQueue(&queue));
    ASSERT_EQ(queue.Count, 2);
    auto* first = static_cast<tl_Sample*>(queue.Items[0]);
    EXPECT_EQ(first->id, 10);
    EXPECT_EQ(first->idpatient, 1);
    EXPECT_STREQ(first->fullname, "Петров Пётр");
    EXPECT_EQ(first->gender, 1);
    EXPECT_DOUBLE_EQ(first->birthday, OleDateFromParts(1980, 5, 17, 0, 0, 0, 0));
    EXPECT_STREQ(first->test_name, "HPV");
    EXPECT_STREQ(first->test_barcode, "T-31");
    EXPECT_EQ(first->xdata, 0);
    auto* second = static_cast<tl_Sample*>(queue.Items[1]);
    // NULL columns come back as 0.0 or as empty text, not as null pointers.
    EXPECT_EQ(second->birthday, 0.0);
    EXPECT_STREQ(second->test_name, "");
    EXPECT_STREQ(second->creator, "");

    tl_protocol* p = Uploaded("PLATE");
    // The queue lists the cached objects themselves, so these changes are made in the cache and
    // then uploaded.
    first->idprotocol = p->id;
    first->apos = 3;
    first->bpos = 7;
    EXPECT_EQ(manager_->samples->submitSample(first), 1);
    EXPECT_EQ(db_->Query("SELECT CONCAT(idprotocol, '/', apos, '/', bpos) FROM sample WHERE idsample=10"),
              std::to_string(p->id) + "/3/7");

    // Quotes, an entity and angle brackets must arrive unchanged, which comparing the stored text
    // with xml verifies.
    const std::string xml = "<?xml version=\"1.0\"?><r a='1'>Ct &lt; 30; \"ok\"</r>";
    EXPECT_EQ(manager_->samples->submitSampleXmlReport(10, xml), 1);
    EXPECT_EQ(db_->Query("SELECT xmlreport FROM sample WHERE idsample=10"), xml);
    EXPECT_EQ(manager_->samples->submitSampleXmlReport(0, xml), 0);

    // The queue no longer holds the attached sample, and a read refreshes the cached one.
    TList again{};
    ASSERT_TRUE(manager_->samples->getSamplesQueue(&again));
    ASSERT_EQ(again.Count, 1);
    // The same pointer as in the first queue shows that reading again reuses the cached object.
    EXPECT_EQ(again.Items[0], second);
    TList byProtocol{};
    EXPECT_TRUE(manager_->samples->getSamplesByProtocol(p->id, &byProtocol));
    ASSERT_EQ(byProtocol.Count, 1);
    EXPECT_EQ(byProtocol.Items[0], first);
    for (TList* list : {&queue, &again, &byProtocol}) TList_Clear(list);
}

TEST_F(TorlundSampleTest, SubmitResultsAndSampleLists)
{
    // Made outside the manager's cache, so the test has to destroy it itself. It has no id yet,
    // and the upload is refused without a statement.
    tl_Sample* unsaved = NewSample();
    ClearLog();
    EXPECT_EQ(manager_->samples->submitSample(unsaved), 0);
    EXPECT_FALSE(LogHas("Try execute stored procedure..."));
    DestroySample(unsaved);

    // A sample id the database does not know: a row with "affrecs" 0 still counts as done.
    TList list{};
    // The rows are 12, 12 and NULL. Both rows with 12 give the same cached object and both are
    // appended, while the NULL row is dropped, so Count is 2; getOrders, in contrast, skips what
    // the list already has.
    ReplaceProcedure("sp_getsamples_by_protocol", "IN _idprotocol INT",
                     "SELECT 12 AS idsample UNION ALL SELECT 12 UNION ALL SELECT NULL;");
    EXPECT_TRUE(manager_->samples->getSamplesByProtocol(1, &list));
    ASSERT_EQ(list.Count, 2);
    EXPECT_EQ(list.Items[0], list.Items[1]);
    auto* twelve = static_cast<tl_Sample*>(list.Items[0]);
    EXPECT_EQ(twelve->id, 12);
    EXPECT_STREQ(twelve->fullname, "");
    twelve->idprotocol = 1;
    EXPECT_EQ(manager_->samples->submitSample(twelve), 1);
    EXPECT_TRUE(LogHas("(*store) = 0"));

    // The server accepts a procedure that names a missing table and fails only when it is called.
    // The read by protocol still returns true then, the queue read returns false, and both leave
    // the list as it was.
    ReplaceProcedure("sp_getsamples_by_protocol", "IN _idprotocol INT", "SELECT * FROM missing_table;");
    EXPECT_TRUE(manager_->samples->getSamplesByProtocol(1, &list));
    EXPECT_EQ(list.Count, 2);
    ReplaceProcedure("sp_getsamples_queue", "", "SELECT * FROM missing_table;");
    EXPECT_FALSE(manager_->samples->getSamplesQueue(&list));
    EXPECT_EQ(list.Count, 2);
    TList_Clear(&list);
}

TEST_F(TorlundDatabaseTest, ConnectionIsReusedOrReplaced)
{
    dbConnection* first = manager_->connection;
    EXPECT_TRUE(manager_->setConnection(db_->ConnectionText()));
    EXPECT_EQ(manager_->connection, first);
    // Empty text keeps the present connection and the stored text.
    EXPECT_TRUE(manager_->setConnection(""));
    EXPECT_EQ(manager_->connection, first);
    EXPECT_EQ(manager_->connectionString, db_->ConnectionText());

    // defineDisconnect takes no manager, so the global pointer has to be set first. It is cleared
    // below so that it does not outlive manager_.
    TheManager = manager_.get();
    defineDisconnect(+[](void*, int32_t*) {});
    EXPECT_NE(manager_->connection->onDisconnect, nullptr);
    // Added text makes the string differ, so a new connection replaces the old one. The callback
    // belonged to the old one and has to be defined again.
    EXPECT_TRUE(manager_->setConnection(db_->ConnectionText() + "Persist Security Info=False;"));
    EXPECT_EQ(manager_->connection->onDisconnect, nullptr);
    TheManager = nullptr;

    std::string wrong = db_->ConnectionText();
    // Only the password changes, so the server is reached and refuses the login.
    wrong.replace(wrong.find(PrivateMariaDb::kPassword), std::string(PrivateMariaDb::kPassword).size(), "Wrong-Pw-9");
    EXPECT_FALSE(manager_->setConnection(wrong));
    EXPECT_TRUE(LogHas("ERR, Can't open connection"));
    EXPECT_EQ(manager_->protocols->LoadProtocol(1), nullptr);
    EXPECT_TRUE(LogHas(kBadConnection));
    const std::string log = LogText();
    // Neither the right nor the wrong password may show up in the log, even after a failed login.
    EXPECT_EQ(log.find(PrivateMariaDb::kPassword), std::string::npos);
    EXPECT_EQ(log.find("Wrong-Pw-9"), std::string::npos);
}

// Starts its own server, since stopping the shared one would break the other tests. Without the
// fixture it has to change the directory and read the log by itself.
TEST(TorlundServerLossTest, ExecuteFailsAfterTheServerWent)
{
    TempDir dir;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    {
        // The manager is declared after the server and so is destroyed before it. The block ends
        // both before the old directory is restored.
        PrivateMariaDb db;
        dbManager manager;
        ASSERT_TRUE(manager.setConnection(db.ConnectionText()));
        db.Stop();
        EXPECT_EQ(manager.protocols->LoadProtocol(3), nullptr);
        TList list{};
        EXPECT_EQ(manager.protocols->getOrders(&list), 0);
        EXPECT_EQ(list.Count, 0);
        const std::string log = ReadFileBytes(dir.Path() / "Torlund.log");
        EXPECT_NE(log.find("################ Exception #############"), std::string::npos);
    }
    std::filesystem::current_path(previous);
}

}  // namespace
}  // namespace lumora::test
