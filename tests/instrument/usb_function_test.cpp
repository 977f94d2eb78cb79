// The instrument as the host's driver sees it: descriptors, controller channels with their
// prompt, the status byte, the bulk endpoints and their queues.
#include <gtest/gtest.h>

#include "instrument_fixture.h"

namespace lumora::instrument::test {
namespace {

using platform::UsbSetup;

TEST(UsbFunction, DescriptorsCarryIdsAndTheSerial) {
    Bench b(PlateKind::Wells192);
    // In the setup packet 0x80 asks the device for data, 6 is the standard descriptor request, and
    // the high byte of 0x0100 picks the device descriptor, which is 18 bytes long. Its byte 16
    // holds the index of the serial's string, so the index is read and not assumed.
    const auto device = b.device->Control(UsbSetup{0x80, 6, 0x0100, 0, 18}, {});
    ASSERT_EQ(device.status, TransferStatus::Ok);
    ASSERT_EQ(device.data.size(), 18u);
    EXPECT_EQ(device.data[1], 1);
    const int serialIndex = device.data[16];
    const auto serial = b.device->Control(UsbSetup{0x80, 6, static_cast<std::uint16_t>(0x0300 + serialIndex), 0, 255}, {});
    ASSERT_EQ(serial.status, TransferStatus::Ok);
    std::string text;
    // A string descriptor starts with its length and type, then carries UTF-16 with the low byte
    // first. Taking each low byte from offset 2 is enough for an ASCII serial.
    for (std::size_t i = 2; i + 1 < serial.data.size(); i += 2) text.push_back(static_cast<char>(serial.data[i]));
    EXPECT_EQ(text, "L8000001");
    EXPECT_EQ(serial.data[0], serial.data.size());
    // The host asks for 18 bytes and so gets the first 8 characters.
    EXPECT_EQ(b.device->Control(UsbSetup{0x80, 6, static_cast<std::uint16_t>(0x0300 + serialIndex), 0, 18}, {}).data.size(), 18u);
    // String index 0 returns the language list: length 4, type 3, then 0x0409 (US English), low
    // byte first.
    EXPECT_EQ(b.device->Control(UsbSetup{0x80, 6, 0x0300, 0, 255}, {}).data, (Bytes{4, 3, 0x09, 0x04}));
    EXPECT_EQ(b.device->Control(UsbSetup{0xC0, 0x99, 0, 0, 1}, {}).status, TransferStatus::Stall);
    EXPECT_EQ(b.device->Speed(), 2);
}

TEST(UsbFunction, ChannelsAnswerWithThePromptAndOnlyOnce) {
    Bench b;
    const auto open = b.device->Control(UsbSetup{0xC0, 0x42, 0, 3, 1}, {});
    ASSERT_EQ(open.data.size(), 1u);
    // The single byte returned is the channel's handle, used as the index of the later requests.
    // Bit 7 marks a refusal, as the 0x80 answers below show, so it must be clear here.
    const std::uint16_t h = open.data[0];
    EXPECT_EQ(h & 0x80, 0);
    // No command yet: nothing to read.
    EXPECT_TRUE(b.device->Control(UsbSetup{0xC0, 0x41, 0, h, 64}, {}).data.empty());
    const Bytes line{'F', 'V', 'E', 'R', 0};
    // The length 5 counts the four letters and the terminating zero; the answer ends with a zero
    // as well.
    EXPECT_EQ(b.device->Control(UsbSetup{0x40, 0x40, 0, h, 5}, line).status, TransferStatus::Ok);
    const auto answer = b.device->Control(UsbSetup{0xC0, 0x41, 0, h, 64}, {});
    EXPECT_EQ(std::string(answer.data.begin(), answer.data.end()), std::string("#3>THERMO 6.12") + '\0');
    EXPECT_TRUE(b.device->Control(UsbSetup{0xC0, 0x41, 0, h, 64}, {}).data.empty());
    EXPECT_EQ(b.device->Control(UsbSetup{0xC0, 0x43, 0, h, 1}, {}).data, Bytes{0});
    // A closed handle refuses a second close.
    EXPECT_EQ(b.device->Control(UsbSetup{0xC0, 0x43, 0, h, 1}, {}).data, Bytes{0x80});
    EXPECT_EQ(b.device->Control(UsbSetup{0xC0, 0x42, 0, 9, 1}, {}).data, Bytes{0x80});
    // A long answer is cut to the 64 bytes of the host's buffer.
    ASSERT_TRUE(b.Upload(std::string("XPRG 0 25 0\nXLEV 6000 10 0 0 0 0\nXCYC 1\nXSAV ") + std::string(80, 'N') + "\n"));
    // The 80-character name alone exceeds 64 bytes, so the cut happens whatever the prompt adds.
    EXPECT_EQ(b.Raw(3, "XGN").size(), 64u);
}

TEST(UsbFunction, BulkQueueKeepsTheRestOfALongMessage) {
    Bench b;
    b.Ask(2, "FPGET");
    b.Ask(2, "FPGET");
    // Each FPGET queues one 512-byte block. Reading 500 leaves 12, and the next read returns just
    // those 12 although it asks for 512: a read does not join two messages.
    EXPECT_EQ(b.BulkRead(500).size(), 500u);
    EXPECT_EQ(b.BulkRead(512).size(), 12u);  // the rest of the first block
    EXPECT_EQ(b.BulkRead(512).size(), 512u);
    // With a wait of zero an empty queue reports Timeout at once, which proves that both blocks
    // are used up.
    EXPECT_EQ(b.device->BulkIn(0x86, 512, std::chrono::milliseconds(0)).status, TransferStatus::Timeout);
    b.Ask(2, "FPGET");
    // Resetting the pipe drops the block just queued, so the next read finds nothing.
    b.device->ResetPipe(0x86);
    EXPECT_EQ(b.device->BulkIn(0x86, 512, std::chrono::milliseconds(0)).status, TransferStatus::Timeout);
    // Stall tells an endpoint that is not served from one that is merely empty.
    EXPECT_EQ(b.device->BulkIn(0x81, 512, std::chrono::milliseconds(0)).status, TransferStatus::Stall);
}

TEST(UsbFunction, DriveAndLidTakeTheirTime) {
    Bench b;
    EXPECT_EQ(b.Ask(4, "MPLC"), "2");  // closed and pressed
    b.Ask(4, "HOPEN");
    // HSTS reads 1 while the drive moves. The bench clock moves only when advanced, so the state
    // stays put between these questions.
    EXPECT_EQ(b.Ask(4, "HSTS"), "1");
    EXPECT_EQ(b.Ask(4, "MPLC"), "0");
    b.Ask(3, "XPRG 0 25 0");
    ASSERT_TRUE(b.Upload("XPRG 0 25 0\nXLEV 6000 10 0 0 0 0\nXCYC 1\nXSAV T\n"));
    // The program is complete here, so the refusal comes from the moving drive alone; code 2
    // differs from the 1 for no program and the 3 for a run under way.
    EXPECT_EQ(b.Ask(3, "RN"), "2");  // the drive is moving: start later
    b.clock->Advance(6);
    EXPECT_EQ(b.Ask(4, "HSTS"), "0");
    b.Ask(4, "HCLOSE");
    b.clock->Advance(6);
    EXPECT_EQ(b.Ask(4, "MPLC"), "1");  // closed, not pressed
    // HPRESS is accepted at once, but MPLC stays 1 until the clock has moved on.
    EXPECT_EQ(b.Ask(4, "HPRESS"), "0");
    EXPECT_EQ(b.Ask(4, "MPLC"), "1");
    b.clock->Advance(3);
    EXPECT_EQ(b.Ask(4, "MPLC"), "2");
    b.Ask(4, "MP 3");
    EXPECT_EQ(b.Ask(4, "MBUSY"), "1");
    b.clock->Advance(0.5);
    EXPECT_EQ(b.Ask(4, "MBUSY"), "0");
    // Tube height: measuring position, measurement, result, store.
    b.Ask(4, "HOPEN");
    b.clock->Advance(6);
    EXPECT_EQ(b.Ask(4, "HPOS"), "3");
    b.Ask(4, "HMEAS");
    EXPECT_EQ(b.Ask(4, "HSTS"), "1");
    b.clock->Advance(20);
    EXPECT_EQ(b.Ask(4, "HSTS"), "0");
    EXPECT_EQ(b.Ask(4, "HTUBE"), "212");
    b.Ask(4, "HTSET");
    b.Ask(4, "WRT");
    b.Restart();
    EXPECT_EQ(b.device->Config().serial, "L5000001");
}

TEST(UsbFunction, DisplayKeepsTheScreenAndReportsBarcodeAndStart) {
    auto plate = std::make_shared<PlateScenario>(PlateScenario::Parse(PlateKind::Wells96, "barcode PL-0042\n", "p"));
    Bench b(PlateKind::Wells96, plate);
    EXPECT_EQ(b.Ask(5, "DBGR 65535 0"), "Ok");
    b.Ask(5, "DTXT 100 30 9 0 0 Lumora");
    // Drawing commands are collected first; the screen changes only when DREF shows them, in the
    // order sent.
    EXPECT_TRUE(b.device->DisplayScreen().empty());
    b.Ask(5, "DREF");
    EXPECT_EQ(b.device->DisplayScreen(), (std::vector<std::string>{"DBGR 65535 0", "DTXT 100 30 9 0 0 Lumora"}));
    EXPECT_EQ(b.Ask(5, "DSAV 1"), "Ok");
    EXPECT_EQ(b.Ask(5, "DRBC"), "PL-0042");
    EXPECT_EQ(b.Ask(5, "DRAV"), "0");
    b.device->PressStart();
    // Reading DRAV clears the key press, so one press is reported exactly once.
    EXPECT_EQ(b.Ask(5, "DRAV"), "1");
    EXPECT_EQ(b.Ask(5, "DRAV"), "0");
    // Without a barcode in the plate scenario the reader answers "?".
    Bench none;
    EXPECT_EQ(none.Ask(5, "DRBC"), "?");
}

}  // namespace
}  // namespace lumora::instrument::test
