// TForm_XML: the LIS export form. It shows an export document (the short result XML, the export
// text or the LIS package) and saves it under a name of the user's choice; the batch LIS export
// uses it without showing it, to build the package and copy it over the target.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBrowser>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "export/lis_package.h"
#include "shell/ui/file_dialog_component.h"

namespace lumora {

struct LisFormSource {
    std::function<ExportRun()> Run;
    std::filesystem::path LanguageFile;
    // The package's switches of the further preferences (XSL, channels, full biocenosis) and
    // the kind of the chosen analysis item; the form adds its own.
    std::function<LisPackageSettings()> Settings;
    // What the package builder prepares on the frame first (the test list, the refills).
    std::function<void()> PrepareLisPackage;
    // The genotype tests met by a package, marked as exported in the test table.
    std::function<void(const std::vector<int>& tests)> MarkExported;
};

class TForm_XML : public QDialog {
    Q_OBJECT
public:
    explicit TForm_XML(LisFormSource source, QWidget* parent = nullptr);

    QTextBrowser* Web;
    QPushButton* Button_Ok;
    QPushButton* Button_Cancel;
    QCheckBox* Apply_Analysis;
    ui::FileDialogComponent* SaveDialog;

    std::string PositiveText;
    std::string NegativeText;
    std::string DialogTitle;
    std::string CaptionText;
    std::string TargetFile;
    std::string TempFile;
    int Mode = 0;
    // Why the last copy of mode 2 over the target failed; empty when it was written. The
    // dialog then ends rejected, so the batch never takes an older file for this run's.
    std::string SaveError;
    bool AddPdfImage = false;
    std::uint8_t ReportFormat = 0;

    // BuildLisPackageXml: false only when the XSL step failed (nothing written then).
    bool BuildLisPackageXml(const std::string& file);
    void BuildResultsXml(const std::string& file);

    void FormShow();
    void Button_OkClick();
    void Button_CancelClick();
    void Apply_AnalysisClick();

    // The save dialog (tests answer it): the chosen file, empty when cancelled.
    std::function<QString(const ui::FileDialogComponent& dialog)> ChooseSaveFile;
    std::function<void(QMessageBox::Icon icon, const QString& caption, const QString& text)> ShowMessage;

protected:
    void showEvent(QShowEvent* event) override;

private:
    LisPackageSettings PackageSettings() const;
    void Message(QMessageBox::Icon icon, const QString& caption, const QString& text);
    void Navigate();
    LisFormSource source_;
};

// Texts the form shows as the program always wrote them.
inline constexpr const char* kXslErrorText = "Error in XSL Transformation!";
inline constexpr const char* kFileExistsText = "Such file already exists";
inline constexpr const char* kCopyErrorText = "Error of copying of the file";

}  // namespace lumora
