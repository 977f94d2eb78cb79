/*
 * Runs the analysis progress form through its modal loop with real, failing and scripted work.
 * Each test hands the form a function with SetWork and calls exec, which runs it, shows its
 * progress and returns once it has ended. The outcome is then read from the form as a report, an
 * exception or the last texts shown.
 */
#include "analysis/ui/analysis_result_form.h"

#include "analysis/support/synthetic_run.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include <stdexcept>
#include <thread>

namespace lumora::ui {
namespace {

TEST(AnalysisResultForm, RunsTheWorkOffTheGuiThreadAndClosesItself) {
    auto run = test::MakeSyntheticRun([] {
        test::SyntheticRunSpec spec;
        spec.Tubes = 8;
        spec.Curve = [](int channel, int tube) {
            test::SyntheticCurve c;
            c.Positive = channel == 0 && tube < 4;
            return c;
        };
        return spec;
    }());
    // The analysis needs fluorescence, and MakeSyntheticRun leaves only raw words.
    test::ConvertSyntheticRun(run);
    AnalysisRequest request;
    request.Tests.resize(1);
    request.Settings.Threads = 2;

    TAnalysisResult_Form form(nullptr, {}, "Sans");
    // The flag is up from construction and down again once exec returns, while the form object
    // still exists.
    EXPECT_TRUE(AnalysisFormOpen.load());
    form.Prepare(false, true, false);
    EXPECT_FALSE(form.findChild<QLabel*>("Sort_Label")->isEnabled());
    EXPECT_FALSE(form.findChild<QLabel*>("MeltCurve_Label")->isEnabled());
    const auto gui = std::this_thread::get_id();
    std::thread::id worker;
    // The work captures locals by reference, which holds because exec does not return before the
    // work is done.
    form.SetWork([&](const AnalysisProgress& progress) {
        worker = std::this_thread::get_id();
        return Make_Analysis(*run.Frame, run.Buffers, nullptr, request, progress);
    });
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Анализ результатов"));
    EXPECT_EQ(form.exec(), QDialog::Accepted);
    // An unset thread id would differ from the GUI thread too, so the Ran check below is what
    // proves that the work took place.
    EXPECT_NE(worker, gui);
    EXPECT_TRUE(form.Report().Ran);
    EXPECT_EQ(run.Frame->ChannelValid[0], 1);
    EXPECT_FALSE(AnalysisFormOpen.load());
    EXPECT_FALSE(form.findChild<QLabel*>("Image_AmplNorm")->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_TRUE(form.findChild<QLabel*>("Image_MeltCurve")->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_FALSE(form.findChild<QLabel*>("Label_Operation")->text().isEmpty());
}

TEST(AnalysisResultForm, AnExceptionOfTheWorkReachesTheCallerAfterTheFormCloses) {
    TAnalysisResult_Form form(nullptr, {}, {});
    // The return type is spelled out because a body that only throws would deduce void.
    form.SetWork([](const AnalysisProgress&) -> AnalysisReport { throw std::runtime_error("no memory"); });
    // Failed work also ends in Accepted, so a caller has to look at Error() to tell the two apart.
    EXPECT_EQ(form.exec(), QDialog::Accepted);
    // Stops here on a null pointer, since rethrowing one is undefined.
    ASSERT_TRUE(form.Error());
    EXPECT_THROW(std::rethrow_exception(form.Error()), std::runtime_error);
}

TEST(AnalysisResultForm, TextsFromTheLanguageFile) {
    TAnalysisResult_Form form(nullptr, LUMORA_FIXTURE("language.eng"), {});
    form.SetWork([&](const AnalysisProgress& progress) {
        progress(AnalysisStage::Filter, 3, 10);
        progress(AnalysisStage::BaselineFit, 7, 10);
        return AnalysisReport{};
    });
    EXPECT_EQ(form.findChild<QLabel*>("FFT_Label")->text(), "Data filtering");
    EXPECT_EQ(form.exec(), QDialog::Accepted);
    EXPECT_EQ(form.windowTitle(), "Analysis of results");
    // The later report replaces the Filter one: 7 of 10 gives the (7) in the text and the bar's
    // value.
    EXPECT_EQ(form.findChild<QLabel*>("Label_Operation")->text(), "Baseline, Data fitting (7)");
    EXPECT_EQ(form.findChild<QProgressBar*>("ProgressBar")->value(), 7);
}

}  // namespace
}  // namespace lumora::ui
