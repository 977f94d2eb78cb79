// The desktop's power service for KeepAwake: the screen saver of the session bus
// (org.freedesktop.ScreenSaver) and idle sleep through the login manager of the system bus
// (org.freedesktop.login1, a lock that lasts while its file descriptor is open). Without a bus
// (a bare X server, a build machine) nothing is asked and nothing is reported.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>

#include <cstdlib>
#include <filesystem>

#include <unistd.h>

#include "app/zentrivo/main_form.h"

namespace lumora {

namespace {

constexpr int kBusTimeoutMs = 2000;

// Without an address the bus library would try to start a session bus of its own.
bool SessionBusKnown() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    return runtime && *runtime && std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec);
}

bool ServiceThere(const QDBusConnection& bus, const QString& service) {
    if (!bus.isConnected() || !bus.interface()) return false;
    const auto registered = bus.interface()->isServiceRegistered(service);
    return registered.isValid() && registered.value();
}

class DesktopPowerInhibitor : public PowerInhibitor {
public:
    std::optional<std::uint64_t> Inhibit(InhibitKind kind, const std::string& who, const std::string& why) override {
        return kind == InhibitKind::Display ? InhibitScreenSaver(who, why) : InhibitIdleSleep(who, why);
    }

    void Release(InhibitKind kind, std::uint64_t token) override {
        if (kind == InhibitKind::IdleSleep) {
            ::close(static_cast<int>(token));
            return;
        }
        if (!SessionBusKnown()) return;
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) return;
        QDBusMessage call = QDBusMessage::createMethodCall(kScreenSaver, kScreenSaverPath, kScreenSaver, "UnInhibit");
        call << static_cast<uint>(token);
        bus.call(call, QDBus::Block, kBusTimeoutMs);
    }

private:
    static constexpr const char* kScreenSaver = "org.freedesktop.ScreenSaver";
    static constexpr const char* kScreenSaverPath = "/org/freedesktop/ScreenSaver";

    static std::optional<std::uint64_t> InhibitScreenSaver(const std::string& who, const std::string& why) {
        if (!SessionBusKnown()) return std::nullopt;
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!ServiceThere(bus, kScreenSaver)) return std::nullopt;
        QDBusMessage call = QDBusMessage::createMethodCall(kScreenSaver, kScreenSaverPath, kScreenSaver, "Inhibit");
        call << QString::fromStdString(who) << QString::fromStdString(why);
        const QDBusMessage reply = bus.call(call, QDBus::Block, kBusTimeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
        bool ok = false;
        const uint cookie = reply.arguments().first().toUInt(&ok);
        if (!ok) return std::nullopt;
        return cookie;
    }

    static std::optional<std::uint64_t> InhibitIdleSleep(const std::string& who, const std::string& why) {
        static constexpr const char* kLogin = "org.freedesktop.login1";
        QDBusConnection bus = QDBusConnection::systemBus();
        if (!ServiceThere(bus, kLogin)) return std::nullopt;
        QDBusMessage call =
            QDBusMessage::createMethodCall(kLogin, "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "Inhibit");
        call << QString("idle:sleep") << QString::fromStdString(who) << QString::fromStdString(why) << QString("block");
        const QDBusMessage reply = bus.call(call, QDBus::Block, kBusTimeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
        const auto descriptor = reply.arguments().first().value<QDBusUnixFileDescriptor>();
        if (!descriptor.isValid()) return std::nullopt;
        // The reply's descriptor closes with it; the lock lives as long as our own copy.
        const int fd = ::dup(descriptor.fileDescriptor());
        if (fd < 0) return std::nullopt;
        return static_cast<std::uint64_t>(fd);
    }
};

}  // namespace

std::unique_ptr<PowerInhibitor> MakeDesktopPowerInhibitor() { return std::make_unique<DesktopPowerInhibitor>(); }

}  // namespace lumora
