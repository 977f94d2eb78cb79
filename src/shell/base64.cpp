/*
 * Converts between bytes and base64 text in groups of 3 bytes and 4 characters. Decoding runs
 * through a table built at compile time. The text form of the decoder builds on the byte form and
 * cuts at the first zero byte, which is also how it gets rid of the padding.
 */
#include "shell/base64.h"

#include <algorithm>
#include <array>

namespace lumora {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// 6-bit value of each character; "=" reads as 0 and -1 marks a character outside the alphabet.
constexpr std::array<int, 256> MakeDecodeTable() {
    std::array<int, 256> table{};
    for (auto& entry : table) entry = -1;
    // The cast to unsigned char matters where char is signed: a character above 0x7F would
    // otherwise give a negative index.
    for (std::size_t i = 0; i < kAlphabet.size(); ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int>(i);
    table[static_cast<unsigned char>('=')] = 0;
    return table;
}

constexpr auto kDecodeTable = MakeDecodeTable();

}  // namespace

std::string EncodeBase64(std::span<const std::uint8_t> bytes) {
    std::string text;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t count = std::min<std::size_t>(3, bytes.size() - i);
        // Bytes absent from the last group count as 0. The single byte 0x4D makes 0x4D0000, whose
        // first two 6-bit values are 19 and 16, hence "TQ==".
        const std::uint32_t group = (static_cast<std::uint32_t>(bytes[i]) << 16) |
                                    (count > 1 ? static_cast<std::uint32_t>(bytes[i + 1]) << 8 : 0U) |
                                    (count > 2 ? static_cast<std::uint32_t>(bytes[i + 2]) : 0U);
        text += kAlphabet[(group >> 18) & 0x3F];
        text += kAlphabet[(group >> 12) & 0x3F];
        text += count > 1 ? kAlphabet[(group >> 6) & 0x3F] : '=';
        text += count > 2 ? kAlphabet[group & 0x3F] : '=';
    }
    return text;
}

std::string EncodeBase64(std::string_view bytes) {
    // The span argument selects the byte overload, so this does not call itself.
    return EncodeBase64(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::optional<std::vector<std::uint8_t>> DecodeBase64Bytes(std::string_view text) {
    // Empty text passes this test and decodes to an empty vector, not to nothing.
    if (text.size() % 4 != 0) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const int value = kDecodeTable[static_cast<unsigned char>(text[i + k])];
            if (value < 0) return std::nullopt;
            group = (group << 6) | static_cast<std::uint32_t>(value);
        }
        // Each cast keeps the low 8 bits. "TQ==" gives the group 0x4D0000 and so the bytes 0x4D,
        // 0, 0.
        bytes.push_back(static_cast<std::uint8_t>(group >> 16));
        bytes.push_back(static_cast<std::uint8_t>(group >> 8));
        bytes.push_back(static_cast<std::uint8_t>(group));
    }
    return bytes;
}

std::optional<std::string> DecodeBase64(std::string_view text) {
    const auto bytes = DecodeBase64Bytes(text);
    if (!bytes) return std::nullopt;
    std::string decoded;
    for (std::uint8_t byte : *bytes) {
        // A zero byte inside the data ends the text too; callers that need binary content must use
        // DecodeBase64Bytes.
        if (byte == 0) break;
        decoded += static_cast<char>(byte);
    }
    return decoded;
}

}  // namespace lumora
