// The read-optical-data window (TForm_ProgressBar): reads every measurement the instrument
// holds into the run arrays with its progress shown, then closes itself. The reading runs on
// a worker thread; the window stays alive and shows each measurement as it comes.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include <atomic>
#include <thread>

#include "run/measurement_readout.h"
#include "run/running_arrays.h"

namespace lumora {

class InstrumentLink;

class TForm_ProgressBar : public QDialog {
    Q_OBJECT
public:
    TForm_ProgressBar(InstrumentLink& link, RunningRun& run, int deviceType, const ExposureTableT& exposures,
                      QWidget* parent = nullptr);
    ~TForm_ProgressBar() override;

    QLabel* Label1;
    QLabel* Name;  // the program's name, set by the caller
    QLabel* CountData;
    QProgressBar* ProgressBar;
    QTimer* Timer_Suspend;

    // The lines read (MeasureLinesDone once the window closed).
    int LinesRead() const { return linesRead_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Timer_SuspendTimer();
    void Progress(int done, int total);

    InstrumentLink& link_;
    RunningRun& run_;
    int deviceType_;
    ExposureTableT exposures_;
    std::thread worker_;
    std::atomic<int> linesRead_{0};
};

}  // namespace lumora
