/*
 * Checks which command text is built for a given optics version or table number, and how answer
 * text is read back. Failed numeric reads must leave the caller's variable as it was.
 */
#include "device/command_set.h"

#include <gtest/gtest.h>

namespace lumora {
namespace {

TEST(CommandSet, CardCommandsFollowTheOpticsVersion) {
    EXPECT_EQ(CardReadCommand(1.18, 12), "FSDR 12");
    // The wording changes between 1.18 and 1.19: FSDR and FSDW before, PRDS and PWRS from there
    // on.
    EXPECT_EQ(CardReadCommand(1.19, 12), "PRDS 12");
    EXPECT_EQ(CardReadCommand(2.06, 0), "PRDS 0");
    EXPECT_EQ(CardStoreCommand(1.1, 3), "FSDW 3");
    EXPECT_EQ(CardStoreCommand(1.19, 3), "PWRS 3");
    EXPECT_EQ(TableReadCommand(60), "CRDS 60");
    EXPECT_EQ(TableStoreCommand(21), "CWRS 21");
}

TEST(CommandSet, AnswerReaders) {
    struct Case {
        const char* answer;
        bool accepted;
    };
    const Case blocks[] = {{"0", true}, {"17 Ok", true}, {"-1", false}, {"-3", false}, {"", false}, {"?", false}};
    for (const Case& c : blocks) EXPECT_EQ(BlockCommandAccepted(c.answer), c.accepted) << c.answer;
    unsigned status = 7;
    EXPECT_TRUE(ReadAnswerHex("C001", status));
    EXPECT_EQ(status, 0xC001u);
    EXPECT_TRUE(ReadAnswerHex(" 0x1f rest", status));
    EXPECT_EQ(status, 0x1Fu);
    // The variable still holds 0x1F from the read before, which shows the failed read wrote
    // nothing.
    EXPECT_FALSE(ReadAnswerHex("zz", status));
    EXPECT_EQ(status, 0x1Fu);
    int value = 5;
    EXPECT_FALSE(ReadAnswerInt("x1", value));
    EXPECT_EQ(value, 5);
    EXPECT_TRUE(AnswerHasOk("FPGET Ok"));
    // The match is case-sensitive.
    EXPECT_FALSE(AnswerHasOk("OK"));
    EXPECT_TRUE(AnswerNotReady("*0 0 0 0"));
    // The star counts only at the start.
    EXPECT_FALSE(AnswerNotReady("0 *"));
}

}  // namespace
}  // namespace lumora
