/*
 * Checks the Base64 encoder and both decoders against fixed vectors, a round trip and malformed
 * text. The byte decoder returns three bytes for each group of four characters, padding included,
 * while the string decoder cuts that result at its first zero byte. Both return an empty optional
 * for refused text, which differs from a successful empty result.
 */
#include "shell/base64.h"

#include <gtest/gtest.h>

using namespace std::string_literals;

namespace lumora {
namespace {

TEST(Base64, EncodeVectors) {
    const std::pair<std::string, const char*> cases[] = {
        {"", ""},           {"A", "QQ=="},         {"AB", "QUI="},         {"ABC", "QUJD"},
        {"\0\0\0"s, "AAAA"}, {"foobar", "Zm9vYmFy"}, {"fooba", "Zm9vYmE="}, {"\xFF\xFE\x00"s, "//4A"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(EncodeBase64(bytes), text) << text;
    const std::vector<std::uint8_t> raw = {0xFB, 0xEF, 0xBE};
    EXPECT_EQ(EncodeBase64(raw), "++++");
}

TEST(Base64, DecodeVectors) {
    EXPECT_EQ(DecodeBase64("QQ=="), "A");
    EXPECT_EQ(DecodeBase64("QUJD"), "ABC");
    EXPECT_EQ(DecodeBase64("===="), "");
    // Q stands for 16, bits 010000; with zeros after it the first byte is 0x40, the character @.
    EXPECT_EQ(DecodeBase64("Q==="), "@");
    EXPECT_EQ(DecodeBase64(""), "");
    // The text ends at the first zero byte.
    EXPECT_EQ(DecodeBase64("QQBC"), "A");
    EXPECT_EQ(DecodeBase64Bytes("===="), (std::vector<std::uint8_t>{0, 0, 0}));
    EXPECT_EQ(DecodeBase64Bytes("QQ=="), (std::vector<std::uint8_t>{'A', 0, 0}));
    // "=" inside a group reads as 0: Q=JD is Q, 0, J, D.
    EXPECT_EQ(DecodeBase64Bytes("Q=JD"), (std::vector<std::uint8_t>{0x40, 0x02, 0x43}));
}

TEST(Base64, RoundTripOfEveryByteValue) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    for (std::size_t length = 0; length <= 5; ++length) {
        const std::string part = bytes.substr(256 - length);
        // Padding decodes to extra zeros: 4 bytes become 8 characters and then 6 bytes, so only
        // the first length bytes are compared.
        const auto decoded = DecodeBase64Bytes(EncodeBase64(part));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(std::string(decoded->begin(), decoded->begin() + static_cast<long>(length)), part);
    }
    const auto all = DecodeBase64Bytes(EncodeBase64(bytes));
    ASSERT_TRUE(all);
    EXPECT_EQ(std::string(all->begin(), all->begin() + 256), bytes);
}

TEST(Base64, MalformedTextIsRefused) {
    // Refused are lengths that are no multiple of four, whitespace, the URL alphabet's - and _, a
    // byte above 127 and an embedded zero.
    const std::string refused[] = {"Q", "QQ=", "QUJDQ", "QU JD", "QUJ\n", "QU-D", "QU_D", "QUJ\xD0", "QU\0D"s};
    for (const auto& text : refused) {
        EXPECT_FALSE(DecodeBase64Bytes(text)) << text;
        EXPECT_FALSE(DecodeBase64(text)) << text;
    }
}

}  // namespace
}  // namespace lumora
