// The program operations' command channel over the instrument link of the main window.
#pragma once

#include "device/instrument_link.h"
#include "programs/program_device.h"

namespace lumora {

class LinkCommandChannel : public DeviceCommandChannel {
public:
    explicit LinkCommandChannel(InstrumentLink& link) : link_(link) {}
    bool SendDeviceCommand(const std::string& command, std::string& answer, int target) override {
        return link_.SendDeviceCommand(command, answer, target);
    }

private:
    InstrumentLink& link_;
};

}  // namespace lumora
