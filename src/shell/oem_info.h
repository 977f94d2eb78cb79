// The maker's lines of the start-up form from the OEM folder, and the links it may open.
#pragma once

#include <optional>
#include <string>

namespace lumora {

struct OemInfo {
    std::string Name;      // company line
    std::string Email;     // e-mail link
    std::string Internet;  // web link
    std::string ImageFile; // the logo (PNG)
};

// "\OEM\Info_OEM.ini" (section "About": Name, Email, Internet; each empty when missing) and
// "\OEM\Image_OEM.png" of the program folder; nothing unless both files exist.
std::optional<OemInfo> ReadOemInfo(const std::string& applicationDir);

struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};
// The logo box re-placed for the OEM picture: left - 0.4 w, top - 1.2 h, width 1.4 w, height
// = new width x 10 / 23, each truncated.
Rect OemLogoRect(const Rect& designed);

// The URL a link label opens: "mailto:" + address for the e-mail label, the text itself for the
// web label. Nothing unless the result is an http, https or mailto URL with something after
// the scheme and no control character or blank in it.
std::optional<std::string> EmailLinkUrl(const std::string& address);
std::optional<std::string> WebLinkUrl(const std::string& text);
bool IsOpenableLinkUrl(const std::string& url);

}  // namespace lumora
