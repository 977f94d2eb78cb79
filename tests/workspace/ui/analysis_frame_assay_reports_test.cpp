// The analysis frame's assay report buttons on a loaded run: each opens its report form only in
// the analysis types it answers to, with the form's mode, and the special-report tool reaches them;
// patient information typed in a report is offered for saving before the run is left.
#include <QKeyEvent>
#include <QProgressBar>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>
#include <set>

#include "analysis_frame_fixture.h"
#include "export/export_texts.h"
#include "export/lis_batch.h"
#include "export/lis_package.h"
#include "platform/codepage.h"
#include "platform/registry.h"
#include "reports/ui/assay_report_forms.h"
#include "reports/ui/report_form.h"
#include "resultfile/result_file_writer.h"
#include "reports/ui/medic_info_form.h"
#include "shell/other_preferences_model.h"
#include "shell/text_lines.h"
#include "support/list_choice.h"
#include "testdefs/test_kinds.h"
#include "workspace/workspace_texts.h"

namespace lumora::test {
namespace {

class FrameAssayReports : public AnalysisFrameTest {
protected:
    void SetUp() override {
        AnalysisFrameTest::SetUp();
        frame_->RunAssayReportForm = [this](PatientReportForm& form) {
            kinds_.push_back(form.metaObject()->className());
            if (auto* hpv = dynamic_cast<TForm_HpvReport*>(&form)) hpvTypes_.push_back({hpv->Report().ReportType, hpv->Report().TestNumber});
            if (auto* snp = dynamic_cast<TForm_SNPReport*>(&form)) onco_.push_back(snp->Report().OncoGeneticsMode);
        };
    }
    void Press(const char* name) {
        auto* tool = frame_->findChild<QToolButton*>(name);
        ASSERT_TRUE(tool) << name;
        ASSERT_TRUE(tool->isEnabled()) << name;
        EXPECT_FALSE(tool->property("lumora_unavailable").toBool()) << name;
        tool->click();
    }
    // The batch export with a PDF picture of every sample (the LIS key's switches).
    OtherPreferenceState ExportWithPdfPictures(const std::string& protocolNumber) {
        platform::Registry registry;
        EXPECT_TRUE(registry.OpenKey(platform::RegKey(std::string(kOthersKey) + "LIS"), true));
        registry.WriteString("Add_PDF_Image", "yes");
        registry.WriteInteger("Report_Format", 0);
        registry.CloseKey();
        return ExportIntoLisFolder(protocolNumber);
    }
    std::vector<std::string> kinds_;
    std::vector<std::pair<int, int>> hpvTypes_;
    std::vector<bool> onco_;
};

TEST_F(FrameAssayReports, EachButtonOpensItsFormOnlyInItsAnalysisType) {
    Load();
    struct Case {
        const char* Button;
        int Type;
        const char* Form;  // nullptr: nothing opens
    };
    const Case cases[] = {
        {"SnpReport_ToolButton", 3, nullptr},
        {"SnpReport_ToolButton", 7, "lumora::TForm_SNPReport"},
        {"OncoGen_ToolButton", 17, "lumora::TForm_SNPReport"},
        {"HpvReport_ToolButton", 11, nullptr},
        {"HpvReport_ToolButton", 12, "lumora::TForm_HpvReport"},
        {"Qp_ToolButton", 11, "lumora::TForm_HpvReport"},
        {"AZF_ToolButton", 14, "lumora::TForm_HpvReport"},
        {"RHD_ToolButton", 15, "lumora::TForm_HpvReport"},
        {"Gender_ToolButton", 16, "lumora::TForm_HpvReport"},
        {"ImmunityReport_ToolButton", 18, "lumora::TForm_ImmunityReport"},
        {"ImmunityReport_ToolButton", 2, nullptr},
        // The run holds no biocenosis tube.
        {"BioReport_ToolButton", 10, nullptr},
    };
    for (const Case& c : cases) {
        kinds_.clear();
        frame_->Selection.CurrentAnalysis = c.Type;
        Press(c.Button);
        if (c.Form) {
            EXPECT_EQ(kinds_, std::vector<std::string>{c.Form}) << c.Button << " in " << c.Type;
        } else {
            EXPECT_TRUE(kinds_.empty()) << c.Button << " in " << c.Type;
        }
    }
    // The report types of the HPV family and the test number of the HPV report only (the test
    // list's text does not begin with one here).
    EXPECT_EQ(hpvTypes_, (std::vector<std::pair<int, int>>{{0, -1}, {1, -1}, {4, 0}, {5, 0}, {6, 0}}));
    EXPECT_EQ(onco_, (std::vector<bool>{false, true}));
}

TEST_F(FrameAssayReports, TheReportPanelOffersEachAssayReportOnItsOwnButton) {
    AnalysableRun run;
    run.TestKind = TestKind::SnpMelting;
    run.TypeMcAnalysis = 2;  // an onco-genetics test
    Load(run);
    ASSERT_EQ(frame_->Selection.CurrentAnalysis, 7);
    // The special report chooses the onco-genetics report for this run...
    ASSERT_TRUE(frame_->Tool_SpecialReport);
    frame_->Tool_SpecialReport->click();
    EXPECT_EQ(onco_, std::vector<bool>{true});
    // ...and the report panel offers the plain SNP report beside it.
    QToolButton* opener = frame_->Tool_Instr[6];
    ASSERT_TRUE(opener->isVisible());
    opener->click();
    QFrame* panel = frame_->Panel_Instr_[6];
    ASSERT_TRUE(WaitUntil([&] { return panel->isVisible(); }));
    auto* snp = frame_->findChild<QToolButton*>("SnpReport_ToolButton");
    ASSERT_TRUE(snp);
    EXPECT_TRUE(snp->isVisible());
    Press("SnpReport_ToolButton");
    EXPECT_EQ(onco_, (std::vector<bool>{true, false}));
}

// A run the Parts give no special report for: the special-report tool and a report button of
// another family open nothing, and each says so beside the place the user pressed.
TEST_F(FrameAssayReports, AReportTheRunHasNoneOfSaysSoWhereItWasPressed) {
    const std::string none = AnalysisViewText("NoSpecialReport_str", MainForm().LanguageFile);
    const std::string other = AnalysisViewText("ReportOtherAnalysis_str", MainForm().LanguageFile);
    ASSERT_FALSE(none.empty() || other.empty());
    const auto noteAfterClick = [&](QWidget* pressed) {
        QToolTip::hideText();
        EXPECT_TRUE(WaitUntil([] { return !QToolTip::isVisible(); }));
        QTest::mouseClick(pressed, Qt::LeftButton);
        EXPECT_TRUE(WaitUntil([] { return QToolTip::isVisible(); })) << pressed->objectName().toStdString();
        const QString note = QToolTip::text();
        QToolTip::hideText();
        return note.toStdString();
    };
    struct Case {
        int Kind;
        int Type;
    };
    for (const Case c : {Case{TestKind::Quantitative, 1}, Case{TestKind::SnpTwoDyes, 5}}) {
        AnalysableRun run;
        run.TestKind = c.Kind;
        Load(run);
        ASSERT_EQ(frame_->Selection.CurrentAnalysis, c.Type);
        kinds_.clear();
        ASSERT_TRUE(frame_->Tool_SpecialReport->isVisible());
        EXPECT_EQ(noteAfterClick(frame_->Tool_SpecialReport), none) << "analysis type " << c.Type;

        // The report panel's HPV report is for HPV runs: it says so and names the run's analysis.
        frame_->Tool_Instr[6]->click();
        QFrame* panel = frame_->Panel_Instr_[6];
        ASSERT_TRUE(WaitUntil([&] { return panel->isVisible() && panel->width() == panel->property("fullWidth").toInt(); }));
        auto* hpv = frame_->findChild<QToolButton*>("HpvReport_ToolButton");
        ASSERT_TRUE(hpv && hpv->isVisible());
        const std::string note = noteAfterClick(hpv);
        EXPECT_EQ(note.rfind(other, 0), 0u) << note;
        EXPECT_NE(note.find(TrimText(frame_->TypeANALYSIS->currentText().toStdString())), std::string::npos) << note;
        EXPECT_TRUE(kinds_.empty()) << "analysis type " << c.Type;
        panel->hide();
    }
}

// The report panel shows each report button under the name of what it opens, whole: the
// English captions fit the opened panel.
TEST_F(FrameAssayReports, TheReportPanelShowsEachButtonWholeUnderItsOwnName) {
    AnalysableRun run;
    run.TestKind = TestKind::SnpMelting;
    Load(run);
    frame_->Tool_Instr[6]->click();
    QFrame* panel = frame_->Panel_Instr_[6];
    ASSERT_TRUE(WaitUntil([&] { return panel->isVisible() && panel->width() == panel->property("fullWidth").toInt(); }));
    std::set<QString> captions;
    const auto buttons = panel->findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), 11);
    for (const QToolButton* b : buttons) {
        const std::string name = b->objectName().toStdString();
        captions.insert(b->text());
        const QRect inPanel(b->mapTo(panel, QPoint(0, 0)), b->size());
        EXPECT_TRUE(panel->rect().contains(inPanel)) << name << " lies outside the panel";
        EXPECT_GE(b->width(), b->sizeHint().width()) << name << " \"" << b->text().toStdString() << "\" cut";
    }
    EXPECT_EQ(captions.size(), 11u) << "two buttons under one caption";
}

// The raw-data view empties every result (no threshold cycle, no verdict): neither the general
// report nor an assay report is made of it; each button says why. Back on an analysis method the
// reports open again.
TEST_F(FrameAssayReports, TheRawDataViewMakesNoReportAndSaysWhy) {
    int reports = 0;
    frame_->RunReportForm = [&](TForm_Report&) { ++reports; };
    AnalysableRun run;
    run.TestKind = TestKind::SnpMelting;
    const std::string file = Load(run);
    ASSERT_EQ(frame_->Selection.CurrentAnalysis, 7);
    const std::string refused = ExportText(kAnalysisViewFormName, "ReportRawDataView_str", MainForm().LanguageFile) + "\r\n" + file;
    ASSERT_FALSE(refused.empty());
    frame_->Tool_Instr[6]->click();
    QFrame* panel = frame_->Panel_Instr_[6];
    ASSERT_TRUE(WaitUntil([&] { return panel->isVisible(); }));
    const auto pressBoth = [&] {
        boxes_.clear();
        QTest::mouseClick(frame_->Make_Report, Qt::LeftButton);
        Press("SnpReport_ToolButton");
    };
    pressBoth();
    ASSERT_EQ(reports, 1);
    ASSERT_EQ(kinds_.size(), 1u);
    EXPECT_TRUE(boxes_.empty());
    const int analysed = frame_->Cp_Ct_Method->currentIndex();
    ASSERT_NE(analysed, 0);
    ASSERT_TRUE(ClickListItem(frame_->Cp_Ct_Method, 0));
    ASSERT_EQ(frame_->Cp_Ct_Method->currentIndex(), 0);
    pressBoth();
    EXPECT_EQ(reports, 1) << "the general report was made of the raw-data view";
    EXPECT_EQ(kinds_.size(), 1u) << "the SNP report was made of the raw-data view";
    EXPECT_EQ(boxes_, (std::vector<std::string>{refused, refused}));
    ASSERT_TRUE(ClickListItem(frame_->Cp_Ct_Method, analysed));
    pressBoth();
    EXPECT_EQ(reports, 2);
    EXPECT_EQ(kinds_.size(), 2u);
    EXPECT_TRUE(boxes_.empty());
}

// The report panel opens beside the tool bar, and in a frame too narrow for it on that side it
// stays inside the frame: every button can be reached.
TEST_F(FrameAssayReports, TheReportPanelStaysInsideANarrowFrame) {
    AnalysableRun run;
    run.TestKind = TestKind::SnpTwoDyes;
    Load(run);
    for (const QSize size : {QSize(1300, 800), QSize(915, 560)}) {
        SCOPED_TRACE(size.width());
        frame_->resize(size);
        QApplication::processEvents();
        QFrame* panel = frame_->Panel_Instr_[6];
        panel->hide();
        // The panel is placed beside the bar where the bar stands when the panel opens (a loaded
        // machine may still be laying the resized frame out afterwards).
        const QRect bar(frame_->Panel_Instr->mapTo(frame_.get(), QPoint(0, 0)), frame_->Panel_Instr->size());
        frame_->Tool_Instr[6]->click();
        ASSERT_TRUE(WaitUntil([&] { return panel->isVisible() && panel->width() == panel->property("fullWidth").toInt(); }));
        if (bar.left() - panel->width() - 2 >= 0) {
            EXPECT_EQ(panel->geometry().right(), bar.left() - 3) << "ends beside the tool bar";
        }
        for (QToolButton* b : panel->findChildren<QToolButton*>()) {
            const QRect inFrame(b->mapTo(frame_.get(), QPoint(0, 0)), b->size());
            EXPECT_TRUE(frame_->rect().contains(inFrame)) << b->objectName().toStdString() << " lies outside the frame";
        }
    }
}

TEST_F(FrameAssayReports, TheBiocenosisReportOpensForARunWithABiocenosisTube) {
    AnalysableRun run;
    run.TestKind = TestKind::Biocenose;
    Load(run);
    frame_->Selection.CurrentAnalysis = 10;
    int samples = -1;
    std::size_t pages = 0;
    frame_->RunAssayReportForm = [&](PatientReportForm& form) {
        kinds_.push_back(form.metaObject()->className());
        form.show();
        ASSERT_TRUE(WaitUntil([&] {
            QApplication::processEvents();
            return form.Preparations() >= 1 && form.Panel3->isEnabled();
        }));
        samples = form.List_Sample->count();
        pages = form.Prepared()->Pages.size();
        form.close();
    };
    Press("BioReport_ToolButton");
    ASSERT_EQ(kinds_, std::vector<std::string>{"lumora::TForm_BiocenoseReport"});
    // The report reads the frame's samples: one page for each.
    EXPECT_GT(samples, 0);
    EXPECT_EQ(pages, static_cast<std::size_t>(samples));
    // The special-report tool presses the button of the analysis type.
    ASSERT_TRUE(frame_->Tool_SpecialReport);
    frame_->Tool_SpecialReport->click();
    EXPECT_EQ(kinds_.size(), 2u);
    // Without a run nothing opens.
    frame_->Data.PointsCount = 0;
    Press("BioReport_ToolButton");
    EXPECT_EQ(kinds_.size(), 2u);
}

TEST_F(FrameAssayReports, TheLisExportCarriesABiocenosisReportOfEverySample) {
    AnalysableRun run;
    run.TestKind = TestKind::Biocenose;
    Load(run);
    const OtherPreferenceState saved = ExportWithPdfPictures("78");
    int samples = -1;
    int pictures = -1;
    frame_->RunAssayReportForm = [&](PatientReportForm& form) {
        kinds_.push_back(form.metaObject()->className());
        samples = form.Core().ResultCount();
        form.show();
        ASSERT_TRUE(WaitUntil([&] {
            QApplication::processEvents();
            return !form.isVisible();
        }));
        pictures = 0;
        for (const auto& entry : std::filesystem::directory_iterator(LisPictureFolder()))
            if (entry.path().extension() == ".pdf") ++pictures;
    };
    EXPECT_TRUE(frame_->ExportQuorvexLIS_ButtonClick());
    OtherPreferences() = saved;
    // The batch window wrote one PDF a sample into the picture folder, and the package holds them.
    ASSERT_EQ(kinds_, std::vector<std::string>{"lumora::TForm_BiocenoseReport"});
    EXPECT_GT(samples, 0);
    EXPECT_EQ(pictures, samples);
    const std::string package = ReadFileBytes(dir_ / "lis" / "78.xml");
    EXPECT_NE(package.find("JVBERi0"), std::string::npos) << "a PDF in base64";
}

// Esc on the batch's progress bar ends the batch before the last samples' pictures: the export
// fails naming the samples left out, and the package of the export before stays as it was.
TEST_F(FrameAssayReports, ABatchEndedWithEscIsAFailedExportThatLeavesTheOlderPackage) {
    // Every tube a sample of its own.
    AnalysableRun spec;
    spec.TestKind = TestKind::Biocenose;
    SampleRun run = AnalysableSampleRun(spec);
    for (int t = 0; t < spec.UsedTubes; ++t) run.Content.Tubes.Copy[static_cast<std::size_t>(t)] = ((t + 1) << 8) | ((t + 1) & 1);
    const std::string file = (dir_ / "samples.r96").string();
    WriteFileBytes(file, BuildResultFileBytes(SavingSource(run)).bytes);
    frame_->ChooseOpenFile = [file](const ui::FileDialogComponent&) { return QString::fromStdString(file); };
    frame_->Open_ResultClick("Open_Result");
    ASSERT_TRUE(frame_->Analysed());
    // The older package: the export without pictures.
    const OtherPreferenceState saved = ExportIntoLisFolder("82");
    ASSERT_TRUE(frame_->ExportQuorvexLIS_ButtonClick());
    const std::filesystem::path target = dir_ / "lis" / "82.xml";
    const std::string older = ReadFileBytes(target);
    ASSERT_FALSE(older.empty());
    ExportWithPdfPictures("82");
    std::vector<std::string> samples;
    frame_->RunAssayReportForm = [&](PatientReportForm& form) {
        for (int i = 0; i < form.Core().ResultCount(); ++i) samples.push_back(form.Core().ListText(i));
        form.show();
        // Esc once the first sample's picture is written.
        ASSERT_TRUE(form.BatchProgress);
        QObject::connect(form.BatchProgress, &QProgressBar::valueChanged, &form, [&form](int value) {
            if (value == 2) QCoreApplication::postEvent(&form, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        });
        ASSERT_TRUE(WaitUntil(
            [&] {
                QApplication::processEvents();
                return !form.isVisible();
            },
            120000));
    };
    boxes_.clear();
    EXPECT_FALSE(frame_->ExportQuorvexLIS_ButtonClick());
    OtherPreferences() = saved;
    ASSERT_GT(samples.size(), 2u);
    EXPECT_EQ(ReadFileBytes(target), older);
    ASSERT_EQ(boxes_.size(), 1u);
    // Each sample either has its picture, made before the Esc, or is named as left out; the
    // first came before it, the last after.
    const std::string reason = ExportText(kAnalysisViewFormName, "BatchEndedEarly_str", MainForm().LanguageFile);
    const std::vector<ReportPicture> pictures = ListReportPictures(LisPictureFolder());
    std::vector<bool> named;
    for (const std::string& sample : samples) {
        const bool pictured =
            std::any_of(pictures.begin(), pictures.end(), [&](const ReportPicture& p) { return p.Sample == sample; });
        named.push_back(boxes_[0].find("\r\n" + sample + ": " + reason + "\r\n") != std::string::npos);
        EXPECT_NE(pictured, named.back()) << sample << " in " << boxes_[0];
    }
    EXPECT_FALSE(named[0]);
    EXPECT_TRUE(named.back());
    EXPECT_NE(boxes_[0].find(target.string()), std::string::npos) << boxes_[0];
}

TEST_F(FrameAssayReports, TheLisPackageKeepsASampleNameThatNoFileNameCouldHold) {
    AnalysableRun run;
    run.TestKind = TestKind::Biocenose;
    run.Names = {"12/5"};
    Load(run);
    // The patient as the information dialog leaves it in the run's records.
    bool typed = false;
    for (Medic_Info& m : MainForm().MedicInfoList) {
        if (m.name != "12/5") continue;
        m.patient = "Petrov P.";
        typed = true;
    }
    ASSERT_TRUE(typed) << "the load keeps a record of every sample";
    const OtherPreferenceState saved = ExportWithPdfPictures("79");
    frame_->RunAssayReportForm = [&](PatientReportForm& form) {
        form.show();
        ASSERT_TRUE(WaitUntil([&] {
            QApplication::processEvents();
            return !form.isVisible();
        }));
    };
    EXPECT_TRUE(frame_->ExportQuorvexLIS_ButtonClick());
    OtherPreferences() = saved;
    const std::string package = platform::Cp1251ToUtf8(ReadFileBytes(dir_ / "lis" / "79.xml"));
    // The sample keeps its patient record and its test.
    const std::size_t sample = package.find("<sample name=\"12/5\"");
    ASSERT_NE(sample, std::string::npos) << package.substr(0, 2000);
    const std::string element = package.substr(sample, package.find("</sample>", sample) - sample);
    EXPECT_NE(element.find("patient=\"Petrov P.\""), std::string::npos) << element.substr(0, 400);
    EXPECT_NE(element.find("<test id=\"" + std::string(kAnalysableTestName) + "\"/>"), std::string::npos)
        << element.substr(0, 400);
}

TEST_F(FrameAssayReports, PatientInformationTypedAfterASaveIsOfferedForSavingBeforeAnotherRunOpens) {
    AnalysableRun run;
    run.TestKind = TestKind::Biocenose;
    const std::string first = Load(run);
    frame_->Selection.CurrentAnalysis = 10;
    // The run was saved once before the patient information is typed.
    frame_->ChooseSaveFile = [&](const ui::FileDialogComponent&, const QString&) { return QString::fromStdString(first); };
    frame_->ConfirmOverwrite = [](const QString&) { return true; };
    ASSERT_TRUE(frame_->SaveResult_ButtonClick("Tool_Save"));
    const std::string firstBytes = ReadFileBytes(first);
    ASSERT_FALSE(frame_->IsProtocolChanged());
    // The report opened from its button; with `edit` a patient name is typed into the
    // information dialog and confirmed before the report is closed.
    const auto report = [&](bool edit) {
        frame_->RunAssayReportForm = [edit](PatientReportForm& form) {
            form.RunMedicInfo = [](TForm_MedicInfo& dialog) {
                dialog.show();
                dialog.Edits[2]->selectAll();
                dialog.Edits[2]->insert("Ivanova Anna");
                dialog.Ok->click();
                return dialog.result();
            };
            form.show();
            ASSERT_TRUE(WaitUntil([&] {
                QApplication::processEvents();
                return form.Preparations() >= 1 && form.Panel3->isEnabled();
            }));
            if (edit) {
                form.Edit_InfoLab->click();
                ASSERT_TRUE(WaitUntil([&] {
                    QApplication::processEvents();
                    return form.Panel3->isEnabled();
                }));
            }
            form.close();
        };
        Press("BioReport_ToolButton");
    };
    report(true);
    EXPECT_TRUE(frame_->IsProtocolChanged());
    // A later report closed without an edit leaves the edits of the first one to be saved.
    report(false);
    EXPECT_TRUE(frame_->IsProtocolChanged());

    const std::string second = (dir_.Path() / "second.r96").string();
    WriteFileBytes(second, AnalysableResultFileBytes(run));
    frame_->ChooseOpenFile = [&](const ui::FileDialogComponent&) { return QString::fromStdString(second); };
    int asked = 0;
    QMessageBox::StandardButton answer = QMessageBox::Cancel;
    frame_->AskSaveChanges = [&](const QString&, const QString&) {
        ++asked;
        return answer;
    };
    frame_->Open_ResultClick("Open_Result");
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(frame_->Data.ResultFileName, first);
    // Yes, and the save dialog cancelled: the run and its edits stay.
    answer = QMessageBox::Yes;
    frame_->ChooseSaveFile = [](const ui::FileDialogComponent&, const QString&) { return QString(); };
    frame_->Open_ResultClick("Open_Result");
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(frame_->Data.ResultFileName, first);
    EXPECT_TRUE(frame_->IsProtocolChanged());
    EXPECT_EQ(ReadFileBytes(first), firstBytes);
    // Yes and saved over the open file: the other run opens, and the saved file brings the
    // patient back when it is read again.
    frame_->ChooseSaveFile = [](const ui::FileDialogComponent&, const QString& name) { return name; };
    frame_->ConfirmOverwrite = [](const QString&) { return true; };
    frame_->Open_ResultClick("Open_Result");
    EXPECT_EQ(asked, 3);
    ASSERT_EQ(frame_->Data.ResultFileName, second);
    EXPECT_FALSE(frame_->IsProtocolChanged());
    frame_->ChooseOpenFile = [&](const ui::FileDialogComponent&) { return QString::fromStdString(first); };
    frame_->Open_ResultClick("Open_Result");
    ASSERT_EQ(frame_->Data.ResultFileName, first);
    const MedicInfoList& records = MainForm().MedicInfoList;
    EXPECT_TRUE(std::any_of(records.begin(), records.end(), [](const Medic_Info& r) { return r.patient == "Ivanova Anna"; }));
    EXPECT_EQ(asked, 3);
}

}  // namespace
}  // namespace lumora::test
