// The database progress window: a line of text above a bar that keeps moving while its timer
// runs. Nothing shows it yet; it is made with the other forms and closed with the main window.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

namespace lumora {

class TMySQL_Form : public QDialog {
    Q_OBJECT
public:
    explicit TMySQL_Form(QWidget* parent = nullptr);

    QLabel* Label1;
    QProgressBar* ProgressBar;
    QTimer* Timer;

    void TimerTimer();

protected:
    void hideEvent(QHideEvent* event) override;
};

}  // namespace lumora
