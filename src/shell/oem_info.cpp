/*
 * Reads the maker's contact lines from an ini file, re-places the logo box and builds the URLs
 * behind the links. ReadOemInfo hands out the text as read; the two link builders trim it and pass
 * their result through IsOpenableLinkUrl, so one rule decides what may be opened. No state is kept
 * between calls.
 */
#include "shell/oem_info.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/ini_profile.h"
#include "platform/paths.h"
#include "shell/text_lines.h"

namespace lumora {

std::optional<OemInfo> ReadOemInfo(const std::string& applicationDir) {
    const auto ini = platform::JoinAppPath(applicationDir, "\\OEM\\Info_OEM.ini");
    const auto png = platform::JoinAppPath(applicationDir, "\\OEM\\Image_OEM.png");
    std::error_code ec;
    // The error_code overload turns a failed lookup into false instead of an exception, so an
    // unreachable folder counts as no OEM data.
    if (!std::filesystem::is_regular_file(ini, ec) || !std::filesystem::is_regular_file(png, ec)) return std::nullopt;
    platform::ProfileFile file;
    if (!file.Refresh(ini)) return std::nullopt;
    OemInfo info;
    info.Name = file.ReadString("About", "Name", "");
    info.Email = file.ReadString("About", "Email", "");
    info.Internet = file.ReadString("About", "Internet", "");
    info.ImageFile = png.string();
    return info;
}

Rect OemLogoRect(const Rect& designed) {
    Rect rect;
    rect.left = static_cast<int>(designed.left - 0.4 * designed.width);
    rect.width = static_cast<int>(designed.width * 1.4);
    rect.top = static_cast<int>(designed.top - 1.2 * designed.height);
    // Uses the new, already truncated width. A box at 100, 200 sized 100 x 50 becomes left 60, top
    // 140, width 140 and height 1400 / 23 = 60.
    rect.height = rect.width * 10 / 23;
    return rect;
}

bool IsOpenableLinkUrl(const std::string& url) {
    std::string lower = url;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    size_t restStart = 0;
    if (lower.rfind("http://", 0) == 0) {
        restStart = 7;
    } else if (lower.rfind("https://", 0) == 0) {
        restStart = 8;
    } else if (lower.rfind("mailto:", 0) == 0) {
        restStart = 7;
    } else {
        return false;
    }
    if (url.size() <= restStart) return false;
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7F) return false;
    }
    return true;
}

std::optional<std::string> EmailLinkUrl(const std::string& address) {
    const std::string trimmed = TrimText(address);
    // A colon suggests a scheme is already there, so "mailto:a@b" is refused rather than prefixed
    // twice.
    if (trimmed.find(':') != std::string::npos) return std::nullopt;
    std::string url = "mailto:" + trimmed;
    if (!IsOpenableLinkUrl(url)) return std::nullopt;
    return url;
}

std::optional<std::string> WebLinkUrl(const std::string& text) {
    std::string url = TrimText(text);
    // A bare host name ("www.example.org") is a web address.
    if (url.find("://") == std::string::npos && url.rfind("mailto:", 0) != 0) url = "http://" + url;
    if (!IsOpenableLinkUrl(url)) return std::nullopt;
    return url;
}

}  // namespace lumora
