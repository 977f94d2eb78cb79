// Faults injected as asked: silent controllers, garbled and "*" answers, refused channels,
// short and late bulk transfers, full speed and a thermal fault.
#include <gtest/gtest.h>

#include <chrono>

#include "instrument_fixture.h"

namespace lumora::instrument::test {
namespace {

TEST(Faults, AnswersGoMissingOrWrongOnlyWhereAsked) {
    Bench b;
    b.device->InjectFault(ParseFault("no-answer:channel=3,word=XGS,count=2"));
    EXPECT_EQ(b.Raw(3, "XGS"), "");
    EXPECT_EQ(b.Raw(2, "FN"), "#2>0");  // other channels answer
    EXPECT_EQ(b.Raw(3, "RDEV"), "#3>5");  // other words answer
    EXPECT_EQ(b.Raw(3, "XGS"), "");
    EXPECT_EQ(b.Raw(3, "XGS"), "#3>0 0 0 0");  // used up
    b.device->InjectFault(ParseFault("star"));
    EXPECT_EQ(b.Ask(3, "XGS"), "*");
    EXPECT_EQ(b.Ask(3, "XGS"), "*");
    b.device->ClearFaults();
    b.device->InjectFault(ParseFault("garbled:word=FVER,count=1"));
    const std::string g = b.Ask(2, "FVER");
    EXPECT_NE(g, "OPTICS 3.12");
    EXPECT_EQ(g.find_first_of("0123456789"), std::string::npos);
    EXPECT_EQ(b.Ask(2, "FVER"), "OPTICS 3.12");
}

TEST(Faults, RefusedChannelSetsBitSeven) {
    Bench b;
    b.device->InjectFault(ParseFault("refuse-channel:channel=4,count=1"));
    EXPECT_EQ(b.Raw(4, "MBUSY"), "<refused>");
    EXPECT_EQ(b.Ask(4, "MBUSY"), "0");
    // The 48-well instrument has no display controller at all.
    Bench small(PlateKind::Wells48);
    EXPECT_EQ(small.Raw(5, "FVER"), "<refused>");
    EXPECT_EQ(small.Raw(6, "FVER"), "<refused>");
}

TEST(Faults, ShortAndLateBulkTransfers) {
    Bench b;
    b.device->InjectFault(ParseFault("short-bulk:bytes=100,count=1"));
    b.Ask(2, "FPGET");
    EXPECT_EQ(b.BulkRead(512).size(), 100u);
    b.Ask(2, "FPGET");
    EXPECT_EQ(b.BulkRead(512).size(), 512u);

    // The delay counts from the request; the clock starts before it, so a test thread that is
    // held up on a busy machine cannot make the delay look shorter than it was; the delay is long
    // enough that the early read still comes before it on a loaded machine.
    b.device->InjectFault(ParseFault("late-bulk:ms=1500,count=1"));
    const auto start = std::chrono::steady_clock::now();
    b.Ask(2, "FPGET");
    const auto early = b.device->BulkIn(0x86, 512, std::chrono::milliseconds(50));
    EXPECT_EQ(early.status, TransferStatus::Timeout);
    // The late block stays queued and comes to a read that waits long enough.
    const auto late = b.device->BulkIn(0x86, 512, std::chrono::milliseconds(10000));
    EXPECT_EQ(late.status, TransferStatus::Ok);
    EXPECT_EQ(late.data.size(), 512u);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    // The optics' recovery command drops what waits.
    b.Ask(2, "FPGET");
    b.Ask(2, "CEV 2");
    EXPECT_EQ(b.device->BulkIn(0x86, 512, std::chrono::milliseconds(0)).status, TransferStatus::Timeout);
}

TEST(Faults, FullSpeedAndThermalFault) {
    Bench b;
    EXPECT_EQ(b.device->Speed(), 2);
    b.device->InjectFault(ParseFault("full-speed"));
    EXPECT_EQ(b.device->Speed(), 1);
    ASSERT_TRUE(b.Upload(kExampleProgram));
    b.Ask(3, "RN");
    b.clock->Advance(100);
    EXPECT_EQ(b.Ask(3, "RSTS"), "0");
    b.device->InjectFault(ParseFault("run-fault:status=0x8000,code=0x2010"));
    EXPECT_EQ(b.Ask(3, "XGS"), "0 0 0 0");
    EXPECT_EQ(b.Ask(3, "RSTS"), "8000");
    EXPECT_EQ(b.Ask(3, "RFLT"), "2010");
    EXPECT_EQ(b.Ask(3, "RN"), "0");  // a new start clears the fault
    EXPECT_EQ(b.Ask(3, "RSTS"), "0");
}

TEST(Faults, SpecificationsAreChecked) {
    const FaultRule r = ParseFault("no-answer:channel=3,word=XGS,count=2");
    EXPECT_EQ(r.kind, FaultKind::NoAnswer);
    EXPECT_EQ(r.channel, 3);
    EXPECT_EQ(r.word, "XGS");
    EXPECT_EQ(r.count, 2);
    for (const char* bad : {"sparks", "no-answer:count=0", "short-bulk:bytes=x", "late-bulk:ms", "garbled:colour=red"}) {
        EXPECT_THROW(ParseFault(bad), std::invalid_argument) << bad;
    }
}

}  // namespace
}  // namespace lumora::instrument::test
