#include "workspace/ui/analysis_pcr.h"

#include <QVBoxLayout>

#include "platform/version_constants.h"
#include "resultfile/load_procedure.h"
#include "shell/main_state.h"
#include "shell/preferences.h"
#include "shell/ui/localize_form.h"

namespace lumora {

TAnalysisPCR::TAnalysisPCR(QWidget* parent) : QWidget(parent) {
    setObjectName("AnalysisPCR1");
    ui::MarkAsFrame(this);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    OperatorCurrentResult = new QLabel(this);
    OperatorCurrentResult->setObjectName("OperatorCurrentResult");
    DateCurrentResult = new QLabel(this);
    DateCurrentResult->setObjectName("DateCurrentResult");
    Test_Label = new QLabel(this);
    Test_Label->setObjectName("Test_Label");
    Label_TestedVer = new QLabel(this);
    Label_TestedVer->setObjectName("Label_TestedVer");
    Label_TestedVer->hide();
    TypeANALYSIS = new QComboBox(this);
    TypeANALYSIS->setObjectName("TypeANALYSIS");
    Open_CurrentResult = new QPushButton(this);
    Open_CurrentResult->setObjectName("Open_CurrentResult");
    Open_CurrentResult->setEnabled(false);
    Tool_Save = new QPushButton(this);
    Tool_Save->setObjectName("Tool_Save");
    Tool_Save->setEnabled(false);
    Open_CurrentResult->setText(tr("Current result"));
    Tool_Save->setText(tr("Save"));
    for (QWidget* w : std::initializer_list<QWidget*>{Open_CurrentResult, Tool_Save, OperatorCurrentResult,
                                                      DateCurrentResult, Test_Label, Label_TestedVer, TypeANALYSIS})
        top->addWidget(w);
    top->addStretch();
    layout->addLayout(top);
    Method_Analysis = new QTabWidget(this);
    Method_Analysis->setObjectName("Method_Analysis");
    for (const char* page : {"Relative", "Absolute", "Qualitative", "GMI", "Mutation"}) {
        auto* w = new QLabel(QString::fromUtf8(kResultReaderMissingText).chopped(2), Method_Analysis);
        w->setAlignment(Qt::AlignCenter);
        Method_Analysis->addTab(w, page);
    }
    layout->addWidget(Method_Analysis, 1);
    Timer_OpenFile = new QTimer(this);
    Timer_OpenFile->setObjectName("Timer_OpenFile");
    Timer_OpenFile->setSingleShot(true);
    Timer_Validity = new QTimer(this);
    Timer_Validity->setObjectName("Timer_Validity");
    Timer_RunningString = new QTimer(this);
    Timer_RunningString->setObjectName("Timer_RunningString");
    PopupMenu_LastResult = new QMenu(this);
    PopupMenu_LastResult->setObjectName("PopupMenu_LastResult");
    auto toggle = [this](QToolButton*& button, const char* name, const char* caption) {
        button = new QToolButton(this);
        button->setObjectName(name);
        button->setText(QString::fromUtf8(caption));
        button->setCheckable(true);
        button->hide();
    };
    toggle(Filter_o, "Filter_o", "FFT");
    toggle(Filter_c, "Filter_c", "FFT");
    toggle(Filter_q, "Filter_q", "FFT");
    toggle(BaseLine_o, "BaseLine_o", "Б");
    toggle(BaseLine_c, "BaseLine_c", "Б");
    toggle(BaseLine_q, "BaseLine_q", "Б");
    toggle(BaseLine_GMI, "BaseLine_GMI", "Б");
    toggle(BaseLine_Button, "BaseLine_Button", "Б");
    toggle(Fit_o, "Fit_o", "Ф");
    toggle(Fit_c, "Fit_c", "Ф");
    toggle(Fit_q, "Fit_q", "Ф");
    toggle(Fit_GMI, "Fit_GMI", "Ф");
    toggle(Fit_Button, "Fit_Button", "Ф");
    toggle(Tool_Fit, "Tool_Fit", "Ф");
    toggle(ANorm_o, "ANorm_o", "А");
    toggle(ANorm_c, "ANorm_c", "А");
    toggle(ANorm_GMI, "ANorm_GMI", "А");
    toggle(ANorm_Button, "ANorm_Button", "А");
    Type_relativeC = new ui::RadioGroup(this);
    Type_relativeC->setObjectName("Type_relativeC");
    Type_relativeC->setToolTip(QString::fromUtf8("Критерий выбора базовой пробирки"));
    Type_relativeC->SetItems({"max Cp", "min Cp", QString::fromUtf8("свой выбор   ")});
    Type_relativeC->SetItemIndex(0);
    Type_relativeC->hide();
    connect(Type_relativeC, &ui::RadioGroup::Clicked, this, [this] { Type_relativeCClick(); });

    connect(Timer_OpenFile, &QTimer::timeout, this, [this] {
        Timer_OpenFile->stop();
        std::string error;
        const std::string file = MainForm().CurrentRunFile;
        if (!OpenResultFile(file, error)) emit OpenFailed(QString::fromStdString(file), QString::fromStdString(error));
    });
}

void TAnalysisPCR::Type_relativeCClick() { Reference_ANALYSIS = Type_relativeC->ItemIndex(); }

void TAnalysisPCR::AppendRecentResult(const std::string& path) {
    QAction* item = PopupMenu_LastResult->addAction(QString::fromStdString(path));
    item->setObjectName(QString("LastResult_%1").arg(PopupMenu_LastResult->actions().size() - 1));
}

std::vector<std::string> TAnalysisPCR::RecentResults() const {
    std::vector<std::string> items;
    for (const QAction* action : PopupMenu_LastResult->actions()) items.push_back(action->text().toStdString());
    return items;
}

bool TAnalysisPCR::OpenResultFile(const std::string& path, std::string& error) {
    LoadRequest request;
    request.Path = path;
    request.Sender = LoadSender::CurrentRun;
    request.DeviceType = LoadedRun().Loaded ? LoadedRun().DeviceType : 0;
    request.ProgramVersion = platform::kVersionMajor + platform::kVersionMinor / 10.0;
    const LoadOutcome outcome = LoadResultFile(request, ProgramLoadTargets(Data, ReportForms));
    switch (outcome.status) {
        case LoadOutcome::Status::Loaded: return true;
        case LoadOutcome::Status::FileAbsent: error = std::string(kFileAbsentText) + " " + path; break;
        case LoadOutcome::Status::NewerVersion:
            error = path + ": the file was written by a newer version (" + std::to_string(outcome.NewerVersion) + ")";
            break;
        case LoadOutcome::Status::Failed: error = std::string(kOpenErrorText) + "\n" + outcome.Problem; break;
    }
    return false;
}

void TAnalysisPCR::AddRecentResult(const std::string& path) {
    RecentResultList list;
    for (const QAction* action : PopupMenu_LastResult->actions()) list.Append(action->text().toStdString());
    list.Add(path);
    PopupMenu_LastResult->clear();
    for (const auto& caption : list.Captions()) AppendRecentResult(caption);
}

}  // namespace lumora
