/*
 * Builds a short XML message about a run's start or end and drops it into the export folder.
 * LisNotify checks the folder, the registry setting and the protocol number in turn, and only then
 * builds the text and writes it. Start and end messages for one protocol share a file name, so the
 * later one takes the place of the earlier.
 */
#include "run/lis_notify.h"

#include <cstdio>
#include <system_error>

#include "platform/codepage.h"
#include "platform/file_io.h"
#include "run/result_naming.h"
#include "shell/xml_text.h"

namespace lumora {

std::string LisNotificationXml(const std::string& numProtocol, const std::string& serial, LisNotification kind,
                               const std::string& error, const std::tm& now) {
    char time[64];
    // The tm structure counts years from 1900 and months from 0, so 124 and 0 are printed as
    // 2024-01.
    std::snprintf(time, sizeof time, "%04d-%02d-%02d %02d:%02d", now.tm_year + 1900, now.tm_mon + 1, now.tm_mday,
                  now.tm_hour, now.tm_min);
    std::string execution = "<execution device_id=\"" + XmlAttributeText(serial) + "\"";
    if (kind == LisNotification::Started) execution += " started=\"" + std::string(time) + "\"";
    else execution += " finished=\"" + std::string(time) + "\"";
    if (kind == LisNotification::FinishedWithError) execution += " error=\"" + XmlAttributeText(error) + "\"";
    execution += "/>";
    const std::string text = "<?xml version=\"1.0\" encoding=\"windows-1251\" standalone=\"yes\"?>\r\n<package><plate id=\"" +
                             XmlAttributeText(numProtocol) + "\"/>" + execution + "</package>\r\n";
    // The conversion comes last, over the whole text, so that the bytes agree with the encoding
    // named in the XML declaration.
    return platform::ToCp1251(text);
}

bool LisNotificationWanted(platform::Registry& registry) {
    try {
        if (!registry.OpenKey(platform::RegKey("\\Preference\\Others\\LIS"), true)) return false;
        // The search accepts "yes" anywhere in the value but is case-sensitive: "yes, all" turns
        // notifications on and "Yes" does not.
        const bool wanted = registry.ValueExists("Export_Notification") &&
                            registry.ReadString("Export_Notification").find("yes") != std::string::npos;
        registry.CloseKey();
        return wanted;
    } catch (const platform::RegistryError&) {
        // The key is closed on this path too, since the exception may have come after it was
        // opened.
        registry.CloseKey();
        return false;
    }
}

bool LisNotify(platform::Registry& registry, const std::filesystem::path& exportDir, const std::string& numProtocol,
               const std::string& serial, LisNotification kind, const std::string& error, const std::tm& now) {
    // With an error code passed in, is_directory reports an unreachable folder as false instead of
    // throwing.
    std::error_code ec;
    if (exportDir.empty() || !std::filesystem::is_directory(exportDir, ec)) return false;
    if (!LisNotificationWanted(registry)) return false;
    // The file is named by the protocol number: one that a file name cannot hold, or that would
    // reach another folder, writes nothing.
    if (numProtocol.empty() || SafeFileNamePart(numProtocol) != numProtocol) return false;
    try {
        platform::WriteFileAtomically(exportDir / (numProtocol + ".xml"),
                                      LisNotificationXml(numProtocol, serial, kind, error, now));
        return true;
    } catch (const platform::FileError&) {
        return false;
    }
}

}  // namespace lumora
