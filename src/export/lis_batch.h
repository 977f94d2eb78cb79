// The batch LIS export: the export settings of the registry, the choice of the target file, the
// report pictures of the run's test kind, the LIS package, and the closing message, as one
// command of the analysis frame that also runs unattended after a command-line load.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "testdefs/report_plugin.h"
#include "testdefs/test_info.h"

namespace lumora {

namespace platform {
class Registry;
}

// The picture options of the export, in the field order and widths of the report forms'
// picture options (the forms take the record whole).
struct LisExportSettings {
    bool PdfCompress = true;
    bool PdfHighResolution = true;
    bool PdfEmbeddedFonts = false;
    std::int32_t JpegQuality = 50;
    std::int32_t JpegResolution = 300;
    bool JpegCutPage = false;
    bool HeaderReport = true;
    bool SampleInfo = true;
    bool Conclusion = true;
    bool DateSignature = true;
    bool Legend = true;
};

struct LisExportChoice {
    LisExportSettings Settings;
    bool Pictures = false;  // "Add_PDF_Image"
    int Format = 0;         // "Report_Format": 0 PDF, 1 JPEG
};

// ReadLisExportSettings: the key "\Preference\Others\LIS" (made when missing). The pictures
// switch and the format always; the eleven options only when the pictures switch is on. A
// switch is on when its text holds "yes". JPEG pictures are made with a quality of at most 70.
// A key that cannot be opened leaves the defaults (no pictures, PDF).
LisExportChoice ReadLisExportSettings(platform::Registry& registry);

// The parameters of the library's export calls: the picture folder's path as text (empty: the
// integer 0), the picture kind (format + 1, 0 without pictures), the switches and JPEG values.
// The parameters point into `pictureFolder`, which must outlive them.
LumoraExportParams ExportParamsOf(const LisExportChoice& choice, const std::string& pictureFolder);

// Where the report forms and the library put the batch pictures and tests.ini: "LM_TEMP" in
// the process's own temporary folder, so that two programs never mix their pictures.
std::filesystem::path LisPictureFolder();

// The target file: directly in the export folder (Forbid_Name), by a name typed for the export
// folder (Forbid_Dir), or through the save dialog. The folder restriction counts only while
// the folder exists. Under Forbid_Name the file is the protocol number whole with ".xml" after
// it (LisPackageFileOf); a protocol number that would leave the export folder (a separator or
// "..") is refused, and so is one that gives no proper file name (blank, or a hidden file such
// as "..xml"): nothing is written.
struct LisTargetChoice {
    enum class Kind { Direct, AskName, Dialog, Refused, Improper } Kind = Kind::Dialog;
    std::filesystem::path Path;          // Direct: the file
    std::filesystem::path Folder;        // AskName: the export folder; Dialog: its start folder
};
LisTargetChoice ChooseLisTarget(const std::string& exportDir, bool forbidName, bool forbidDir,
                                const std::string& protocolNumber, const std::string& resultDir);
// A name with a separator or "..", which could lead out of the export folder.
bool LeavesExportFolder(const std::string& name);
// A package file a LIS takes by its name: a name before ".xml" that is not blank, and no
// hidden file (a leading ".").
bool IsProperLisFile(const std::filesystem::path& file);
// The file of a name typed for the export folder, its extension made ".xml"; nothing for a
// blank name, for a name that would leave the folder (a separator or "..") and for one that
// gives no proper file.
std::optional<std::filesystem::path> TypedLisTarget(const std::filesystem::path& folder, const std::string& typed);
std::filesystem::path WithXmlExtension(const std::filesystem::path& file);
// The package a protocol number names: the whole number followed by ".xml".
std::filesystem::path LisPackageFileOf(const std::filesystem::path& folder, const std::string& protocolNumber);

// Whose the file at the target is: none; this run's package (its result file and protocol
// number, as the package names them: an export of the same run again); another run's
// package; or a file that cannot be told to be either (not a readable LIS package, such as a
// stylesheet's output or another program's file).
struct LisTargetOwner {
    enum class Kind { None, ThisRun, OtherRun, Unknown } Kind = Kind::None;
    std::string ResultFile;      // OtherRun and ThisRun: the package's result file
    std::string ProtocolNumber;  // and its protocol number
};
LisTargetOwner LisPackageOwnerOf(const std::filesystem::path& target, const std::string& resultFile,
                                 const std::string& protocolNumber);

// The onco-genetics switch of the SNP report: every item of the test list that names a test of
// the table names one whose report type is 2 (and one at least does).
bool OncoGeneticsModeOf(const std::vector<std::string>& testTypeItems, const TestTable& tests, int countTest);

// What the picture step does for a test kind.
enum class LisPictureStep { None, SnpReport, HlaLibrary, HpvReport, BiocenoseReport, ImmunityReport, GenotypeReport };
struct LisPictureAction {
    LisPictureStep Step = LisPictureStep::None;
    int ReportType = 0;  // the HPV-family report's type
};
LisPictureAction PictureActionOf(int testKind);

// The target counts as written when it exists, opens and is not empty, and no error came back.
bool LisTargetWritten(const std::filesystem::path& target, const std::string& error);

// The samples (blanks held as "'_'" written as blanks, each once) that have no page picture in
// the folder, in the order given.
std::vector<std::string> SamplesWithoutPictures(const std::filesystem::path& folder, const std::vector<std::string>& samples);

// What the package step did: the package flag (false when the stylesheet failed) and whether
// this run's package was copied over the target (an older file there counts for nothing).
struct LisPackageOutcome {
    bool Built = false;
    bool Saved = false;
};

// What the command does through the program; each step as the frame does it.
struct LisExportHooks {
    // Whether the loaded run has results to export; says why not (or asks) by itself.
    std::function<bool()> ResultsExportable;
    std::function<void()> SelectAllTests;       // step 1 (Test_Type and Test_TypeCloseUp)
    std::function<void()> ShowControlChannels;  // step 2
    std::function<void()> Finally;              // Fluor_TypeCloseUp, and the close with /ExitAfterExport
    std::function<void()> MakeHpvLoadTexts;
    std::function<LisExportChoice()> ReadSettings;
    std::function<std::optional<std::string>()> AskName;                                  // the input box
    std::function<std::optional<std::filesystem::path>(const std::filesystem::path&)> AskFile;  // the save dialog
    // Whether the user lets the package replace the file at the target that is not this run's
    // package (the text says whose it is and asks); never asked with /NoMessages.
    std::function<bool(const std::string& caption, const std::string& text)> ConfirmReplace;
    std::function<bool()> ExportResultsBound;
    std::function<std::string(const std::filesystem::path& target, const LumoraExportParams&)> ExportResults;
    std::function<bool(const std::filesystem::path& folder)> ClearPictureFolder;
    // The report form in batch mode; its pictures go to the picture folder. It names the samples
    // whose report could not be written or was never reached (with the reason).
    std::function<std::vector<std::string>(const LisPictureAction&, bool oncoGenetics, const LisExportChoice&)> RunReportForm;
    std::function<std::optional<std::filesystem::path>()> BuildProtocol;
    // The library's ExportReport: nothing when the library cannot be loaded, an empty optional
    // inside when the entry point is missing, else the error text.
    std::function<std::optional<std::optional<std::string>>(const std::filesystem::path& protocol, const LumoraExportParams&)>
        ExportReport;
    std::function<LisPackageOutcome(const std::filesystem::path& workFile, const std::filesystem::path& target)> BuildPackage;
    std::function<void(const std::string& text)> Information;
    std::function<void(const std::string& caption, const std::string& text)> Error;
};

struct LisExportInput {
    int TestKind = 0;  // the frame's TestKind before the command
    std::string ExportDir;
    bool ForbidName = false;
    bool ForbidDir = false;
    std::string ProtocolNumber;
    std::string ResultFile;  // the loaded run's file, which its package names
    std::string ResultDir;
    bool NoMessages = false;
    std::vector<std::string> TestTypeItems;
    // The samples whose report pictures the outside library renders (the HLA kinds).
    std::vector<std::string> LibrarySamples;
    const TestTable* Tests = nullptr;
    int CountTest = 0;
    std::filesystem::path WorkFile;       // the package's work file
    std::filesystem::path PictureFolder;  // LisPictureFolder()
    // The frame's texts.
    std::string XMLFileSaveToDisk, ErrorWriteFile, RepeatProcedure, Attention;
    std::string NameRefused;  // a typed name or protocol number that would leave the export folder
    std::string NameImproper;  // one that gives no proper file name
    std::string ReportsMissing;  // before the samples whose report pictures could not be made
    std::string LibraryPictureMissing;  // after a sample the library left without a picture, silently
    // A target that holds another run's package, or a file not known as this run's: what it
    // is, the other package's run, the question, and what an unattended start says instead.
    std::string OtherRunPackage, ForeignFile, OtherRunFile, ReplaceAsk, ReplaceRefused;
};

enum class LisExportResult { Written, Failed, Cancelled, Stopped, Refused };

// ExportQuorvexLIS_ButtonClick's steps in their order, after the check that the run has results
// to export (Refused when it has none). Every way out runs hooks.Finally. A target that holds
// anything but this run's own package is replaced only when the user says so (Cancelled when
// not); with /NoMessages nobody can, and the export is Refused with the reason, the file as it
// was. A package that would lack a sample's report, because its picture could not be made (a
// form's picture not written, the batch ended early, an error of the outside library, a sample
// the library left without a picture), is a failure: it is not written, an older package of
// the target stays as it was, and the samples are named in the failure box.
LisExportResult RunLisExport(const LisExportInput& input, const LisExportHooks& hooks);

// Texts the command shows as the program always wrote them.
inline constexpr const char* kRemoveFolderError = "Error when removing directory!";
inline constexpr const char* kProtocolError = "Error when creating xml-protocol!";
inline constexpr const char* kLibraryLoadError = "Impossible load library!";
inline constexpr const char* kExportReportMissing = "Error! export_report == NULL";

}  // namespace lumora
