// A window of the test on the message bus that keeps every message it gets, for the device
// server's tests: a stand-in for a main window (class TMainForm) or any other window.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/condition_wait.h"
#include "platform/winmsg.h"

namespace lumora::test {

class MessageRecorder {
public:
    MessageRecorder(std::string className, std::string caption)
        : window_(std::move(className), std::move(caption), [this](const platform::WindowMessage& m) {
              std::lock_guard lock(mutex_);
              messages_.push_back(m);
              return std::int64_t{1};
          }) {}

    platform::WindowHandle Handle() const { return window_.Handle(); }
    std::vector<platform::WindowMessage> Of(std::uint32_t message) {
        std::lock_guard lock(mutex_);
        std::vector<platform::WindowMessage> found;
        for (const auto& m : messages_)
            if (m.message == message) found.push_back(m);
        return found;
    }
    std::size_t Count(std::uint32_t message) { return Of(message).size(); }
    bool WaitFor(std::uint32_t message, std::size_t count) {
        return PollUntil([&] { return Count(message) >= count; });
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        messages_.clear();
    }

private:
    std::mutex mutex_;
    std::vector<platform::WindowMessage> messages_;
    platform::MessageWindow window_;
};

}  // namespace lumora::test
