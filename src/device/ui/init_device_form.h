// The initialisation wait dialog (TForm_InitDevice): a borderless strip that, once shown,
// drives the instrument's mechanical initialisation itself, draws its animation from the
// loop, and closes with OK when the initialisation succeeded and Cancel otherwise. The service
// engineer's form opens it modally.
#pragma once

#include <filesystem>
#include <functional>

#include "device/instrument_link.h"
#include "device/ui/wait_strip.h"

namespace lumora {

class TForm_InitDevice : public WaitStrip {
    Q_OBJECT
public:
    // `frames`: the nine animation frames side by side (the program folder's Timer.bmp).
    TForm_InitDevice(InstrumentLink& link, const std::filesystem::path& languageFile, const std::filesystem::path& frames,
                     QWidget* owner = nullptr);

    // False once any step of the initialisation failed.
    bool InitOk = true;
    // The error box of an unreadable busy answer; tests answer it.
    std::function<void(const QString& text)> ShowError;

    using WaitStrip::FormActivate;
    void Timer_waitTimer() override;

private:
    InstrumentLink& link_;
    QString errorText_;
};

}  // namespace lumora
