/*
 * Converts requests and replies between structs and fixed byte arrays, and judges what arrives. A
 * header leaves through EncodeRequestHeader and is checked by DecodeRequestHeader; the answer
 * comes back through EncodeReply, DecodeReply and StatusOfReply. Offsets are literals on both
 * sides, so an encoder and its decoder must change together. Nothing here keeps state, and
 * ReadPeerCredentials alone touches the socket.
 */
#include "platform/winmsg_wire.h"

#include <sys/socket.h>

namespace lumora::platform::wire {
namespace {

// Shifts the unsigned form, so a negative value needs no special case and the host's byte order
// plays no part: an int32 of -2 becomes FE FF FF FF.
template <typename T>
void Put(unsigned char* at, T value) {
    auto u = static_cast<std::make_unsigned_t<T>>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        at[i] = static_cast<unsigned char>(u & 0xFF);
        u = static_cast<decltype(u)>(u >> 8);
    }
}

template <typename T>
T Get(const unsigned char* at) {
    std::make_unsigned_t<T> u = 0;
    // Testing i before the decrement ends the loop at zero, as size_t cannot go negative.
    for (std::size_t i = sizeof(T); i-- > 0;) u = static_cast<decltype(u)>((u << 8) | at[i]);
    return static_cast<T>(u);
}

}  // namespace

RequestHeaderBytes EncodeRequestHeader(const RequestHeader& h) {
    RequestHeaderBytes b{};
    Put<std::uint32_t>(&b[0], kRequestMagic);
    Put<std::uint16_t>(&b[4], kVersion);
    Put<std::uint16_t>(&b[6], static_cast<std::uint16_t>(h.kind));
    Put<std::int32_t>(&b[8], h.target);
    Put<std::uint32_t>(&b[12], h.message);
    Put<std::int64_t>(&b[16], h.wParam);
    Put<std::int64_t>(&b[24], h.lParam);
    Put<std::uint64_t>(&b[32], h.dwData);
    Put<std::uint32_t>(&b[40], h.dataBytes);
    Put<std::uint32_t>(&b[44], 0);
    return b;
}

const char* HeaderCheckText(HeaderCheck check) {
    switch (check) {
        case HeaderCheck::Accepted: return "accepted";
        case HeaderCheck::BadMagic: return "not a window message";
        case HeaderCheck::BadVersion: return "unknown message format version";
        case HeaderCheck::BadKind: return "unknown delivery kind";
        case HeaderCheck::BadMessage: return "message number out of range";
        case HeaderCheck::TooLarge: return "data block too large";
        case HeaderCheck::UnexpectedData: return "data block on a message that carries none";
        case HeaderCheck::NotForMe: return "message addressed to another window";
    }
    return "refused";
}

DecodedHeader DecodeRequestHeader(const RequestHeaderBytes& b, WindowHandle self) {
    DecodedHeader d;
    RequestHeader& h = d.header;
    if (Get<std::uint32_t>(&b[0]) != kRequestMagic) {
        d.check = HeaderCheck::BadMagic;
        return d;
    }
    // The raw number is kept because the cast to Kind also accepts values that name no enumerator.
    const auto kind = Get<std::uint16_t>(&b[6]);
    h.kind = static_cast<Kind>(kind);
    h.target = Get<std::int32_t>(&b[8]);
    h.message = Get<std::uint32_t>(&b[12]);
    h.wParam = Get<std::int64_t>(&b[16]);
    h.lParam = Get<std::int64_t>(&b[24]);
    h.dwData = Get<std::uint64_t>(&b[32]);
    h.dataBytes = Get<std::uint32_t>(&b[40]);
    // The first failing check gives the verdict; passing them all leaves the default, Accepted. A
    // posted WM_COPYDATA with an oversized block thus reports TooLarge, not BadKind. The fields
    // are filled even on refusal, so callers must look at check first.
    if (Get<std::uint16_t>(&b[4]) != kVersion) {
        d.check = HeaderCheck::BadVersion;
    } else if (kind != static_cast<std::uint16_t>(Kind::Send) && kind != static_cast<std::uint16_t>(Kind::Post)) {
        d.check = HeaderCheck::BadKind;
    } else if (h.message > kMaxMessageNumber) {
        d.check = HeaderCheck::BadMessage;
    } else if (h.dataBytes > kMaxCopyDataBytes) {
        d.check = HeaderCheck::TooLarge;
    } else if (h.dataBytes > 0 && h.message != WM_COPYDATA) {
        d.check = HeaderCheck::UnexpectedData;
    } else if (h.message == WM_COPYDATA && h.kind != Kind::Send) {
        // The sender's block only lives for the duration of a sent message.
        d.check = HeaderCheck::BadKind;
    } else if (h.target != self) {
        d.check = HeaderCheck::NotForMe;
    }
    return d;
}

ReplyBytes EncodeReply(ReplyCode code, std::int64_t value) {
    ReplyBytes b{};
    Put<std::uint32_t>(&b[0], kReplyMagic);
    Put<std::uint32_t>(&b[4], static_cast<std::uint32_t>(code));
    Put<std::int64_t>(&b[8], value);
    return b;
}

std::optional<Reply> DecodeReply(const ReplyBytes& b) {
    if (Get<std::uint32_t>(&b[0]) != kReplyMagic) return std::nullopt;
    const auto code = Get<std::uint32_t>(&b[4]);
    // The bound is the last enumerator: 4 passes, 5 is no reply. A code added after QueueFull must
    // move it.
    if (code > static_cast<std::uint32_t>(ReplyCode::QueueFull)) return std::nullopt;
    return Reply{static_cast<ReplyCode>(code), Get<std::int64_t>(&b[8])};
}

// Three codes fold into Refused, so the status no longer tells a full queue from an oversized
// block.
SendStatus StatusOfReply(ReplyCode code) {
    switch (code) {
        case ReplyCode::Ok: return SendStatus::Ok;
        case ReplyCode::NoWindow: return SendStatus::NoWindow;
        case ReplyCode::Refused:
        case ReplyCode::TooLarge:
        case ReplyCode::QueueFull: return SendStatus::Refused;
    }
    return SendStatus::Failed;
}

// User 0 gets no exception: a root peer is refused by a window running as user 1000.
bool PeerAllowed(const PeerCredentials& peer, uid_t self) { return peer.uid == self; }

std::optional<PeerCredentials> ReadPeerCredentials(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    // A failure must not return the zeroed struct, whose uid 0 would read as root. The kernel
    // writes the filled size back to len, so a short answer counts as a failure too.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred) return std::nullopt;
    return PeerCredentials{cred.pid, cred.uid, cred.gid};
}

}  // namespace lumora::platform::wire
