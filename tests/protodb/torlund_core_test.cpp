// The library's parts that need no database: checksum, dates, connection texts, parameters,
// the log, and the manager's behaviour without an open connection.
#include <gtest/gtest.h>

#include <regex>

#include "protodb/connection_text.h"
#include "protodb/db_connector.h"
#include "protodb/db_manager.h"
#include "protodb/tl_objects.h"
#include "protodb/torlund_fixture.h"
#include "protodb/torlund_log.h"

namespace lumora::test {
namespace {

using namespace lumora::torlund;
using namespace lumora::torlund::dbConnector;

// The empty text has a checksum other than zero. The last text holds a byte above 0x7F, whose
// value depends on whether char is taken as signed or unsigned.
TEST(TorlundCrcTest, KnownValues)
{
    struct Case {
        std::string text;
        uint32_t expected;
    };
    const Case cases[] = {{"", 0x53F2F62Du}, {"abc", 0x6953736Bu}, {"a\xC0", 0x0BBCC63Au}};
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<uint32_t>(TorlundCrc(c.text)), c.expected) << "text '" << c.text << "'";
}

TEST(TorlundDateTest, FormatsAndReadsOleDates)
{
    const double march5 = OleDateFromParts(2013, 3, 5, 14, 7, 9, 0);
    // An OLE date counts days from 30 December 1899, with the time as a fraction: 14:07:09 is
    // 50829 seconds, and 50829 / 86400 = 0.588298611.
    EXPECT_NEAR(march5, 41338.58829861111, 1e-9);
    EXPECT_EQ(FormatOleDate(march5), "05 03 2013, 14:07:09");
    EXPECT_EQ(FormatOleDate(march5).size(), 20u);
    // Day 0 is 30 December 1899, so day 1 is the 31st.
    EXPECT_EQ(FormatOleDate(1.0), "31 12 1899, 00:00:00");
    // Just before midnight must not round into the next day's date with a time of 24:00.
    EXPECT_EQ(FormatOleDate(OleDateFromParts(2020, 2, 29, 23, 59, 59, 999)), "29 02 2020, 23:59:59");
    double read = 0;
    ASSERT_TRUE(OleDateFromText("2013-03-05 14:07:09", read));
    // A billionth of a day is under a tenth of a millisecond. The date without a time further down
    // is a whole number and is compared exactly.
    EXPECT_NEAR(read, march5, 1e-9);
    ASSERT_TRUE(OleDateFromText("2013-03-05", read));
    EXPECT_DOUBLE_EQ(read, 41338.0);
    // The server's zero date is refused and not turned into some day number.
    EXPECT_FALSE(OleDateFromText("0000-00-00 00:00:00", read));
    EXPECT_FALSE(OleDateFromText("not a date", read));
}

TEST(TorlundConnectionTextTest, ReadsKeysAndRefusesMalformedTexts)
{
    // One text tries several rules: blanks around keys and values are dropped, "Data Source",
    // "Initial Catalog", "UID" and "PWD" serve as names for host, database, user and password, and
    // quotes let the password hold ";" and "=". Keys the options have no field for, such as
    // Provider, do not make the text malformed.
    const auto options = ParseConnectionText(
        "Provider=MSDASQL.1; Data Source = db.lab ;Port=3307;Initial Catalog=lims;UID=anna;"
        "PWD=\"se;cr=et\";Persist Security Info=False");
    ASSERT_TRUE(options);
    EXPECT_EQ(options->host, "db.lab");
    EXPECT_EQ(options->port, 3307u);
    EXPECT_EQ(options->database, "lims");
    EXPECT_EQ(options->user, "anna");
    EXPECT_EQ(options->password, "se;cr=et");
    const auto socket = ParseConnectionText("server=localhost;socket=/run/db.sock;user id=x;password=");
    ASSERT_TRUE(socket);
    EXPECT_EQ(socket->socket, "/run/db.sock");
    EXPECT_EQ(socket->password, "");
    // In turn: a key without "=", a port above 65535, a port with a letter after its digits, and a
    // quote that is not closed.
    for (const char* bad : {"Server", "Server=a;Port=99999", "Port=12x", "Password='open"})
        EXPECT_FALSE(ParseConnectionText(bad)) << bad;
    // An empty text is well-formed; it is the manager that declines to open a connection with it.
    EXPECT_TRUE(ParseConnectionText(""));
}

TEST(TorlundVariantTest, Conversions)
{
    EXPECT_EQ(dbVariant().ToInt32(), 0);
    EXPECT_EQ(dbVariant().ToText(), "");
    EXPECT_FALSE(dbVariant().ToBool());
    EXPECT_EQ(dbVariant::Text("17").ToInt32(), 17);
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Cutting off would give 3 for
    // the second, and rounding halves up would give 3 for the first.
    EXPECT_EQ(dbVariant::Double(2.5).ToInt32(), 2);
    EXPECT_EQ(dbVariant::Double(3.5).ToInt32(), 4);
    EXPECT_EQ(dbVariant::Integer(-1).ToText(), "-1");
    EXPECT_TRUE(dbVariant::Integer(-1).ToBool());
    EXPECT_TRUE(dbVariant::Text("True").ToBool());
    EXPECT_FALSE(dbVariant::Text("0").ToBool());
    // A text that holds a date becomes its OLE day number.
    EXPECT_NEAR(dbVariant::Text("2013-03-05 14:07:09").ToDouble(), 41338.58829861111, 1e-9);
}

TEST(TorlundParameterTest, SizesNamesAndDates)
{
    // The connection has an empty text and is not opened; the parameter list is kept by the
    // procedure object alone.
    dbConnection connection("");
    dbStoredProcedure sp(&connection);
    sp.setProcedureName("sp_first");
    setTextParam(&sp, "_empty", "");
    // The "é" takes two bytes in UTF-8, so the five characters are declared with size 6.
    setTextParam(&sp, "_text", "abcdé");
    setIntParam(&sp, "_id", 5);
    ASSERT_EQ(sp.Parameters().size(), 3u);
    EXPECT_EQ(sp.Parameters()[0].size, 8);  // an empty text is declared with 8, not 0
    EXPECT_EQ(sp.Parameters()[1].size, 6);  // bytes, not characters
    EXPECT_EQ(sp.Parameters()[1].dataType, ftWideString);
    EXPECT_EQ(sp.Parameters()[2].size, 4);
    EXPECT_EQ(sp.Parameters()[2].dataType, ftInteger);

    // Setting a parameter again changes size and value, keeps the type and the order.
    sp.setParam("_id", ftWideString, dbVariant::Integer(9), 0, ParamDirection::Input);
    EXPECT_EQ(sp.Parameters()[2].dataType, ftInteger);
    // The call passed size 0 and 8 is stored, the same size that the empty text got.
    EXPECT_EQ(sp.Parameters()[2].size, 8);
    EXPECT_EQ(sp.Parameters()[2].value.ToInt32(), 9);

    // Another procedure name keeps what was set so far.
    sp.setProcedureName("sp_second");
    EXPECT_EQ(sp.getProcedureName(), "sp_second");
    EXPECT_EQ(sp.Parameters().size(), 3u);

    // The date 0.0 stands for no date and goes out as an empty text, not as 30 December 1899.
    setDateParam(&sp, "_zero", 0.0);
    // The server's format describes the same layout that FormatOleDate writes: day, month, year, a
    // comma and the time, where %i is the minute.
    EXPECT_EQ(dtFormat, "%e %m %Y, %H:%i:%s");
    setDateParam(&sp, "_day", OleDateFromParts(2013, 3, 5, 14, 7, 9, 0));
    EXPECT_EQ(sp.Parameters()[3].value.ToText(), "");
    EXPECT_EQ(sp.Parameters()[3].size, 8);
    EXPECT_EQ(sp.Parameters()[4].value.ToText(), "05 03 2013, 14:07:09");
    EXPECT_EQ(sp.Parameters()[4].size, 20);
}

using TorlundLogTest = TorlundTest;

TEST_F(TorlundLogTest, LineFormat)
{
    ResetLog();
    WriteLogLine("/some/folder/db_connector.cpp", 123, "pName.c_str() = sp_x");
    const std::string text = LogText();
    // The expression must match the entire log, so the log is reset first and holds exactly this
    // one line. The folder of the source path is dropped and only the file name stays.
    EXPECT_TRUE(std::regex_match(text, std::regex("\n[0-9]+\t\\|db_connector\\.cpp\\(123\\)\t\\|pName\\.c_str\\(\\) = sp_x\n")))
        << text;
    TL_LOG("cacheObjects->Count = ", 3);
    EXPECT_TRUE(LogHas("cacheObjects->Count = 3"));
}

using TorlundManagerTest = TorlundTest;

TEST_F(TorlundManagerTest, EmptyConnectionTextNeverOpens)
{
    dbManager manager;
    EXPECT_FALSE(manager.setConnection(""));
    // A refused text still leaves a connection object, so the operations below can report a bad
    // connection without meeting a null pointer.
    ASSERT_NE(manager.connection, nullptr);
    EXPECT_FALSE(manager.connection->isConnected());
    ClearLog();
    TList list{};
    EXPECT_EQ(manager.protocols->LoadProtocol(5), nullptr);
    EXPECT_EQ(manager.protocols->getOrders(&list), 0);
    EXPECT_FALSE(manager.samples->getSamplesQueue(&list));
    EXPECT_EQ(list.Count, 0);
    EXPECT_EQ(manager.protocols->setLockProtocol(true, manager.CreateProtocol(), "me"), "");
    const auto messages = LogMessages();
    // The four operations above, LoadProtocol, getOrders, getSamplesQueue and setLockProtocol,
    // account for one message each.
    EXPECT_EQ(std::count(messages.begin(), messages.end(), kBadConnection), 4);
    EXPECT_TRUE(LogHas(std::string(kBeginOfFunction) + "LoadProtocol"));
    // A failed operation leaves its opening line without a closing one; a load answered from the
    // cache writes both.
    EXPECT_FALSE(LogHas(std::string(kEndOfFunction) + "LoadProtocol"));
}

TEST_F(TorlundManagerTest, UnreachableServerFailsWithoutShowingThePassword)
{
    dbManager manager;
    // The text is well-formed but names a socket that does not exist, so the failure comes from
    // opening and not from parsing.
    const std::string text = "Server=localhost;Socket=/nonexistent/torlund.sock;User ID=u;Password=Top-Secret-42";
    EXPECT_FALSE(manager.setConnection(text));
    EXPECT_TRUE(LogHas("ERR, Can't open connection"));
    ClearLog();
    // Each operation tries to open the connection again.
    EXPECT_EQ(manager.protocols->LoadProtocolByBarcode("B1"), nullptr);
    EXPECT_TRUE(LogHas("ERR, Can't open connection"));
    EXPECT_TRUE(LogHas(kBadConnection));
    // Here the text itself is malformed, which is logged with a different message from a
    // connection that fails to open.
    EXPECT_FALSE(manager.setConnection("Server"));
    EXPECT_TRUE(LogHas("ERR, Can't create connection object"));
    EXPECT_EQ(LogText().find("Top-Secret-42"), std::string::npos);
}

TEST_F(TorlundManagerTest, CacheWorksWithoutConnection)
{
    dbManager manager;
    tl_protocol* created = manager.CreateProtocol();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->id, 0);
    EXPECT_STREQ(created->barcode_plate_bio, "");
    EXPECT_EQ(created->dtpcr, 0.0);
    // id 0 finds the first unsaved protocol in the cache, without the database.
    EXPECT_EQ(manager.protocols->LoadProtocol(0), created);
    EXPECT_TRUE(LogHas(std::string(kEndOfFunction) + "LoadProtocol"));
    EXPECT_EQ(manager.protocols->submitProtocol(nullptr), 0);
    EXPECT_EQ(manager.protocols->DeleteProtocol(static_cast<tl_protocol*>(nullptr)), 0);

    // This destroys the protocol, so `created` must not be used afterwards; the next line
    // therefore searches by id.
    EXPECT_TRUE(manager.UncacheProtocol(created));
    EXPECT_EQ(manager.protocols->findProtocol(0), nullptr);
    // A protocol that is not in the cache is destroyed all the same (the leak check sees it).
    EXPECT_TRUE(manager.UncacheProtocol(NewProtocol()));
    EXPECT_TRUE(manager.UncacheProtocol(nullptr));
}

TEST_F(TorlundManagerTest, CallbackSlots)
{
    dbManager manager;
    EXPECT_EQ(manager.DefineCallback(3, 77), 77);
    EXPECT_EQ(manager.callbacks[3], 77);
    // The positions 10 and -1 are outside the table: the value is handed back as usual but stored
    // nowhere, which the loop confirms by finding only slot 3 filled.
    EXPECT_EQ(manager.DefineCallback(10, 5), 5);
    EXPECT_EQ(manager.DefineCallback(-1, 6), 6);
    for (size_t i = 0; i < manager.callbacks.size(); ++i) EXPECT_EQ(manager.callbacks[i], i == 3 ? 77 : 0);
}

TEST_F(TorlundManagerTest, UnwritableLogStopsNothing)
{
    // A folder with the log's name makes opening the file fail even for root, whom file
    // permissions would not stop.
    std::filesystem::create_directory(dir_.Path() / "Torlund.log");
    dbManager manager;
    EXPECT_FALSE(manager.setConnection(""));
    tl_protocol* created = manager.CreateProtocol();
    EXPECT_EQ(manager.protocols->LoadProtocol(0), created);
    EXPECT_EQ(manager.protocols->LoadProtocol(3), nullptr);
    EXPECT_TRUE(std::filesystem::is_directory(dir_.Path() / "Torlund.log"));
}

TEST_F(TorlundManagerTest, DisconnectHandlerNeedsAConnection)
{
    dbManager manager;
    // defineDisconnect takes no manager and works on this global pointer. It is cleared at the end
    // because the manager is a local object and the pointer would outlive it.
    TheManager = &manager;
    // The plus sign turns the lambda into a plain function pointer, which can be stored and
    // compared below.
    auto handler = +[](void*, int32_t*) {};
    defineDisconnect(handler);  // no connection yet: nothing to keep it in
    manager.setConnection("Socket=/nonexistent/a.sock");
    defineDisconnect(handler);
    // The handler is kept although the connection could not be opened; an existing connection
    // object is enough.
    EXPECT_EQ(manager.connection->onDisconnect, handler);
    manager.setConnection("Socket=/nonexistent/b.sock");
    // The second setConnection leaves a connection without the handler, so a caller has to define
    // it again after changing the connection.
    EXPECT_EQ(manager.connection->onDisconnect, nullptr);
    TheManager = nullptr;
}

}  // namespace
}  // namespace lumora::test
