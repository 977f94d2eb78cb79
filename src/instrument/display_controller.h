// The display controller (channel 5): takes the drawing commands of the host, shows what
// was drawn on "DREF", answers the plate barcode and the start button of the instrument.
#pragma once

#include <string>
#include <vector>

#include "instrument/controller.h"

namespace lumora::instrument {

class DisplayController : public Controller {
public:
    explicit DisplayController(std::string version = "DISPLAY 1.20") : version_(std::move(version)) {}

    void AdvanceTo(double) override {}
    std::optional<std::string> Handle(const CommandText& cmd, double now) override;

    // The drawing commands of the screen last shown ("DREF"), in order.
    const std::vector<std::string>& Screen() const { return shown_; }
    void SetBarcode(std::string code) { barcode_ = std::move(code); }
    // The operator pressed start at the instrument; "DRAV" reports it once.
    void PressStart() { startRequested_ = true; }

private:
    std::string version_;
    std::vector<std::string> drawing_;
    std::vector<std::string> shown_;
    std::string barcode_;
    bool startRequested_ = false;
};

}  // namespace lumora::instrument
