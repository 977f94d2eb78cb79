// A real lumora-instrument process reached through the platform USB backend, the way the
// instrument link and the device server reach it.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "device/block_transfer.h"
#include "device/instrument_link.h"
#include "instrument/byte_block.h"
#include "instrument/transport/control_socket.h"
#include "platform/usb.h"
#include "platform/usb_discovery.h"
#include "support/test_support.h"

// POSIX leaves it to the program to declare this. It is passed to posix_spawn so that the child
// gets the test's whole environment, LUMORA_ROOT included.
extern char** environ;

namespace lumora::instrument {
namespace {

using namespace std::chrono_literals;
using platform::UsbSetup;

// Owns one child process. A positive pid_ means a child that was started and not yet collected by
// Wait. The destructor stops it, so a test that leaves early at a failed ASSERT leaves no
// instrument running.
class InstrumentProcess {
public:
    explicit InstrumentProcess(std::vector<std::string> args) {
        // The build's program folder when the environment does not name one.
        const std::filesystem::path bin = test::BinDir().empty() ? std::filesystem::path(LUMORA_BIN_DIR) : test::BinDir();
        const std::string exe = (bin / "lumora-instrument").string();
        // The program's own path goes first because argv[0] is by convention the program name; the
        // caller passes the options alone.
        args.insert(args.begin(), exe);
        std::vector<char*> argv;
        // The pointers lead into the strings of args, so args must not change from here until
        // posix_spawn returns. The null pointer after them marks the end of the list.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // posix_spawn returns the error number instead of setting errno, which is why it is kept
        // for Error().
        error_ = posix_spawn(&pid_, exe.c_str(), nullptr, nullptr, argv.data(), environ);
        // After a failed spawn the content of pid_ is unspecified. With -1, Running() is false and
        // Stop() sends no signal to an unrelated process.
        if (error_ != 0) pid_ = -1;
        exe_ = exe;
    }
    // Why the process did not start.
    std::string Error() const { return exe_ + ": " + std::strerror(error_); }
    ~InstrumentProcess() { Stop(); }
    // Tells that a child was started and not yet waited for. It stays true for a child that has
    // already ended by itself, which the refusal tests count on: they check Running() first and
    // then take the exit code from Wait().
    bool Running() const { return pid_ > 0; }
    // SIGTERM and the exit code.
    int Stop() {
        // The signal only asks; Wait then blocks until the process is gone.
        if (pid_ > 0) ::kill(pid_, SIGTERM);
        return Wait();
    }
    // The exit code of a process that ends by itself.
    int Wait() {
        // A second call returns the code kept from the first, so the destructor may follow an
        // explicit Stop(). For a process that never started the code is -1.
        if (pid_ <= 0) return exitCode_;
        int status = 0;
        ::waitpid(pid_, &status, 0);
        // Once collected, the system may give the number to another process, so it must not be
        // signalled again.
        pid_ = -1;
        // Death by a signal gives -1. A test that expects 0 from Stop() therefore needs the
        // instrument to catch SIGTERM and exit in order.
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return exitCode_;
    }

private:
    pid_t pid_ = -1;
    int exitCode_ = -1;
    int error_ = 0;
    std::string exe_;
};

// Polls the condition every 10 ms on the caller's thread. The limit is looked at only between
// calls, so a slow condition can overrun it.
template <typename F>
bool WaitFor(F done, std::chrono::milliseconds limit = 20s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(10ms);
    }
    // One last look, for a condition that came true during the final sleep.
    return done();
}

// One controller exchange as the instrument link makes it: open, command, poll, close.
std::string Command(platform::UsbDevice& d, int channel, const std::string& text) {
    // 0xC0 is a vendor request that reads from the device, 0x40 below one that writes to it. The
    // one byte that comes back is the handle for the later requests; a set high bit counts as a
    // refusal.
    const auto open = d.ControlIn(UsbSetup{0xC0, 0x42, 0, static_cast<std::uint16_t>(channel), 1}, 5000ms);
    if (!open.Ok() || open.data.size() != 1 || (open.data[0] & 0x80)) return "-1";
    const std::uint16_t h = open.data[0];
    std::vector<std::uint8_t> line(text.begin(), text.end());
    // The ending zero is sent with the text and counted in the request's length.
    line.push_back(0);
    d.ControlOut(UsbSetup{0x40, 0x40, 0, h, static_cast<std::uint16_t>(line.size())}, line, 5000ms);
    std::string answer = "-1";
    // An empty reply means no answer yet, so it is asked again after 1 ms, about a second in all
    // plus the time of the transfers. A failed transfer ends the loop with the answer still "-1".
    for (int poll = 0; poll < 1001; ++poll) {
        const auto r = d.ControlIn(UsbSetup{0xC0, 0x41, 0, h, 64}, 5000ms);
        if (!r.Ok()) break;
        if (!r.data.empty()) {
            answer.clear();
            for (const auto b : r.data) {
                if (b == 0) break;
                answer.push_back(static_cast<char>(b));
            }
            break;
        }
        std::this_thread::sleep_for(1ms);
    }
    // Reached from every way out of the loop, so a handle that was opened is also closed after a
    // failure or a timeout.
    d.ControlIn(UsbSetup{0xC0, 0x43, 0, h, 1}, 5000ms);
    // Strips a three-character prompt, known by '>' in third place: "ab>0" becomes "0".
    if (answer.size() >= 3 && answer[2] == '>') answer.erase(0, 3);
    return answer;
}

// Reads the serial number by two standard descriptor requests: byte 16 of the 18-byte device
// descriptor is the index of the serial string, and 0x0300 plus that index asks for the string. 18
// bytes hold a two-byte header and eight UTF-16 characters, just enough for "L5000009".
std::string Serial(platform::UsbDevice& d) {
    const auto device = d.ControlIn(UsbSetup{0x80, 6, 0x0100, 0, 18}, 5000ms);
    if (device.data.size() != 18) return {};
    const auto s = d.ControlIn(UsbSetup{0x80, 6, static_cast<std::uint16_t>(0x0300 + device.data[16]), 0, 18}, 5000ms);
    std::string out;
    // Starts behind the length and type bytes and takes the low byte of each character, which is
    // enough for ASCII. The size is tested first, so an empty reply is not indexed.
    for (std::size_t i = 2; i + 1 < s.data.size() && i < s.data[0]; i += 2) out.push_back(static_cast<char>(s.data[i]));
    return out;
}

// Collects notices under the mutex. Because the wait searches the whole list, a notice that came
// before the wait began is found too.
struct Notices {
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<platform::UsbNotice> seen;
    bool WaitFor(platform::UsbNoticeKind kind) {
        std::unique_lock lock(mutex);
        return cv.wait_for(lock, 20s, [&] {
            for (const auto& n : seen) {
                if (n.kind == kind) return true;
            }
            return false;
        });
    }
};

TEST(InstrumentProcess, RunsAProgramAndGoesAwayAndComesBackThroughTheUsbBackend) {
    const auto control = std::filesystem::path(std::getenv("LUMORA_ROOT")) / "control.sock";
    InstrumentProcess process({"--clock", "2000", "--instrument", "96:L5000009", "--instrument", "32:W2000009",
                               "--control", control.string()});
    ASSERT_TRUE(process.Running()) << process.Error();
    platform::UsbDriver& driver = platform::DefaultUsbDriver();
    // The spawn returns before the instrument can be seen on the bus, so its interface is awaited
    // before it is opened.
    ASSERT_TRUE(WaitFor([&] { return driver.EnumerateInterfaces(platform::kCyDevInterfaceClass).size() == 1; }));
    auto device = driver.OpenInterface(platform::kCyDevInterfaceClass, 0);
    ASSERT_TRUE(device);
    platform::UsbSpeed speed{};
    ASSERT_TRUE(device->GetSpeed(speed));
    EXPECT_EQ(speed, platform::UsbSpeed::High);
    EXPECT_EQ(Serial(*device), "L5000009");
    EXPECT_EQ(Command(*device, 2, "FVER"), "OPTICS 3.12");

    for (const char* line : {"XPRG 0 25 0", "XLEV 9500 5 0 0 0 0", "XLEV 6000 10 0 0 0 1", "XCYC 3", "XSAV PROC"}) {
        ASSERT_EQ(Command(*device, 3, line), "0") << line;
    }
    ASSERT_EQ(Command(*device, 3, "RN"), "0");
    EXPECT_TRUE(WaitFor([&] { return Command(*device, 3, "XGS") == "0 0 0 0"; }));
    EXPECT_EQ(Command(*device, 2, "FN"), "3");
    ASSERT_EQ(Command(*device, 2, "FDB 2 0 0"), "Ok");
    const auto block = device->BulkIn(platform::kCyBulkInEndpoint, 512, 5000ms);
    ASSERT_TRUE(block.Ok());
    ASSERT_EQ(block.data.size(), 512u);
    EXPECT_EQ(GetU32(block.data.data()), 0x56780000u);

    // The 32-position instrument speaks in 64-byte packets.
    auto bulk = driver.OpenInterface(platform::kBulkDevInterfaceClass, 0);
    ASSERT_TRUE(bulk);
    // The command ends with a carriage return and the rest of the 64 bytes stays zero.
    std::vector<std::uint8_t> packet(64, 0);
    const std::string fsn = "FSN\r";
    std::copy(fsn.begin(), fsn.end(), packet.begin());
    ASSERT_TRUE(bulk->BulkOut(platform::kWritePipeEndpoint, packet, 5000ms).Ok());
    const auto answer = bulk->BulkIn(platform::kReadPipeEndpoint, 64, 5000ms);
    ASSERT_TRUE(answer.Ok());
    EXPECT_EQ(std::string(answer.data.begin(), answer.data.end()), "W2000009\n\r");

    // Unplugged and plugged in again through the control socket.
    Notices notices;
    // Registered before the removal is asked for, so that its notice cannot be missed. The
    // callback uses notices by reference, so the registration must end before that object does.
    auto registration = driver.RegisterNotices(platform::kCyDevInterfaceClass, [&](const platform::UsbNotice& n) {
        std::lock_guard lock(notices.mutex);
        notices.seen.push_back(n);
        notices.cv.notify_all();
    });
    ASSERT_TRUE(registration);
    EXPECT_EQ(SendControlCommand(control, "remove L5000009"), "ok\n");
    EXPECT_TRUE(notices.WaitFor(platform::UsbNoticeKind::Removal));
    EXPECT_NE(Command(*device, 2, "FVER"), "OPTICS 3.12");
    EXPECT_TRUE(driver.EnumerateInterfaces(platform::kCyDevInterfaceClass).empty());
    EXPECT_EQ(SendControlCommand(control, "arrive L5000009"), "ok\n");
    EXPECT_TRUE(notices.WaitFor(platform::UsbNoticeKind::Arrival));
    // The instrument is opened afresh after its return; the first handle belongs to the connection
    // that was removed.
    auto again = driver.OpenInterface(platform::kCyDevInterfaceClass, 0);
    ASSERT_TRUE(again);
    EXPECT_EQ(Serial(*again), "L5000009");
    EXPECT_EQ(Command(*again, 2, "FN"), "3");  // the measurements are still on the card
    registration.reset();
    device.reset();
    again.reset();
    bulk.reset();

    EXPECT_EQ(process.Stop(), 0);
    EXPECT_TRUE(driver.EnumerateInterfaces(platform::kCyDevInterfaceClass).empty());
    EXPECT_TRUE(driver.EnumerateInterfaces(platform::kBulkDevInterfaceClass).empty());
}

TEST(InstrumentProcess, RefusesASerialThatNamesAnotherPlateKind) {
    InstrumentProcess process({"--instrument", "384:SN00002", "--control", "none"});
    ASSERT_TRUE(process.Running()) << process.Error();
    // No signal is sent here: the process has to end by itself with code 2, and the wait has no
    // time limit.
    EXPECT_EQ(process.Wait(), 2);
}

// Only the plate instruments have the 640 x 480 optics.
TEST(InstrumentProcess, RefusesOpticsTheKindDoesNotHave) {
    InstrumentProcess process({"--instrument", "32v4:W2000002", "--control", "none"});
    ASSERT_TRUE(process.Running()) << process.Error();
    EXPECT_EQ(process.Wait(), 2);
}

// The instrument link's own objects agree with the instrument on prompts, packets and blocks.
TEST(InstrumentProcess, TheInstrumentLinkDrivesIt) {
    InstrumentProcess process({"--clock", "50", "--instrument", "96:L5000010", "--instrument", "32:W2000010",
                               "--control", "none"});
    ASSERT_TRUE(process.Running()) << process.Error();
    platform::UsbDriver& driver = platform::DefaultUsbDriver();
    // Both instruments are opened by index 0 of their own interface class, so both must be present
    // first.
    ASSERT_TRUE(WaitFor([&] {
        return driver.EnumerateInterfaces(platform::kCyDevInterfaceClass).size() == 1 &&
               driver.EnumerateInterfaces(platform::kBulkDevInterfaceClass).size() == 1;
    }));
    TMainFormState mainForm;
    InstrumentState state;
    InstrumentLink link({}, driver, RealPause(), mainForm, state);
    ASSERT_TRUE(link.Device.Open(0));
    std::string answer;
    ASSERT_TRUE(link.SendDeviceCommand("FVER", answer, 2));
    EXPECT_EQ(answer, "OPTICS 3.12");
    ASSERT_TRUE(link.SendDeviceCommand("XGS", answer, 3));
    EXPECT_EQ(answer, "0 0 0 0");
    // A word the channel does not know is still a completed exchange: the send succeeds and the
    // answer is "?".
    ASSERT_TRUE(link.SendDeviceCommand("DRBC", answer, 6));
    EXPECT_EQ(answer, "?");
    BlockTransfers blocks(link);
    std::array<std::uint8_t, 512> written{};
    // The conversion keeps the low eight bits, so byte 100 is 300 - 256 = 44. Neighbouring bytes
    // differ, which makes a shifted or blank block show up.
    for (std::size_t i = 0; i < written.size(); ++i) written[i] = static_cast<std::uint8_t>(i * 3);
    ASSERT_TRUE(blocks.WriteDeviceBlock(written, "PWRS 9"));
    std::array<std::uint8_t, 512> read{};
    ASSERT_TRUE(blocks.ReadBlock("PRDS 9", read));
    EXPECT_EQ(read, written);
    ASSERT_TRUE(link.BulkDevice.Open(0));
    ASSERT_TRUE(link.SendBulkCommand("FSN", answer));
    EXPECT_EQ(answer, "W2000010");
    ASSERT_TRUE(link.SendBulkCommand("+XGS", answer));
    EXPECT_EQ(answer, "0 0 0 0");
    std::vector<std::uint8_t> params(272);
    ASSERT_TRUE(link.BulkDevice.CommandRead("FPAR\r", params, 5000ms));
    EXPECT_GE(params[2], 2);
    link.Device.Close();
    link.BulkDevice.Close();
    EXPECT_EQ(process.Stop(), 0);
}

}  // namespace
}  // namespace lumora::instrument
