// The service console (TDiagnostic_Form): an always-on-top terminal in which the service
// engineer types instrument commands after the prompt ">" and reads the answers. Four buttons
// choose the controller; the status bar shows whether an instrument is connected and ready.
// One instance lives for the program; hiding it keeps the chosen controller and the last
// command.
#pragma once

#include <QDialog>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include "device/service_console.h"

namespace lumora {

class TDiagnostic_Form : public QDialog {
    Q_OBJECT
public:
    TDiagnostic_Form(InstrumentLink* link, QWidget* parent = nullptr);

    QPlainTextEdit* Memo1;
    QStatusBar* StatusBar1;
    QWidget* Panel_Button;
    QToolButton *Video_uC, *Thermo_uC, *Motor_uC, *Display_uC;
    QTimer* Timer_status;
    // The console's target and last command.
    ServiceConsole Console;
    // The connected, not-connected and missing-answer texts, read when the form is shown.
    QString ConnectedText, NotConnectedText, NoAnswerText;

    // The link the console sends through; none once the main window let it go.
    void SetLink(InstrumentLink* link) { link_ = link; }

    void FormShow();
    void FormActivate();
    void _uCClick(QToolButton* button);
    // Enter in the memo: the command line.
    void Memo1Enter();
    void Timer_statusTimer();
    // The status bar's picture (of the main window's status pictures) and text.
    int StatusPictureIndex() const;
    QString StatusText() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    InstrumentLink* link_;
    QString tooLongText_;
    QWidget* statusPanel_;
};

}  // namespace lumora
