// libTorlund.so as a client uses it: loaded with dlopen, reached through its C exports only.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>

#include "protodb/private_mariadb.h"
#include "protodb/torlund.h"
#include "protodb/torlund_fixture.h"

namespace lumora::test {
namespace {

// Loading is left to each test, so that it can prepare the directory first. Unloading makes the
// library write to its log, so TearDown does it before the base leaves the temporary directory.
class TorlundLibraryTest : public TorlundTest {
protected:
    void Load()
    {
        const auto path = std::filesystem::path(LUMORA_TEST_LIB_DIR) / "libTorlund.so";
        // RTLD_NOW resolves all symbols at once, so a missing one fails here and not in the middle
        // of a test. RTLD_LOCAL keeps the library's symbols from serving others.
        handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr) << dlerror();
    }

    // Can be called twice: the handle is set to null, so TearDown does nothing after a test that
    // has already unloaded.
    void Unload()
    {
        if (handle_) dlclose(handle_);
        handle_ = nullptr;
    }

    void TearDown() override
    {
        Unload();
        TorlundTest::TearDown();
    }

    // The caller states the signature and nothing checks it. It must match the export exactly, or
    // the call goes wrong at run time.
    template <typename Function>
    Function* Get(const char* name)
    {
        void* symbol = dlsym(handle_, name);
        EXPECT_NE(symbol, nullptr) << name;
        return reinterpret_cast<Function*>(symbol);
    }

    void* handle_ = nullptr;
};

TEST_F(TorlundLibraryTest, AttachEmptiesTheLogAndDetachFreesTheCaches)
{
    // Old content from before the load, which the attach must wipe; the search for "earlier" below
    // checks this.
    WriteFileBytes(dir_.Path() / "Torlund.log", "an earlier process wrote this\n");
    Load();
    const auto attach = LogMessages();
    ASSERT_GE(attach.size(), 6u) << LogText();
    EXPECT_EQ(attach[0], "");
    EXPECT_EQ(attach[1], "------------------------------------------------");
    EXPECT_EQ(attach[2], "------------This is DllEntryPoint of Torlund.dll");
    EXPECT_EQ(attach[3], "reason = 1");
    // Only the start is compared, because the value differs from run to run. The detach must
    // repeat the same line, so attach[4] serves as its expected text.
    EXPECT_EQ(attach[4].rfind("((int&)hinst) = ", 0), 0u);
    EXPECT_EQ(attach[5], "------------ Attach library complete");
    EXPECT_EQ(attach.size(), 6u);
    EXPECT_EQ(LogText().find("earlier"), std::string::npos);

    // Leaves one protocol in the cache, which is why the detach reports a count of 1 for protocols
    // and 0 for samples.
    Get<tl_protocol*()>("_createProtocol")();
    Unload();
    const auto messages = LogMessages();
    // Skips the six attach messages, since the detach adds to the same log.
    const std::vector<std::string> detach(messages.begin() + 6, messages.end());
    EXPECT_EQ(detach, (std::vector<std::string>{"------------------------------------------------",
                                                "------------This is DllEntryPoint of Torlund.dll", "reason = 0",
                                                attach[4], "Releasing cache protocols,", "cacheObjects->Count = 1",
                                                "Releasing cache samples,", "cacheObjects->Count = 0",
                                                "------------ Detach library complete"}));
}

TEST_F(TorlundLibraryTest, ExportsWithoutConnectionReturnTheirFailureValues)
{
    Load();
    TList list{};
    EXPECT_EQ(Get<tl_protocol*(int32_t)>("_readDBProtocol")(4), nullptr);
    EXPECT_EQ(Get<tl_protocol*(const char*)>("_getProtocolByBarCode")("B"), nullptr);
    tl_protocol* created = Get<tl_protocol*()>("_createProtocol")();
    ASSERT_NE(created, nullptr);
    tl_SetText(&created->barcode_plate_bio, "REG");
    EXPECT_EQ(Get<int32_t(tl_protocol*)>("_submitProtocol")(created), 0);
    EXPECT_EQ(Get<int32_t(tl_protocol*)>("_submitProtocol")(nullptr), 0);
    // A deletion that fails for lack of a connection leaves the object in place; created is used
    // again below.
    EXPECT_EQ(Get<int32_t(tl_protocol*)>("_deleteProtocol")(created), 0);
    EXPECT_EQ(Get<int32_t(tl_protocol*)>("_deleteProtocol")(nullptr), 0);
    EXPECT_EQ(Get<uint8_t(int32_t)>("_deleteProtocolById")(4), 0);
    EXPECT_STREQ(Get<const char*(tl_protocol*, const char*)>("_lockProtocol")(created, "x"), "");
    EXPECT_STREQ(Get<const char*(tl_protocol*, const char*)>("_unlockProtocol")(created, "x"), "");
    EXPECT_EQ(Get<int32_t(TList*)>("_getOrders")(&list), 0);
    EXPECT_EQ(Get<uint8_t(TList*)>("_getSamplesQueue")(&list), 0);
    EXPECT_EQ(list.Count, 0);
    EXPECT_EQ(Get<int32_t(int32_t, const char*)>("_submitSampleXmlReport")(5, "<x/>"), 0);
    // The failed upload left the id at 0, so a read of id 0 finds the object in the cache and
    // needs no connection. Once it is uncached, the same read gives null.
    EXPECT_EQ(Get<tl_protocol*(int32_t)>("_readDBProtocol")(0), created);
    EXPECT_EQ(Get<uint8_t(tl_protocol*)>("_uncacheProtocol")(created), 1);
    EXPECT_EQ(Get<tl_protocol*(int32_t)>("_readDBProtocol")(0), nullptr);

    EXPECT_EQ(Get<uint8_t(const char*)>("_setDBConnection")(""), 0);
    // The second argument comes back both for 2 and for 12.
    EXPECT_EQ(Get<int32_t(int32_t, int32_t)>("_defineCallback")(2, 9), 9);
    EXPECT_EQ(Get<int32_t(int32_t, int32_t)>("_defineCallback")(12, 9), 9);
    EXPECT_EQ(static_cast<uint32_t>(Get<int32_t(const char*)>("_getCRC")("")), 0x53F2F62Du);
    EXPECT_EQ(static_cast<uint32_t>(Get<int32_t(const char*)>("_getCRC")("abc")), 0x6953736Bu);
    EXPECT_EQ(Get<int32_t(int32_t)>("_testTorlund")(41), 42);
    // Nothing but the interface leaves the library.
    EXPECT_EQ(dlsym(handle_, "_ZN6lumora7torlund10TorlundCrcESt17basic_string_viewIcSt11char_traitsIcEE"), nullptr);
}

TEST_F(TorlundLibraryTest, AWholeRunThroughTheExports)
{
    PrivateMariaDb* db = nullptr;
    try {
        db = &SharedMariaDb();
    } catch (const std::exception& error) {
        FAIL() << "The private MariaDB server did not start: " << error.what();
    }
    db->FreshSchema();
    db->Exec("USE torlund; INSERT INTO patient (idpatient, fullname) VALUES (1, 'A');"
             "INSERT INTO sample (idsample, idpatient, barcode_sample) VALUES (20, 1, 'S-20')");
    Load();
    // The temporary string lives until the end of this statement, so the pointer is valid only
    // during the call.
    ASSERT_EQ(Get<uint8_t(const char*)>("_setDBConnection")(db->ConnectionText().c_str()), 1);
    tl_protocol* p = Get<tl_protocol*()>("_createProtocol")();
    tl_SetText(&p->barcode_plate_bio, "RUN-1");
    ASSERT_EQ(Get<int32_t(tl_protocol*)>("_submitProtocol")(p), 1);
    ASSERT_GT(p->id, 0);
    // Both ways of reading must give the very object the client already holds, not a copy.
    EXPECT_EQ(Get<tl_protocol*(int32_t)>("_readDBProtocol")(p->id), p);
    EXPECT_EQ(Get<tl_protocol*(const char*)>("_getProtocolByBarCode")("RUN-1"), p);

    TList orders{};
    EXPECT_EQ(Get<int32_t(TList*)>("_getOrders")(&orders), 1);
    EXPECT_EQ(orders.Items[0], p);
    // Clears only the list. The protocol stays in the cache and p is used again right after.
    TList_Clear(&orders);
    EXPECT_STREQ(Get<const char*(tl_protocol*, const char*)>("_lockProtocol")(p, "dora"), "dora");
    EXPECT_STREQ(Get<const char*(tl_protocol*, const char*)>("_unlockProtocol")(p, "dora"), "");

    TList queue{};
    ASSERT_EQ(Get<uint8_t(TList*)>("_getSamplesQueue")(&queue), 1);
    ASSERT_EQ(queue.Count, 1);
    auto* sample = static_cast<tl_Sample*>(queue.Items[0]);
    sample->idprotocol = p->id;
    sample->apos = 1;
    EXPECT_EQ(Get<int32_t(tl_Sample*)>("_submitSample")(sample), 1);
    EXPECT_EQ(Get<int32_t(int32_t, const char*)>("_submitSampleXmlReport")(20, "<report/>"), 1);
    EXPECT_EQ(db->Query("SELECT CONCAT(idprotocol, xmlreport) FROM sample WHERE idsample=20"),
              std::to_string(p->id) + "<report/>");
    TList_Clear(&queue);

    // Saved before the deletion, after which p must not be read.
    const int32_t id = p->id;
    EXPECT_EQ(Get<int32_t(tl_protocol*)>("_deleteProtocol")(p), 1);
    EXPECT_EQ(db->Query("SELECT COUNT(*) FROM protocol WHERE idprotocol=" + std::to_string(id)), "0");
    // Deleting an id that is already gone still reports 1.
    EXPECT_EQ(Get<uint8_t(int32_t)>("_deleteProtocolById")(id), 1);
}

}  // namespace
}  // namespace lumora::test
