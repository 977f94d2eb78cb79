// The tube-height measurement dialog (TForm_SizeTube): a borderless strip that, once shown,
// measures the height of the tubes in the block on the drive controller, asks whether to store
// it in the instrument and closes itself. The main menu makes it for each use.
#pragma once

#include <filesystem>
#include <functional>

#include "device/tube_height.h"
#include "device/ui/wait_strip.h"

namespace lumora {

class TForm_SizeTube : public WaitStrip {
    Q_OBJECT
public:
    // `frames`: the nine animation frames side by side (the program folder's Timer.bmp).
    TForm_SizeTube(InstrumentLink& link, const std::filesystem::path& languageFile, const std::filesystem::path& frames,
                   QWidget* owner = nullptr);

    // The measurement has not failed (set when the dialog starts, cleared by a failure).
    bool SizeTubeOk = true;
    const TubeHeightOutcome& Outcome() const { return outcome_; }
    // The storing question and the error boxes; tests answer them.
    std::function<bool(const QString& caption, const QString& text)> AskStore;
    std::function<void(const QString& caption, const QString& text)> ShowError;

    void FormShow();
    void FormActivate() override;
    void Timer_waitTimer() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    InstrumentLink& link_;
    std::filesystem::path languageFile_;
    TubeHeightTexts texts_;
    TubeHeightOutcome outcome_;
};

}  // namespace lumora
