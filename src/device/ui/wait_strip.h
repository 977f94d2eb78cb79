// The borderless silver strip of the drive's wait dialogs: a bold blue notice, the nine-frame
// animation (the program folder's Timer.bmp, frames side by side) and the 300 ms timer that
// starts the dialog's work once it is shown.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPixmap>
#include <QTimer>

#include <filesystem>

namespace lumora {

class WaitStrip : public QDialog {
    Q_OBJECT
public:
    QLabel* Label1;
    QWidget* Image_Wait;
    QTimer* Timer_wait;
    // The frame drawn last (tick mod 9).
    int Frame() const { return frame_; }

protected:
    WaitStrip(const char* name, const char* notice, const std::filesystem::path& frames, QWidget* owner);
    // Draws the frame of this tick at once (the work holds the thread between ticks).
    void DrawFrame(int tick);
    // Frame 0 and the timer; then the timer's tick does the work.
    virtual void FormActivate();
    virtual void Timer_waitTimer() = 0;
    void CentreOnOwner();
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPixmap frames_;
    int frame_ = 0;
    bool activated_ = false;
};

}  // namespace lumora
