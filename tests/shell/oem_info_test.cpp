/*
 * Checks that OEM data is returned only when both the ini file and the image are in the OEM
 * folder, how the logo rectangle is derived, and that only web and mail addresses become links.
 */
#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "shell/oem_info.h"
#include "support/test_support.h"

namespace lumora {
namespace {

TEST(OemInfo, NeedsBothFilesAndReadsTheAboutSection) {
    test::TempDir dir;
    const std::string app = dir.Path().string();
    EXPECT_FALSE(ReadOemInfo(app));
    test::WriteFileBytes(dir / "OEM" / "Info_OEM.ini",
                         platform::ToCp1251("[About]\r\nName=ООО Пример\r\nEmail=info@example.org\r\n"));
    EXPECT_FALSE(ReadOemInfo(app));
    test::WriteFileBytes(dir / "OEM" / "Image_OEM.png", "png");
    const auto info = ReadOemInfo(app);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Name, "ООО Пример");
    EXPECT_EQ(info->Email, "info@example.org");
    // A key absent from the section reads as empty and does not fail the read.
    EXPECT_EQ(info->Internet, "");
    EXPECT_EQ(info->ImageFile, (dir / "OEM" / "Image_OEM.png").string());
}

TEST(OemInfo, LogoIsReplacedAsDesigned) {
    EXPECT_EQ(OemLogoRect({308, 258, 80, 18}), (Rect{276, 236, 112, 48}));
}

TEST(OemInfo, OnlyWebAndMailLinksOpen) {
    EXPECT_EQ(EmailLinkUrl(" info@example.org "), "mailto:info@example.org");
    EXPECT_FALSE(EmailLinkUrl("file:///etc/passwd"));
    EXPECT_FALSE(EmailLinkUrl(""));
    EXPECT_EQ(WebLinkUrl("www.example.org"), "http://www.example.org");
    EXPECT_EQ(WebLinkUrl("https://example.org/a"), "https://example.org/a");
    // The last two have an accepted scheme but no host, or a blank inside.
    for (const char* refused : {"file:///etc/passwd", "javascript://x", "smb://host/share", "http://", "http://a b"})
        EXPECT_FALSE(WebLinkUrl(refused)) << refused;
    // The scheme is compared without regard to case.
    EXPECT_TRUE(IsOpenableLinkUrl("MAILTO:a@b"));
    EXPECT_FALSE(IsOpenableLinkUrl("/usr/bin/xterm"));
}

}  // namespace
}  // namespace lumora
