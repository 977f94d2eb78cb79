/*
 * Gives each specialised report its window by building the matching report object and passing its
 * ownership to the shared PatientReportForm. The constructors then adapt the base form: titles,
 * icons, option boxes and signal connections. In the biocenosis window the Legend box is copied
 * into the report's View, which the next preparation uses, while the SNP window reports doubled
 * BRCA tests when it is shown.
 */
#include "reports/ui/assay_report_forms.h"

#include <QFileInfo>
#include <QIcon>
#include <QVBoxLayout>

#include "platform/ui/qt_text.h"
#include "shell/main_state.h"

namespace lumora {

namespace {

// The window's icon from the program folder, when the folder has it.
void SetIconFrom(QWidget* window, const std::filesystem::path& file) {
    const QString path = Q(file.string());
    if (QFileInfo::exists(path)) window->setWindowIcon(QIcon(path));
}

// The panel owns the box and deletes it. Each box goes in at index 4, so a later one lands above
// the earlier: Legend, hot_line and Histogramma end up in reverse order. The cast is unchecked, so
// the panel's layout must be a QVBoxLayout.
QCheckBox* PanelBox(QWidget* panel, const char* name, const char* text, bool checked) {
    auto* box = new QCheckBox(U(text), panel);
    box->setObjectName(name);
    box->setChecked(checked);
    static_cast<QVBoxLayout*>(panel->layout())->insertWidget(4, box);
    return box;
}

}  // namespace

// --- biocenosis ---------------------------------------------------------------------------

TForm_BiocenoseReport::TForm_BiocenoseReport(AssayReportSource source, QWidget* parent)
    : PatientReportForm(std::make_unique<BiocenoseReport>(std::move(source)), parent) {
    setWindowTitle(U("Специализированный отчёт по биоценозам"));
    Legend = PanelBox(Panel3, "Legend", "Legend", false);
    hot_line = PanelBox(Panel3, "hot_line", "hot_line", false);
    hot_line->hide();
    hot_line->setEnabled(false);
    Histogramma = PanelBox(Panel3, "Histogramma", "Гистограмма", false);
    Histogramma->hide();
    // Connections made earlier from Result_info to this window are cut, or a click would run those
    // handlers besides the one below.
    disconnect(Result_info, nullptr, this, nullptr);
    connect(Result_info, &QCheckBox::clicked, this, [this] { HistogrammaClick(); });
    connect(Histogramma, &QCheckBox::clicked, this, [this] { HistogrammaClick(); });
    connect(Legend, &QCheckBox::clicked, this, [this] { LegendClick(); });
    connect(hot_line, &QCheckBox::clicked, this, [this] { Black_WhiteClick(); });
    SaveDialog1->SetTitle(Q(Report().Text("Titul_ConvertDialog_str")));
    setWindowState(Qt::WindowMaximized);
}

void TForm_BiocenoseReport::FormShown() {
    Report().LoadActivationTexts();
    const QString caption = Q(Report().Text("Form_Caption"));
    if (!caption.isEmpty()) setWindowTitle(caption);
    // setChecked does not emit clicked, so LegendClick does not run here and View.Legend has to be
    // copied from the box afterwards.
    if (Report().AutoGeneration.Enabled) Legend->setChecked(Report().AutoGeneration.Options.Legend_Report);
    Report().View.Legend = Legend->isChecked();
}

void TForm_BiocenoseReport::LegendClick() {
    Report().View.Legend = Legend->isChecked();
    // While the box is not visible, the option is stored without preparing the report again.
    if (Legend->isVisible()) PrepareReport();
}

void TForm_BiocenoseReport::frxReportClickObject(const report::PreparedObject& object, Qt::MouseButton button) {
    if (button == Qt::RightButton && object.Tag == 100) {
        // An edit confirmed here counts as much as one through the button: it reaches the run's
        // records when the report closes.
        if (RunInformationDialog()) {
            Report().InfoChanged = true;
            if (!Report().WriteLabInfoFile()) Error(Q(Report().LabInfoFile().string()));
        }
        PageWidth_ButtonClick();
        PrepareReport();
        Timer_PageNo->start();
        // Ends here so that the same click cannot also open the conclusion editor below.
        return;
    }
    if (object.Name == "Memo_ResultAnalysis") Edit_MedicalInfoClick();
}

// --- the HPV family, immune status, genotypes ---------------------------------------------

TForm_HpvReport::TForm_HpvReport(AssayReportSource source, int reportType, int testNumber, QWidget* parent)
    : PatientReportForm(std::make_unique<HpvReport>(std::move(source), reportType, testNumber), parent) {
    SetIconFrom(this, Report().Source.ApplicationDir / Report().IconFile());
    ShowView();
    setWindowState(Qt::WindowMaximized);
}

TForm_ImmunityReport::TForm_ImmunityReport(AssayReportSource source, QWidget* parent)
    : PatientReportForm(std::make_unique<ImmunityReport>(std::move(source)), parent) {
    setWindowState(Qt::WindowMaximized);
}

TForm_snp4::TForm_snp4(AssayReportSource source, QWidget* parent)
    : PatientReportForm(std::make_unique<GenotypeReport>(std::move(source)), parent) {
    setWindowState(Qt::WindowMaximized);
}

// --- SNP and onco-genetics ----------------------------------------------------------------

TForm_SNPReport::TForm_SNPReport(AssayReportSource source, bool oncoGeneticsMode, QWidget* parent)
    : PatientReportForm(std::make_unique<SnpReport>(std::move(source), oncoGeneticsMode), parent) {
    setWindowTitle(U("Специализированный отчёт по генетическим полиморфизмам"));
    // The conclusion box goes with the black-and-white box; the form has no ODT item.
    disconnect(Result_info, nullptr, this, nullptr);
    connect(Result_info, &QCheckBox::clicked, this, [this] { Result_infoClick(); });
    SaveMenu->removeAction(ODT_format);
    SaveDialog1->SetTitle(Q(Report().Text("Titul_ConvertDialog_str")));
    if (oncoGeneticsMode) SetIconFrom(this, Report().Source.ApplicationDir / "Oncogenetics.ico");
    ShowView();
    setWindowState(Qt::WindowMaximized);
}

void TForm_SNPReport::FormShown() {
    // ShowError may be unset, so it is tested before the call. The message was composed by
    // BuildRecords while the report was constructed.
    if (!Report().DuplicateMessage.empty() && ShowError) ShowError(Q(MainForm().Messages.Error_str), Q(Report().DuplicateMessage));
}

}  // namespace lumora
