// The run notification for the laboratory information system: a small XML file
// "<protocol number>.xml" in the LIS export folder when a run starts, ends, or ends with an
// error, written only when the LIS settings ask for it.
#pragma once

#include <ctime>
#include <filesystem>
#include <string>

#include "platform/registry.h"

namespace lumora {

enum class LisNotification { Started = 0, Finished = 1, FinishedWithError = 2 };

// The document (code page 1251) for the plate and instrument at the given local time.
std::string LisNotificationXml(const std::string& numProtocol, const std::string& serial, LisNotification kind,
                               const std::string& error, const std::tm& now);

// "Export_Notification" under "\Preference\Others\LIS" holds "yes".
bool LisNotificationWanted(platform::Registry& registry);

// TMainForm::LisNotify: nothing when the folder does not exist, the setting does not ask for it,
// or the protocol number cannot name a file in that folder; every failure is silent. True when
// the file was written.
bool LisNotify(platform::Registry& registry, const std::filesystem::path& exportDir, const std::string& numProtocol,
               const std::string& serial, LisNotification kind, const std::string& error, const std::tm& now);

}  // namespace lumora
