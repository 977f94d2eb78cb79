// The patient report windows of the assay families, each the shared window over its report:
// TForm_BiocenoseReport (with its legend and the right-click editing of the patient values),
// TForm_HpvReport (seven families by report type), TForm_ImmunityReport, TForm_snp4 (the
// genotype report) and TForm_SNPReport (SNP and onco-genetics).
#pragma once

#include "reports/biocenosis_report.h"
#include "reports/genotype_report.h"
#include "reports/hpv_report.h"
#include "reports/immunity_report.h"
#include "reports/snp_report.h"
#include "reports/ui/patient_report_form.h"

namespace lumora {

class TForm_BiocenoseReport : public PatientReportForm {
    Q_OBJECT
public:
    explicit TForm_BiocenoseReport(AssayReportSource source, QWidget* parent = nullptr);
    BiocenoseReport& Report() { return static_cast<BiocenoseReport&>(Core()); }

    QCheckBox *Legend, *hot_line, *Histogramma;
    void Edit_MedicalInfoClick() { Edit_InfoLabClick(); }
    void HistogrammaClick() { Result_infoClick(); }
    void LegendClick();
    void frxReportClickObject(const report::PreparedObject& object, Qt::MouseButton button) override;

protected:
    void FormShown() override;
    bool ReturnsToPageAfterDialog() const override { return true; }
};

class TForm_HpvReport : public PatientReportForm {
    Q_OBJECT
public:
    TForm_HpvReport(AssayReportSource source, int reportType, int testNumber, QWidget* parent = nullptr);
    HpvReport& Report() { return static_cast<HpvReport&>(Core()); }
};

class TForm_ImmunityReport : public PatientReportForm {
    Q_OBJECT
public:
    explicit TForm_ImmunityReport(AssayReportSource source, QWidget* parent = nullptr);
    ImmunityReport& Report() { return static_cast<ImmunityReport&>(Core()); }

protected:
    // The wheel does not scroll this report's preview.
    void wheelEvent(QWheelEvent* event) override { QDialog::wheelEvent(event); }
    bool OpensOnWholePage() const override { return false; }
    int ListRows() const override { return 30; }
};

class TForm_snp4 : public PatientReportForm {
    Q_OBJECT
public:
    explicit TForm_snp4(AssayReportSource source, QWidget* parent = nullptr);
    GenotypeReport& Report() { return static_cast<GenotypeReport&>(Core()); }

protected:
    bool OpensOnWholePage() const override { return false; }
    int ListRows() const override { return 30; }
};

class TForm_SNPReport : public PatientReportForm {
    Q_OBJECT
public:
    TForm_SNPReport(AssayReportSource source, bool oncoGeneticsMode, QWidget* parent = nullptr);
    SnpReport& Report() { return static_cast<SnpReport&>(Core()); }
    QCheckBox* ResultInfo() { return Result_info; }
    // A click on the conclusion does nothing in this report.
    void frxReportClickObject(const report::PreparedObject&, Qt::MouseButton) override {}

protected:
    void FormShown() override;
    bool ReturnsToPageAfterDialog() const override { return true; }
};

}  // namespace lumora
