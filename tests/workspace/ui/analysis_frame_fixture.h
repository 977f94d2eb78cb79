// The analysis frame on its own, as the main window builds it, with the boxes and dialogs
// answered by the test, and the load of a result file made for the case.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include <memory>
#include <string>
#include <vector>

#include <qcustomplot.h>

#include "analysable_run.h"
#include "resultfile/load_procedure.h"
#include "app/ui_helpers.h"
#include "shell/main_state.h"
#include "shell/other_preferences_model.h"
#include "shell/preferences.h"
#include "shell/ui/localize_form.h"
#include "support/test_support.h"
#include "workspace/ui/analysis_pcr.h"

namespace lumora::test {

class AnalysisFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainForm() = TMainFormState{};
        PrepareProgramFolder();
        AutoStart_Analysis = true;
        MainForm().TempFileBase = (dir_.Path() / "tmpbase").string();
        frame_ = std::make_unique<TAnalysisPCR>();
        TAnalysisPCR& f = *frame_;
        f.Hooks.SetDeviceType = [](int kind) {
            MainForm().DeviceType = kind;
            SetPlateGeometry(MainForm(), kind);
        };
        // A run of an earlier test is no changed protocol of this one.
        LoadedRun().Snapshot.Valid = false;
        f.AskSaveChanges = [](const QString&, const QString&) { return QMessageBox::No; };
        f.ShowMessage = [this](QMessageBox::Icon, const QString&, const QString& text) { boxes_.push_back(text.toStdString()); };
        ui::LocalizeForm(&f, MainForm().LanguageFile);
        f.LocalizeMessages(MainForm().LanguageFile);
        f.CompleteTypeAnalysisItems();
        f.resize(1300, 800);
        f.show();
        f.Method_AnalysisChange();
        ASSERT_TRUE(WaitUntil([&] { return f.isVisible(); }));
    }
    void TearDown() override { frame_.reset(); }

    // Writes the run and opens it through the open dialog; the analysis starts by itself.
    std::string Load(const AnalysableRun& spec = {}, const std::string& name = "run") {
        const std::string ext = spec.DeviceType == 1 ? ".384" : ".r96";
        const std::string file = (dir_.Path() / (name + ext)).string();
        WriteFileBytes(file, AnalysableResultFileBytes(spec));
        frame_->ChooseOpenFile = [file](const ui::FileDialogComponent&) { return QString::fromStdString(file); };
        frame_->Open_ResultClick("Open_Result");
        EXPECT_TRUE(frame_->Analysed());
        frame_->FlushChart();
        return file;
    }

    // The batch LIS export without a dialog: into dir_/"lis" under the protocol number. Gives
    // the further preferences as they were, for the test to put back.
    OtherPreferenceState ExportIntoLisFolder(const std::string& protocolNumber) {
        OtherPreferenceState& other = OtherPreferences();
        const OtherPreferenceState saved = other;
        other.Members.ExportDirPath = (dir_.Path() / "lis").string();
        std::filesystem::create_directories(dir_.Path() / "lis");
        other.Members.ForbidName = true;
        frame_->Data.ProtocolNumber = protocolNumber;
        return saved;
    }

    // A mouse event on the chart at pixel p with the left button held or not.
    void Mouse(QEvent::Type type, QPointF p, bool leftHeld) {
        QCustomPlot* plot = frame_->Fluor_Chart;
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons buttons = leftHeld ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent event(type, p, plot->mapToGlobal(p), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(plot, &event);
    }
    QPointF PixelOf(double x, double y) const {
        const QCustomPlot* plot = frame_->Fluor_Chart;
        return {plot->xAxis->coordToPixel(x), plot->yAxis->coordToPixel(y)};
    }

    TempDir dir_;
    std::unique_ptr<TAnalysisPCR> frame_;
    std::vector<std::string> boxes_;
};

}  // namespace lumora::test
