// The USB function of a virtual instrument: endpoint 0 requests, bulk endpoints, pipe
// resets and bus speed, as docs/usb-backend.md fixes them.
#include "instrument/virtual_instrument.h"

namespace lumora::instrument {

namespace {

constexpr std::uint16_t kVendorId = 0x04B4;
constexpr std::uint16_t kProductId = 0x1004;
// VendorIn wraps its handle counter after 0x7F, which leaves this value free to mean that a handle
// request was turned down.
constexpr std::uint8_t kRefused = 0x80;
// Upper limit for a channel's stored answer, prompt included. VendorOut cuts to it and VendorIn
// uses it to decide whether a closing zero is added.
constexpr std::size_t kAnswerSize = 64;

// The first byte is the descriptor's total length, the second its type, and each character follows
// as a two-byte unit with a zero high byte. Seven characters give 2 + 14 = 16 bytes. The text must
// be plain ASCII and at most 126 characters, or the length no longer fits its byte.
Bytes StringDescriptor(const std::string& text) {
    Bytes d{static_cast<std::uint8_t>(2 + 2 * text.size()), 3};
    for (const char c : text) {
        d.push_back(static_cast<std::uint8_t>(c));
        d.push_back(0);
    }
    return d;
}

TransferReply Stall() { return {TransferStatus::Stall, {}}; }

}  // namespace

// Builds the complete descriptor first and cuts it to the requested length at the end. Control
// calls this with mutex_ held. Type and index pairs not listed here are answered with a stall.
TransferReply VirtualInstrument::Descriptor(const platform::UsbSetup& setup) const {
    Bytes d;
    const unsigned type = setup.value >> 8, index = setup.value & 0xFF;
    if (type == 1 && index == 0) {
        // USB 2.0, vendor-specific class, 64-byte packets on endpoint 0. The four zeros at offsets
        // 8 to 11 are filled in below with the vendor and product ids. The trailing 1, 2, 3 are
        // the string indexes served further down, and the last 1 is the number of configurations.
        d = {18, 1, 0x00, 0x02, 0xFF, 0x00, 0x00, 64, 0, 0, 0, 0, 0x00, 0x01, 1, 2, 3, 1};
        PutU16(&d[8], kVendorId);
        PutU16(&d[10], IsPlateInstrument(config_.kind) ? kProductId : kProductId + 2);
    } else if (type == 3 && index == 0) {
        // String index 0 is the list of languages; the one entry is 0x0409, US English, low byte
        // first.
        d = {4, 3, 0x09, 0x04};
    } else if (type == 3 && index == 1) {
        d = StringDescriptor("Quorvex");
    } else if (type == 3 && index == 2) {
        d = StringDescriptor("Lumora PCR " + PlateKindName(config_.kind));
    } else if (type == 3 && index == 3) {
        d = StringDescriptor(config_.serial);
    } else {
        return Stall();
    }
    // A host may ask for the start alone to learn the size: 8 bytes of the device descriptor still
    // begin with the full length, 18.
    if (d.size() > setup.length) d.resize(setup.length);
    return {TransferStatus::Ok, std::move(d)};
}

// Runs under the mutex_ that Control holds. The meaning of setup.index depends on the request: a
// channel number for 0x42, a handle from an earlier 0x42 for 0x43, 0x44 and 0x41.
TransferReply VirtualInstrument::VendorIn(const platform::UsbSetup& setup) {
    const int index = setup.index;
    switch (setup.request) {
    case 0x42: {
        // Channels 2 to 5 can be opened, except 5 on the 48- and 192-well kinds.
        const bool exists = index >= 2 && index <= 5 &&
                            !(index == 5 && (config_.kind == PlateKind::Wells48 || config_.kind == PlateKind::Wells192));
        // The fault is asked for after the existence test, so a request for an absent channel does
        // not reach it.
        if (!exists || faults_.Take(FaultKind::RefuseChannel, index)) return {TransferStatus::Ok, {kRefused}};
        const int handle = nextHandle_;
        nextHandle_ = nextHandle_ >= 0x7F ? 0x10 : nextHandle_ + 1;
        // A new handle starts without an answer, so reading it before a command has been written
        // gives an empty reply.
        handles_[handle] = {index, std::nullopt};
        return {TransferStatus::Ok, {static_cast<std::uint8_t>(handle)}};
    }
    case 0x43:
        if (handles_.erase(index) == 0) return {TransferStatus::Ok, {kRefused}};
        return {TransferStatus::Ok, {0}};
    case 0x44: {
        const auto it = handles_.find(index);
        if (it == handles_.end()) return {TransferStatus::Ok, {kRefused}};
        // Discards the unread answer but leaves the handle open.
        it->second.answer.reset();
        return {TransferStatus::Ok, {0}};
    }
    case 0x41: {
        const auto it = handles_.find(index);
        // An unknown handle stalls, while an open handle with nothing to say succeeds with no
        // bytes; the host can tell the two apart.
        if (it == handles_.end()) return Stall();
        if (!it->second.answer) return {TransferStatus::Ok, {}};
        Bytes out(it->second.answer->begin(), it->second.answer->end());
        // A short answer gets a closing zero; one that fills all 64 bytes goes out without it.
        if (out.size() < kAnswerSize) out.push_back(0);
        if (out.size() > setup.length) out.resize(setup.length);
        // An answer is delivered once. Whatever the requested length cut off is dropped with it.
        it->second.answer.reset();
        return {TransferStatus::Ok, std::move(out)};
    }
    case 0x23:
        Sync();
        return {TransferStatus::Ok, {optics_->StatusBits(clock_->Now())}};
    default:
        return Stall();
    }
}

// Request 0x40 runs a command line on the handle's channel and parks the answer in the handle,
// where request 0x41 of VendorIn collects it. The write itself reports Ok whether or not the
// command produced an answer.
TransferReply VirtualInstrument::VendorOut(const platform::UsbSetup& setup, const Bytes& data) {
    if (setup.request == 0x21) {
        Sync();
        optics_->StartCapture(clock_->Now());
        return {TransferStatus::Ok, {}};
    }
    if (setup.request != 0x40) return Stall();
    const auto it = handles_.find(setup.index);
    if (it == handles_.end()) return Stall();
    std::string line;
    for (const std::uint8_t b : data) {
        if (b == 0) break;
        line.push_back(static_cast<char>(b));
    }
    const int channel = it->second.channel;
    const auto answer = Answer(channel, line);
    if (answer) {
        // Every answer carries the controller's three-character prompt.
        std::string text = {'#', static_cast<char>('0' + channel), '>'};
        text.append(*answer);
        // The prompt counts towards the 64 characters, which leaves 61 for the answer itself.
        if (text.size() > kAnswerSize) text.resize(kAnswerSize);
        it->second.answer = std::move(text);
    } else {
        // Without this, the next read would return the answer to an earlier command.
        it->second.answer.reset();
    }
    return {TransferStatus::Ok, {}};
}

// Bit 7 of the request type is the direction and bits 5 and 6 the kind: 0xC0 is a vendor read,
// 0x40 a vendor write. Descriptors are served for both instrument families, vendor requests for
// the plate instruments alone.
TransferReply VirtualInstrument::Control(const platform::UsbSetup& setup, const Bytes& outData) {
    std::lock_guard lock(mutex_);
    const bool in = (setup.requestType & 0x80) != 0;
    const unsigned kind = (setup.requestType >> 5) & 3;  // 0 standard, 2 vendor
    if (kind == 0 && in && setup.request == platform::kUsbGetDescriptor) return Descriptor(setup);
    if (kind != 2 || !IsPlateInstrument(config_.kind)) return Stall();
    return in ? VendorIn(setup) : VendorOut(setup, outData);
}

// Waits until the oldest message is due or the timeout passes, then hands over bytes from that one
// message. Two messages are not joined in a reply, even when length has room for both.
TransferReply VirtualInstrument::BulkIn(std::uint8_t endpoint, std::size_t length, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    if (endpoint != InEndpoint()) return Stall();
    Sync();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Tested on each wake and before the queue, so an interrupt ends the read even when data
        // is ready.
        if (interrupted_) return {TransferStatus::Timeout, {}};
        const auto now = std::chrono::steady_clock::now();
        if (!in_.empty() && in_.front().availableAt <= now) break;
        if (now >= deadline) return {TransferStatus::Timeout, {}};
        // Sleeps until the earlier of the deadline and the head's due time: with 100 ms left and a
        // message due in 30 ms, it wakes after 30. Early wakes just go round the loop again.
        auto until = deadline;
        if (!in_.empty() && in_.front().availableAt < until) until = in_.front().availableAt;
        cv_.wait_until(lock, until);
    }
    Message& head = in_.front();
    const std::size_t n = std::min(length, head.data.size());
    Bytes out(head.data.begin(), head.data.begin() + static_cast<std::ptrdiff_t>(n));
    // A message larger than the request stays at the front with its remainder: reading 64 of 512
    // bytes leaves 448 for the next call.
    head.data.erase(head.data.begin(), head.data.begin() + static_cast<std::ptrdiff_t>(n));
    if (head.data.empty()) in_.pop_front();
    return {TransferStatus::Ok, std::move(out)};
}

// On a plate instrument the bytes are block data, held in written_ in place of any earlier
// transfer. On the other kind they are a command line, run at once, with the text answer queued
// for BulkIn.
TransferReply VirtualInstrument::BulkOut(std::uint8_t endpoint, const Bytes& data) {
    std::lock_guard lock(mutex_);
    if (IsPlateInstrument(config_.kind)) {
        if (endpoint != platform::kCyBulkOutEndpoint) return Stall();
        written_ = data;
        return {TransferStatus::Ok, {}};
    }
    if (endpoint != platform::kWritePipeEndpoint) return Stall();
    std::string line;
    for (const std::uint8_t b : data) {
        if (b == 0) break;
        line.push_back(static_cast<char>(b));
    }
    const auto answer = Answer(-1, line);
    // An empty answer means the controller put a data block on the read pipe instead.
    if (answer && !answer->empty()) {
        const std::string text = *answer + "\n\r";
        Send(Bytes(text.begin(), text.end()));
    }
    return {TransferStatus::Ok, {}};
}

// Only the read pipe has a queue to drop; resetting another endpoint changes nothing, and written_
// stays.
void VirtualInstrument::ResetPipe(std::uint8_t endpoint) {
    std::lock_guard lock(mutex_);
    if (endpoint == InEndpoint()) in_.clear();
}

// Empties both bulk directions but leaves the channel handles and the interrupted state alone.
void VirtualInstrument::ResetDevice() {
    std::lock_guard lock(mutex_);
    in_.clear();
    written_.reset();
}

int VirtualInstrument::Speed() { return faults_.Has(FaultKind::FullSpeed) ? 1 : 2; }

// Setting the flag under the mutex means a BulkIn between its test and its wait cannot miss it.
// The flag stays set, so later reads also return Timeout until Resume clears it.
void VirtualInstrument::Interrupt() {
    {
        std::lock_guard lock(mutex_);
        interrupted_ = true;
    }
    cv_.notify_all();
}

// Queued messages and open handles go too, so the host has to open its channels again.
void VirtualInstrument::Resume() {
    std::lock_guard lock(mutex_);
    interrupted_ = false;
    in_.clear();
    handles_.clear();
}

}  // namespace lumora::instrument
