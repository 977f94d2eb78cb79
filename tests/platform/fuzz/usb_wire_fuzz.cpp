// libFuzzer target of what a virtual instrument sends over the socket of the USB backend: any
// bytes as the instrument's side of one connection, read frame by frame by the backend's device
// handle through the hello exchange and one transfer of every kind; and the same bytes read as
// a description file of the discovery folder. With LUMORA_FUZZ_SEED_DIR set, the target writes
// the replies of a sound instrument there (built by the protocol's own encoders) and ends.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/usb_discovery.h"
#include "platform/usb_socket.h"
#include "platform/usb_wire.h"
#include "support/fuzz_support.h"
#include "support/test_support.h"

namespace {

using namespace lumora::platform;
namespace w = usbwire;

// What a fuzz run needs to reach the pretended instrument: the folder the driver is given, the
// path of the description file it opens, and the listening socket behind it.
struct Endpoint {
    std::filesystem::path Folder;
    std::string Description;
    int ListenFd = -1;
};

// Built on the first call and kept for the life of the process, so all inputs share one listening
// socket and one description file. A failure to set it up aborts, since no input could be tested
// without it.
const Endpoint& Instrument() {
    static const Endpoint endpoint = [] {
        Endpoint e;
        e.Folder = lumora::fuzz::RootFile("usb");
        std::filesystem::create_directories(e.Folder);
        const std::string sock = (e.Folder / "fuzz.sock").string();
        e.ListenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // The path must leave room for its terminating NUL, so a length equal to the array is
        // refused as well. The copy below relies on this when it takes size plus one bytes.
        if (sock.size() >= sizeof addr.sun_path) {
            std::fprintf(stderr, "fuzz instrument socket: path too long for a socket: %s\n", sock.c_str());
            std::abort();
        }
        std::memcpy(addr.sun_path, sock.c_str(), sock.size() + 1);
        if (::bind(e.ListenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(e.ListenFd, 4) != 0) {
            std::perror("fuzz instrument socket");
            std::abort();
        }
        e.Description = (e.Folder / "fuzz.dev").string();
        // The description names the socket by its bare file name, although the bind above used the
        // full path; both lie in the same folder.
        lumora::test::WriteFileBytes(e.Description, FormatUsbDescription({std::string(kCyDevInterfaceClass), "fuzz.sock"}));
        return e;
    }();
    return endpoint;
}

// One transfer of every kind, in the order the seeds answer them.
void Transfers(UsbDevice& device) {
    const std::uint8_t out[4] = {'X', 'G', 'S', 0};
    device.ControlIn({kUsbVendorIn, 0x41, 0, 0x12, 64}, std::chrono::milliseconds(100));
    device.ControlOut({0x40, 0x40, 0, 0x12, 4}, out, std::chrono::milliseconds(100));
    device.BulkIn(kCyBulkInEndpoint, 512, std::chrono::milliseconds(100));
    device.BulkOut(kCyBulkOutEndpoint, out, std::chrono::milliseconds(100));
    UsbSpeed speed{};
    device.GetSpeed(speed);
    device.AbortPipe(kCyBulkInEndpoint);
    device.ResetPipe(kCyBulkInEndpoint);
    device.ResetDevice();
}

// Builds the byte stream that lets a whole session succeed: the hello reply, then one reply for
// each call in Transfers, in the same order. If a transfer is added or moved there, this list must
// change with it, or the seed stops matching from that point on.
std::vector<std::uint8_t> SoundReplies() {
    std::vector<std::uint8_t> bytes;
    std::uint32_t id = 0;
    const auto reply = [&](w::Op op, std::vector<std::uint8_t> payload) {
        // The id is raised before use, so the hello reply carries 1, the first control reply 2,
        // and so on up to 9 for the reset.
        const std::vector<std::uint8_t> frame = w::EncodeFrame({op, w::Status::Ok, ++id, std::move(payload)});
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    };
    reply(w::Op::Hello, w::EncodeHelloReply({}));
    reply(w::Op::Control, {'0', ' ', '0', ' ', '0', 0});
    reply(w::Op::Control, {});
    // The 512 bytes match the length Transfers asks for, and the 4 in the next reply matches the
    // size of the block it sends.
    reply(w::Op::BulkIn, std::vector<std::uint8_t>(512, 0x5A));
    reply(w::Op::BulkOut, w::EncodeU32(4));
    reply(w::Op::GetSpeed, w::EncodeU32(2));
    reply(w::Op::AbortPipe, {});
    reply(w::Op::ResetPipe, {});
    reply(w::Op::ResetDevice, {});
    return bytes;
}

void WriteSeeds(const char* folder) {
    const std::vector<std::uint8_t> replies = SoundReplies();
    lumora::test::WriteFileBytes(std::filesystem::path(folder) / "sound_session",
                                 std::string(replies.begin(), replies.end()));
    lumora::test::WriteFileBytes(std::filesystem::path(folder) / "description",
                                 FormatUsbDescription({std::string(kBulkDevInterfaceClass), "wren.sock"}));
}

// A send may take just part of the bytes, so the loop drops what went out and goes on. The device
// side may close early on bad input; MSG_NOSIGNAL turns that into an error return instead of a
// signal that would end the fuzzer.
void SendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* seeds = std::getenv("LUMORA_FUZZ_SEED_DIR")) {
        WriteSeeds(seeds);
        std::exit(0);
    }
    // The fresh root must come first, because Instrument places its socket and description under
    // it and keeps those paths from then on.
    lumora::fuzz::UseFreshRoot();
    Instrument();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = lumora::fuzz::InputText(data, size);
    // The result is not used; this step is here to run the parser over arbitrary text.
    ParseUsbDescription(std::string(bytes));

    const Endpoint& endpoint = Instrument();
    int instrumentFd = -1;
    // The instrument needs its own thread because Open waits for the hello reply while this side
    // has to accept and send. After the input, its sending side is shut down, so the reader meets
    // an end of stream instead of waiting for more bytes.
    std::thread instrument([&] {
        instrumentFd = ::accept4(endpoint.ListenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (instrumentFd < 0) return;
        SendAll(instrumentFd, bytes);
        ::shutdown(instrumentFd, SHUT_WR);
    });
    SocketUsbDriver driver(endpoint.Folder, std::chrono::milliseconds(2000));
    std::unique_ptr<UsbDevice> device = driver.Open(endpoint.Description);
    // After the join instrumentFd can be read without a race, and the input has been sent as far
    // as the connection took it.
    instrument.join();
    if (device) Transfers(*device);
    // The device goes before the instrument's descriptor is closed, so the requests sent by
    // Transfers still have an open peer.
    device.reset();
    if (instrumentFd >= 0) ::close(instrumentFd);
    return 0;
}
