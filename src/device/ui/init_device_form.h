// The initialisation wait dialog (TForm_InitDevice): a borderless strip that, once shown,
// drives the instrument's mechanical initialisation itself, draws its animation from the
// loop, and closes with OK when the initialisation succeeded and Cancel otherwise. The service
// engineer's form opens it modally.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPixmap>
#include <QTimer>

#include <filesystem>
#include <functional>

#include "device/instrument_link.h"

namespace lumora {

class TForm_InitDevice : public QDialog {
    Q_OBJECT
public:
    // `frames`: the nine animation frames side by side (the program folder's Timer.bmp).
    TForm_InitDevice(InstrumentLink& link, const std::filesystem::path& languageFile, const std::filesystem::path& frames,
                     QWidget* owner = nullptr);

    QLabel* Label1;
    QWidget* Image_Wait;
    QTimer* Timer_wait;
    // False once any step of the initialisation failed.
    bool InitOk = true;
    // The frame drawn last (tick mod 9).
    int Frame() const { return frame_; }
    // The error box of an unreadable busy answer; tests answer it.
    std::function<void(const QString& text)> ShowError;

    void FormActivate();
    void Timer_waitTimer();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    InstrumentLink& link_;
    QString errorText_;
    QPixmap frames_;
    int frame_ = 0;
    bool activated_ = false;
};

}  // namespace lumora
