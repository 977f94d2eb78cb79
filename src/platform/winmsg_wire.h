// The bytes of one window message on its socket, the receiver's checks of them and of the peer.
// One connection carries one message: request header, WM_COPYDATA bytes, then the reply.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/winmsg.h"

namespace lumora::platform::wire {

inline constexpr std::uint32_t kRequestMagic = 0x4D574D4C;  // "LMWM"
inline constexpr std::uint32_t kReplyMagic = 0x524D574C;    // "LWMR"
inline constexpr std::uint16_t kVersion = 1;

enum class Kind : std::uint16_t { Send = 1, Post = 2 };

// Reply codes; they map one to one onto SendStatus values other than TimedOut.
enum class ReplyCode : std::uint32_t { Ok = 0, NoWindow = 1, Refused = 2, TooLarge = 3, QueueFull = 4 };

struct RequestHeader {
    Kind kind = Kind::Send;
    WindowHandle target = 0;
    std::uint32_t message = 0;
    std::int64_t wParam = 0;
    std::int64_t lParam = 0;
    std::uint64_t dwData = 0;
    std::uint32_t dataBytes = 0;
};

// Little-endian layout: magic u32, version u16, kind u16, target i32, message u32, wParam i64,
// lParam i64, dwData u64, dataBytes u32, reserved u32.
inline constexpr std::size_t kRequestHeaderBytes = 48;
using RequestHeaderBytes = std::array<unsigned char, kRequestHeaderBytes>;
RequestHeaderBytes EncodeRequestHeader(const RequestHeader& header);

// Why a header is refused; Accepted when it may be used.
enum class HeaderCheck { Accepted, BadMagic, BadVersion, BadKind, BadMessage, TooLarge, UnexpectedData, NotForMe };
const char* HeaderCheckText(HeaderCheck check);

// Decodes and checks a header received by the window `self`. Nothing when the magic word is wrong
// (the bytes are not ours at all); otherwise the header with its verdict.
struct DecodedHeader {
    RequestHeader header;
    HeaderCheck check = HeaderCheck::Accepted;
};
DecodedHeader DecodeRequestHeader(const RequestHeaderBytes& bytes, WindowHandle self);

// Reply: magic u32, code u32, value i64.
inline constexpr std::size_t kReplyBytes = 16;
using ReplyBytes = std::array<unsigned char, kReplyBytes>;
ReplyBytes EncodeReply(ReplyCode code, std::int64_t value);
struct Reply {
    ReplyCode code = ReplyCode::Ok;
    std::int64_t value = 0;
};
// Nothing when the bytes are not a well-formed reply.
std::optional<Reply> DecodeReply(const ReplyBytes& bytes);
SendStatus StatusOfReply(ReplyCode code);

// The peer a socket reports (SO_PEERCRED).
struct PeerCredentials {
    pid_t pid = 0;
    uid_t uid = 0;
    gid_t gid = 0;
};
// Only a peer running as the same user may talk to a window.
bool PeerAllowed(const PeerCredentials& peer, uid_t self);
// The credentials of the other end of a connected Unix socket; nothing when they cannot be read.
std::optional<PeerCredentials> ReadPeerCredentials(int fd);

}  // namespace lumora::platform::wire
