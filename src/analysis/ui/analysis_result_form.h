// TAnalysisResult_Form: the small modal window in which the analysis of a loaded run is carried
// out. It runs the work it is given on a worker thread, shows the stage and a running counter,
// and closes itself when the work has ended.
#pragma once

#include "analysis/analysis_driver.h"

#include <QDialog>

#include <atomic>
#include <exception>
#include <filesystem>
#include <functional>
#include <thread>

class QFrame;
class QLabel;
class QProgressBar;
class QTimer;

namespace lumora::ui {

// Set from the form's construction until it closes.
extern std::atomic<bool> AnalysisFormOpen;

class TAnalysisResult_Form : public QDialog {
    Q_OBJECT
public:
    using Work = std::function<AnalysisReport(const AnalysisProgress&)>;

    // languageFile empty: the built-in texts stay.
    TAnalysisResult_Form(QWidget* owner, std::filesystem::path languageFile, const QString& fontName);
    ~TAnalysisResult_Form() override;

    // What FormActivate reads: the captions of the data selection and the filter follow their
    // switches, the melting caption is disabled without melting points.
    void Prepare(bool stsSort, bool filterOn, bool hasMeltingPoints);
    // The work run when the form is shown (Make_Analysis on the chosen run, typically).
    void SetWork(Work work) { work_ = std::move(work); }

    const AnalysisReport& Report() const { return report_; }
    // The work ended with an exception: rethrown by the caller after the form is closed.
    std::exception_ptr Error() const { return error_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private slots:
    void Timer_StartTimer();

private:
    void ShowProgress(AnalysisStage stage, int done, int total);
    void Finish();
    void MarkDone(QLabel* image);

    std::filesystem::path languageFile_;
    QProgressBar* ProgressBar = nullptr;
    QFrame* Panel1 = nullptr;
    QFrame* Panel2 = nullptr;
    QLabel* Sort_Label = nullptr;
    QLabel* FFT_Label = nullptr;
    QLabel* BaseLine_Label = nullptr;
    QLabel* Fitting_Label = nullptr;
    QLabel* AmplNorm_Label = nullptr;
    QLabel* MeltCurve_Label = nullptr;
    QLabel* Image_Sort = nullptr;
    QLabel* Image_FFT = nullptr;
    QLabel* Image_BL = nullptr;
    QLabel* Image_Fit = nullptr;
    QLabel* Image_AmplNorm = nullptr;
    QLabel* Image_MeltCurve = nullptr;
    QLabel* Image_Ok = nullptr;
    QLabel* Image_Bad = nullptr;
    QLabel* Label_Operation = nullptr;
    QTimer* Timer_Start = nullptr;

    Work work_;
    std::thread worker_;
    bool running_ = false;
    bool hasMelting_ = true;
    AnalysisReport report_;
    std::exception_ptr error_;
};

}  // namespace lumora::ui
