/*
 * Shows an export document before it is saved. Showing the dialog runs FormShow, which for the XML
 * modes builds the document into TempFile, and Navigate then loads that file into the viewer; the
 * OK button copies the same file to its destination without building it again. Mode therefore has
 * to be set before the dialog is shown, as do TempFile and, for mode 2, TargetFile. ShowMessage
 * and ChooseSaveFile, when set, stand in for the message boxes and file dialogs.
 */
#include "export/ui/form_xml.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cstdio>
#include <system_error>

#include "export/lis_batch.h"
#include "platform/codepage.h"
#include "platform/file_io.h"
#include "platform/registry.h"
#include "platform/ui/qt_text.h"
#include "shell/ui/localize_form.h"
#include "shell/ui/save_dialog.h"

namespace lumora {

namespace {

// Only the part after the last dot is replaced: "run.a.txt" with ".xml" gives "run.a.xml", and a
// name without an extension gets one added.
std::filesystem::path WithExtension(const std::filesystem::path& file, const char* extension) {
    std::filesystem::path p = file;
    return p.replace_extension(extension);
}

}  // namespace

TForm_XML::TForm_XML(LisFormSource source, QWidget* parent) : QDialog(parent), source_(std::move(source)) {
    setObjectName("Form_XML");
    setWindowTitle("XML");
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(539, 284);
    QFont font("Tahoma");
    font.setPixelSize(11);
    setFont(font);
    auto* layout = new QVBoxLayout(this);
    Web = new QTextBrowser(this);
    Web->setObjectName("Web");
    Web->setMinimumSize(523, 241);
    layout->addWidget(Web, 1);
    auto* row = new QHBoxLayout;
    Apply_Analysis = new QCheckBox(QString::fromUtf8("Применить полный анализ"), this);
    Apply_Analysis->setObjectName("Apply_Analysis");
    // The box starts hidden, and PackageSettings ignores it while it is not visible.
    Apply_Analysis->hide();
    Button_Ok = new QPushButton(QString::fromUtf8("Сохранить"), this);
    Button_Ok->setObjectName("Button_Ok");
    Button_Cancel = new QPushButton(QString::fromUtf8("Отмена"), this);
    Button_Cancel->setObjectName("Button_Cancel");
    for (QWidget* w : {static_cast<QWidget*>(Apply_Analysis), static_cast<QWidget*>(Button_Ok), static_cast<QWidget*>(Button_Cancel)})
        w->setCursor(Qt::PointingHandCursor);
    row->addWidget(Apply_Analysis);
    row->addStretch();
    row->addWidget(Button_Ok);
    row->addWidget(Button_Cancel);
    layout->addLayout(row);
    SaveDialog = new ui::FileDialogComponent(this);
    SaveDialog->setObjectName("SaveDialog");
    SaveDialog->SetFilter("XML files (*.xml)|*.xml");
    SaveDialog->SetTitle(QString::fromUtf8("Сохранить как XML файл"));
    connect(Button_Ok, &QPushButton::clicked, this, &TForm_XML::Button_OkClick);
    connect(Button_Cancel, &QPushButton::clicked, this, &TForm_XML::Button_CancelClick);
    connect(Apply_Analysis, &QCheckBox::clicked, this, &TForm_XML::Apply_AnalysisClick);
    ui::LocalizeForm(this, source_.LanguageFile);
    // The two switches of the LIS key that decide the report pages of the package.
    try {
        platform::Registry registry;
        const LisExportChoice choice = ReadLisExportSettings(registry);
        AddPdfImage = choice.Pictures;
        ReportFormat = static_cast<std::uint8_t>(choice.Format);
    } catch (const std::exception&) {
        // Both values are reset together, so a failed read cannot leave pictures switched on with
        // a format that was not read.
        AddPdfImage = false;
        ReportFormat = 0;
    }
}

void TForm_XML::Message(QMessageBox::Icon icon, const QString& caption, const QString& text) {
    if (ShowMessage) ShowMessage(icon, caption, text);
    else QMessageBox(icon, caption, text, QMessageBox::Ok, this).exec();
}

// Starts from the caller's settings and overwrites the fields this dialog owns. The check box can
// only switch the full analysis on; when it is clear or hidden, the caller's own value stands.
LisPackageSettings TForm_XML::PackageSettings() const {
    LisPackageSettings s = source_.Settings ? source_.Settings() : LisPackageSettings{};
    s.Mode = Mode;
    s.AddPdfImage = AddPdfImage;
    s.ReportFormat = ReportFormat;
    s.PositiveText = PositiveText;
    s.NegativeText = NegativeText;
    if (Apply_Analysis->isVisible() && Apply_Analysis->isChecked()) s.FullBiocenoseAnalysis = true;
    return s;
}

bool TForm_XML::BuildLisPackageXml(const std::string& file) {
    // This runs before the settings and the run are fetched, so whatever it prepares is in place
    // when they are read.
    if (source_.PrepareLisPackage) source_.PrepareLisPackage();
    const LisPackageSettings settings = PackageSettings();
    std::string text;
    try {
        const LisPackage package = BuildLisPackageDocument(source_.Run(), settings);
        // Tests are marked as soon as the document is built, before the stylesheet step, so the
        // marks remain even if that step fails.
        if (source_.MarkExported && !package.ExportedTests.empty()) source_.MarkExported(package.ExportedTests);
        try {
            text = LisPackageText(package, settings);
        } catch (const platform::XmlError& error) {
            std::fprintf(stderr, "%s\n", error.what());
            Message(QMessageBox::Critical, QString(), kXslErrorText);
            // Nothing has been written at this point, so the file keeps its earlier content.
            return false;
        }
    } catch (const std::bad_alloc&) {
        Message(QMessageBox::Critical, QString(), "Out of memory!");
        return true;
    }
    try {
        platform::WriteFileAtomically(file, text);
    } catch (const platform::FileError& error) {
        Message(QMessageBox::Critical, QString(), Q(error.what()));
    }
    return true;
}

void TForm_XML::BuildResultsXml(const std::string& file) {
    const LisPackageSettings settings = PackageSettings();
    try {
        platform::WriteFileAtomically(file, ResultsXmlText(source_.Run(), settings));
    } catch (const platform::FileError& error) {
        Message(QMessageBox::Critical, QString(), Q(error.what()));
    }
}

void TForm_XML::showEvent(QShowEvent* event) {
    // The base class handles the event first; the document is then built again each time the
    // dialog is shown.
    QDialog::showEvent(event);
    FormShow();
}

void TForm_XML::FormShow() {
    // These two words must be read before a document is built, because PackageSettings copies them
    // into the settings the builders use.
    PositiveText = ui::GetMessageText(nullptr, "PositiveResult_str", source_.LanguageFile).toStdString();
    NegativeText = ui::GetMessageText(nullptr, "NegativeResult_str", source_.LanguageFile).toStdString();
    const auto text = [this](const char* key) { return ui::GetMessageText(this, key, source_.LanguageFile).toStdString(); };
    switch (Mode) {
        case 0:
            CaptionText = text("XML_Caption_str");
            BuildResultsXml(TempFile);
            DialogTitle = text("SaveDialog_str");
            break;
        // Nothing is built in this mode: the viewer shows what TempFile already holds, so the
        // caller has to write it beforehand.
        case 1:
            CaptionText = text("TXT_Caption_str");
            DialogTitle = text("SaveDialogTXT_str");
            break;
        default:
            CaptionText = text("XML_Caption_str");
            BuildLisPackageXml(TempFile);
            DialogTitle = text("SaveDialog_str");
            break;
    }
    if (!CaptionText.empty()) setWindowTitle(Q(CaptionText));
    Navigate();
}

void TForm_XML::Navigate() {
    // A file that cannot be read gives an empty viewer and no message.
    const std::optional<std::string> bytes = platform::TryReadFileBytes(TempFile);
    // The documents are code page 1251 (a stylesheet's own encoding shows as it is).
    Web->setPlainText(bytes ? Q(platform::Cp1251ToUtf8(*bytes)) : QString());
}

void TForm_XML::Button_OkClick() {
    SaveDialog->SetTitle(Q(DialogTitle));
    SaveDialog->SetFilter(Mode == 1 ? "TXT files (*.txt)|*.txt" : "XML files (*.xml)|*.xml");
    std::error_code ec;
    // The package goes to the preset TargetFile, so no file dialog opens. Its extension is forced
    // to ".xml".
    if (Mode == 2) {
        // The old package stays whole until the new one replaces it; a copy that failed
        // leaves it as it was and ends the dialog rejected, with the reason kept.
        SaveError.clear();
        try {
            platform::CopyFileAtomically(TempFile, WithExtension(TargetFile, ".xml"));
        } catch (const platform::FileError& error) {
            SaveError = error.what();
            std::fprintf(stderr, "LIS package: %s\n", error.what());
            reject();
            return;
        }
        accept();
        return;
    }
    QString chosen;
    if (ChooseSaveFile) {
        chosen = ChooseSaveFile(*SaveDialog);
    } else if (Mode == 0) {
        chosen = ui::RunSaveDialog(this, *SaveDialog, ".xml");
    } else {
        // Qt's overwrite question is turned off because the name that counts is the one with
        // ".txt", which is known only after the extension is replaced; that name is checked
        // further down.
        chosen = QFileDialog::getSaveFileName(this, SaveDialog->Title(), SaveDialog->InitialDir(), SaveDialog->QtFilter(),
                                              nullptr, QFileDialog::DontConfirmOverwrite);
    }
    // An empty name means the user cancelled the file dialog, which closes this dialog as
    // rejected.
    if (chosen.isEmpty()) {
        reject();
        return;
    }
    const std::filesystem::path name = chosen.toStdString();
    if (Mode == 0) {
        try {
            platform::CopyFileAtomically(TempFile, WithExtension(name, ".xml"));
        } catch (const platform::FileError&) {
            // A failed copy is reported, and the dialog still closes as accepted.
            Message(QMessageBox::Critical, "Eror", kCopyErrorText);
        }
        accept();
        return;
    }
    // The text is first copied beside its destination and then renamed, so the ".txt" name does
    // not appear with half a file. Choosing "run.csv" uses "run.tmp" and then "run.txt".
    const std::filesystem::path temporary = WithExtension(name, ".tmp");
    const std::filesystem::path text = WithExtension(name, ".txt");
    std::filesystem::copy_file(TempFile, temporary, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
        Message(QMessageBox::Critical, "Eror", kCopyErrorText);
        accept();
        return;
    }
    // An existing text file is not replaced: the temporary copy is removed and the dialog stays
    // open, so the user can press the button again and choose another name.
    if (std::filesystem::exists(text, ec)) {
        std::filesystem::remove(temporary, ec);
        Message(QMessageBox::Warning, "Attention", kFileExistsText);
        return;
    }
    std::filesystem::rename(temporary, text, ec);
    if (ec) Message(QMessageBox::Critical, "Eror", kCopyErrorText);
    accept();
}

void TForm_XML::Button_CancelClick() { reject(); }

void TForm_XML::Apply_AnalysisClick() {
    // Qt sends clicked after the box has changed state, so the rebuilt package already follows the
    // new choice. The viewer must be reloaded afterwards, as it holds only a copy of the file's
    // text.
    BuildLisPackageXml(TempFile);
    Navigate();
}

}  // namespace lumora
