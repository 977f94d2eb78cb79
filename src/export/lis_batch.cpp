/*
 * Exports the results of one run for a LIS, either through the outside library or as an XML
 * package with optional report pictures. RunLisExport drives it: settings from the registry, then
 * a target from ChooseLisTarget, then the owner of whatever already lies there, then the pictures,
 * then the file itself. The helpers decide through return values, while message boxes, forms and
 * library calls go through LisExportHooks. The order matters, because the target is settled and
 * cleared for replacement before pictures are made, and a missing report ends the command before
 * the package step touches the target.
 */
#include "export/lis_batch.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "export/lis_package.h"
#include "platform/file_io.h"
#include "platform/registry.h"
#include "platform/temp_folder.h"
#include "platform/xml.h"
#include "shell/list_helpers.h"
#include "shell/other_preferences_model.h"
#include "shell/text_lines.h"
#include "testdefs/test_kinds.h"

namespace lumora {

namespace {

// Reads values of the key that is open in the registry object at that moment, so it is of use only
// between OpenKey and CloseKey. A missing value or a RegistryError gives the caller's fallback for
// that value alone, and the other values are still read.
class LisKey {
public:
    explicit LisKey(platform::Registry& registry) : registry_(registry) {}
    bool Flag(const char* name, bool fallback) const {
        try {
            if (!registry_.ValueExists(name)) return fallback;
            // The search is case-sensitive and matches anywhere in the text. A value that exists
            // without "yes" is false even when the fallback is true, so the fallback covers
            // absence and read errors, not odd texts.
            return registry_.ReadString(name).find("yes") != std::string::npos;
        } catch (const platform::RegistryError&) {
            return fallback;
        }
    }
    int Int(const char* name, int fallback) const {
        try {
            return registry_.ValueExists(name) ? registry_.ReadInteger(name) : fallback;
        } catch (const platform::RegistryError&) {
            return fallback;
        }
    }

private:
    platform::Registry& registry_;
};

// An older target file, renamed beside itself while the library writes the new one.
class PreviousTarget {
public:
    // Moves "a.xml" to "a.xml.previous" in the same folder. The object must be made before the
    // library is called, and Settle must follow the call, since nothing is put back by destruction
    // alone.
    explicit PreviousTarget(const std::filesystem::path& target) : target_(target), aside_(target) {
        aside_ += ".previous";
        std::error_code ec;
        // With no older file both flags stay false, which Settle reads as "whatever is there now
        // came from this call".
        if (!std::filesystem::exists(target_, ec)) return;
        std::filesystem::rename(target_, aside_, ec);
        kept_ = !ec;
        // A file that cannot be put aside stays; the export then cannot tell a new file from it.
        blocked_ = !!ec;
    }
    // Two copies would both try to restore or delete the same renamed file.
    PreviousTarget(const PreviousTarget&) = delete;
    PreviousTarget& operator=(const PreviousTarget&) = delete;
    // Whether the target is this export's: the older file is dropped when it is, and put back
    // over whatever the failed call left when it is not. Without an older file, what a failed
    // call left is removed: a failed export leaves nothing where the LIS reads.
    bool Settle(bool written) const {
        std::error_code ec;
        if (written && !blocked_) {
            if (kept_) std::filesystem::remove(aside_, ec);
            return true;
        }
        // With the older file put aside, renaming it back also overwrites a partial new file. With
        // no older file the partial one is deleted. When blocked_ is set neither happens, because
        // the file at the target may still be the older one.
        if (kept_) std::filesystem::rename(aside_, target_, ec);
        else if (!blocked_) std::filesystem::remove(target_, ec);
        return false;
    }

private:
    std::filesystem::path target_;
    std::filesystem::path aside_;
    // kept_ and blocked_ both come from the one rename, so they are never true together; both
    // false means that no file was there.
    bool kept_ = false;
    bool blocked_ = false;
};

}  // namespace

// Starts from the defaults of LisExportChoice and overwrites what the key holds. Both early
// returns happen before the key is open, so they have nothing to close.
LisExportChoice ReadLisExportSettings(platform::Registry& registry) {
    LisExportChoice c;
    try {
        if (!registry.OpenKey(platform::RegKey(std::string(kOthersKey) + "LIS"), true)) return c;
    } catch (const platform::RegistryError&) {
        return c;
    }
    const LisKey key(registry);
    c.Pictures = key.Flag("Add_PDF_Image", false);
    c.Format = key.Int("Report_Format", 0);
    // The fallbacks below equal the member defaults of LisExportSettings, so a key without values
    // gives the same options whether pictures are on or off. Change a default in both places.
    if (c.Pictures) {
        LisExportSettings& s = c.Settings;
        s.PdfCompress = key.Flag("PDF_compress", true);
        s.PdfHighResolution = key.Flag("PDF_resolution", true);
        s.PdfEmbeddedFonts = key.Flag("PDF_embeddedfonts", false);
        s.JpegQuality = key.Int("JPEG_quality", 50);
        s.JpegResolution = key.Int("JPEG_resolution", 300);
        s.JpegCutPage = key.Flag("JPEG_cutpage", false);
        s.HeaderReport = key.Flag("Header_Report", true);
        s.SampleInfo = key.Flag("Info_Sample", true);
        s.Conclusion = key.Flag("Conclusion_Report", true);
        s.DateSignature = key.Flag("Date_Report", true);
        s.Legend = key.Flag("Legend_Report", true);
    }
    registry.CloseKey();
    // The cap applies to every format other than 0: a stored quality of 90 becomes 70 for format 1
    // and stays 90 for format 0.
    if (c.Pictures && c.Format != 0 && c.Settings.JpegQuality > 70) c.Settings.JpegQuality = 70;
    return c;
}

// SampleInfo, Conclusion and Legend are not passed on here; they travel in the LisExportChoice
// that RunReportForm receives.
LumoraExportParams ExportParamsOf(const LisExportChoice& choice, const std::string& pictureFolder) {
    LumoraExportParams p{};
    if (pictureFolder.empty()) p.folder = {LUMORA_VALUE_INT, 0, nullptr};
    else p.folder = {LUMORA_VALUE_TEXT, 0, pictureFolder.c_str()};
    // Format 0 gives kind 1 and format 1 gives kind 2, which leaves 0 free to mean that no
    // pictures are wanted.
    p.picture_kind = choice.Pictures ? choice.Format + 1 : 0;
    const LisExportSettings& s = choice.Settings;
    p.report_header = s.HeaderReport;
    p.date_signature = s.DateSignature;
    p.pdf_high_resolution = s.PdfHighResolution;
    p.pdf_compression = s.PdfCompress;
    p.pdf_embedded_fonts = s.PdfEmbeddedFonts;
    p.jpeg_quality = s.JpegQuality;
    p.jpeg_resolution = s.JpegResolution;
    p.jpeg_cut_page = s.JpegCutPage;
    return p;
}

std::filesystem::path LisPictureFolder() { return platform::ProcessTempDir() / "LM_TEMP"; }

// Any ".." counts, even inside a name: "run..2" is refused although it would stay in the folder.
bool LeavesExportFolder(const std::string& name) {
    return name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name.find("..") != std::string::npos;
}

// ForbidName is tested before ForbidDir and wins when both are set. If the export folder is empty
// or missing, neither counts and the dialog opens in resultDir.
LisTargetChoice ChooseLisTarget(const std::string& exportDir, bool forbidName, bool forbidDir,
                                const std::string& protocolNumber, const std::string& resultDir) {
    std::error_code ec;
    // The error_code form makes a folder that cannot be queried count as missing instead of
    // throwing.
    const bool exists = !exportDir.empty() && std::filesystem::is_directory(exportDir, ec);
    LisTargetChoice c;
    if (exists && forbidName) {
        // The protocol number comes from a plate or result file: one that leads out of the
        // export folder names no file in it, and a blank one or "." no file a LIS takes.
        if (LeavesExportFolder(protocolNumber)) {
            c.Kind = LisTargetChoice::Kind::Refused;
            return c;
        }
        const std::filesystem::path file = LisPackageFileOf(exportDir, protocolNumber);
        if (!IsProperLisFile(file)) {
            c.Kind = LisTargetChoice::Kind::Improper;
            return c;
        }
        c.Kind = LisTargetChoice::Kind::Direct;
        c.Path = file;
    } else if (exists && forbidDir) {
        c.Kind = LisTargetChoice::Kind::AskName;
        c.Folder = exportDir;
    } else {
        c.Kind = LisTargetChoice::Kind::Dialog;
        c.Folder = exists ? exportDir : resultDir;
    }
    return c;
}

// Two tests are needed because the stem of ".xml" is ".xml" itself, which is not blank: the
// leading dot catches that one, and the blank stem catches "  .xml". The protocol number "." gives
// "..xml" and fails on the dot.
bool IsProperLisFile(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    return !name.empty() && name[0] != '.' && !TrimText(file.stem().string()).empty();
}

// The separator test must come before the join: with an absolute typed path, folder / typed would
// drop the folder altogether.
std::optional<std::filesystem::path> TypedLisTarget(const std::filesystem::path& folder, const std::string& typed) {
    if (TrimText(typed).empty()) return std::nullopt;
    // The export folder is the laboratory's rule: a name may not lead out of it.
    if (LeavesExportFolder(typed)) return std::nullopt;
    // The properness test runs on the finished name, after the extension has been set, so it
    // judges the file that would really be written.
    std::filesystem::path file = WithXmlExtension(folder / typed);
    if (!IsProperLisFile(file)) return std::nullopt;
    return file;
}

// Replaces the part after the last dot, so "run.txt" and "run.5" both become "run.xml". Protocol
// numbers go through LisPackageFileOf instead, which only appends.
std::filesystem::path WithXmlExtension(const std::filesystem::path& file) {
    std::filesystem::path p = file;
    return p.replace_extension(".xml");
}

std::filesystem::path LisPackageFileOf(const std::filesystem::path& folder, const std::string& protocolNumber) {
    // The whole number: "12.5" and "12.6" are two runs, not one name with two extensions.
    return folder / (protocolNumber + ".xml");
}

namespace {

// A run without a file is nobody's run that a package can name.
bool SameFile(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
    // Equal texts match without touching the disk, so a result file that has since been moved or
    // deleted is still recognised.
    if (a == b) return true;
    std::error_code ec;
    // Catches two spellings of one existing file, such as a relative and a full path. If the
    // system cannot compare them, they count as different.
    return std::filesystem::equivalent(a, b, ec) && !ec;
}

}  // namespace

// Reads the result file and protocol number that the package names and compares them with those of
// the loaded run. Unknown is set as soon as the file is known to exist, so each early return after
// that point, and a parse error, reports a file that cannot be told.
LisTargetOwner LisPackageOwnerOf(const std::filesystem::path& target, const std::string& resultFile,
                                 const std::string& protocolNumber) {
    LisTargetOwner owner;
    std::error_code ec;
    if (!std::filesystem::exists(target, ec)) return owner;
    owner.Kind = LisTargetOwner::Kind::Unknown;
    // A file larger than any document the reader takes is nobody's package that can be told.
    const platform::XmlReadOptions options;
    // The size is checked before reading, so an oversized file is never loaded into memory.
    const auto size = std::filesystem::file_size(target, ec);
    if (ec || size > options.MaxBytes) return owner;
    const std::optional<std::string> bytes = platform::TryReadFileBytes(target);
    if (!bytes) return owner;
    try {
        const platform::XmlDocument document = platform::XmlDocument::Parse(*bytes, options);
        const platform::XmlElement root = document.Root();
        if (!root || root.Name() != "package") return owner;
        const platform::XmlElement run = root.Find("Lumora_PCR");
        const platform::XmlElement data = root.Find("data");
        const platform::XmlElement plate = data ? data.Find("plate") : platform::XmlElement();
        const std::optional<std::string> path = run ? run.Attribute("ProtocolPath") : std::nullopt;
        const std::optional<std::string> id = plate ? plate.Attribute("id") : std::nullopt;
        // Both attributes are required before either field of the owner is filled, so an Unknown
        // owner carries no names.
        if (!path || !id) return owner;
        owner.ResultFile = *path;
        owner.ProtocolNumber = *id;
    } catch (const platform::XmlError&) {
        return owner;
    }
    // Both parts must match: the same result file exported under "12" and now numbered "13" is
    // OtherRun, and replacing it needs the user's word.
    owner.Kind = SameFile(owner.ResultFile, resultFile) && owner.ProtocolNumber == protocolNumber ? LisTargetOwner::Kind::ThisRun
                                                                                                   : LisTargetOwner::Kind::OtherRun;
    return owner;
}

// Items that do not name a test of the table are skipped and do not affect the answer, while the
// first named test with another report type settles it as false.
bool OncoGeneticsModeOf(const std::vector<std::string>& testTypeItems, const TestTable& tests, int countTest) {
    bool any = false;
    for (const std::string& item : testTypeItems) {
        const std::string text = TrimText(item);
        int index = 0;
        if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0])) || !ScanLeadingInt(text, index)) continue;
        // The whole item must be the number.
        if (std::to_string(index) != text || index < 0 || index >= countTest) continue;
        if (tests[index].Type_MC_Analysis != 2) return false;
        any = true;
    }
    // Stays false when no item named a test, so an empty list does not switch the mode on.
    return any;
}

// RunLisExport handles HlaLibrary itself and hands the other steps to RunReportForm. A kind not
// listed gets None, and its package is built without clearing the picture folder or making
// pictures.
LisPictureAction PictureActionOf(int testKind) {
    switch (testKind) {
        case TestKind::SnpMelting:
        case TestKind::SnpMeltingEarly: return {LisPictureStep::SnpReport, 0};
        case TestKind::Hla:
        case TestKind::HlaDq: return {LisPictureStep::HlaLibrary, 0};
        case TestKind::Rhd: return {LisPictureStep::HpvReport, 5};
        case TestKind::Gender: return {LisPictureStep::HpvReport, 6};
        case TestKind::QualityPackage: return {LisPictureStep::HpvReport, 1};
        case TestKind::Hpv: return {LisPictureStep::HpvReport, 0};
        case TestKind::Azf: return {LisPictureStep::HpvReport, 4};
        case TestKind::Biocenose: return {LisPictureStep::BiocenoseReport, 0};
        case TestKind::Immunity: return {LisPictureStep::ImmunityReport, 0};
        case TestKind::CpAllMy: return {LisPictureStep::GenotypeReport, 0};
        default: return {};
    }
}

bool LisTargetWritten(const std::filesystem::path& target, const std::string& error) {
    if (!error.empty()) return false;
    std::ifstream in(target, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    // The position at the end is the file's size; a failed seek gives -1, which also counts as not
    // written.
    return in.tellg() > 0;
}

// Samples are compared by their exact converted name with the names ListReportPictures finds.
// Blank names are left out, since no picture could be asked of them.
std::vector<std::string> SamplesWithoutPictures(const std::filesystem::path& folder, const std::vector<std::string>& samples) {
    const std::vector<ReportPicture> pictures = ListReportPictures(folder);
    std::vector<std::string> missing;
    for (const std::string& sample : samples) {
        // The conversion comes before the duplicate check, so "A'_'1" and "A 1" count as one
        // sample.
        const std::string name = BlankForQuotedUnderscore(sample);
        if (TrimText(name).empty() || std::find(missing.begin(), missing.end(), name) != missing.end()) continue;
        if (std::none_of(pictures.begin(), pictures.end(), [&](const ReportPicture& p) { return p.Sample == name; }))
            missing.push_back(name);
    }
    return missing;
}

// Runs in stages: prepare the frame, fix the target, get leave to replace it, make the file,
// report. Unset hooks are tolerated: a preparation step is skipped, a missing question counts as
// cancelled or refused, and a missing writer ends in Failed.
LisExportResult RunLisExport(const LisExportInput& input, const LisExportHooks& hooks) {
    struct Guard {
        const LisExportHooks& hooks;
        // Being a destructor, this also runs while an exception from a hook passes through.
        // Finally must not throw itself, because that would terminate the program.
        ~Guard() {
            if (hooks.Finally) hooks.Finally();
        }
    };
    // Must stand before the first return, or a refused run would leave without Finally.
    const Guard guard{hooks};
    // A run without results (no measurements, not analysed) never goes out as results.
    if (hooks.ResultsExportable && !hooks.ResultsExportable()) return LisExportResult::Refused;
    if (hooks.SelectAllTests) hooks.SelectAllTests();
    if (hooks.ShowControlChannels) hooks.ShowControlChannels();
    if (hooks.MakeHpvLoadTexts) hooks.MakeHpvLoadTexts();
    const LisExportChoice choice = hooks.ReadSettings ? hooks.ReadSettings() : LisExportChoice{};

    const LisTargetChoice rule =
        ChooseLisTarget(input.ExportDir, input.ForbidName, input.ForbidDir, input.ProtocolNumber, input.ResultDir);
    std::filesystem::path target;
    // Each case either sets the target or returns, so the code after the switch always has a file
    // name.
    switch (rule.Kind) {
        case LisTargetChoice::Kind::Direct: target = rule.Path; break;
        case LisTargetChoice::Kind::Refused:
            if (hooks.Error) hooks.Error(input.Attention, input.NameRefused + " " + input.ProtocolNumber);
            return LisExportResult::Failed;
        case LisTargetChoice::Kind::Improper:
            if (hooks.Error) hooks.Error(input.Attention, input.NameImproper + " \"" + input.ProtocolNumber + "\"");
            return LisExportResult::Failed;
        case LisTargetChoice::Kind::AskName: {
            const std::optional<std::string> typed = hooks.AskName ? hooks.AskName() : std::nullopt;
            if (!typed) return LisExportResult::Cancelled;
            const std::optional<std::filesystem::path> file = TypedLisTarget(rule.Folder, *typed);
            if (!file) {
                // A blank name ends the command; one that leads out of the export folder, or
                // gives no proper file, is refused.
                if (!TrimText(*typed).empty() && hooks.Error)
                    hooks.Error(input.Attention, LeavesExportFolder(*typed) ? input.NameRefused + " " + *typed
                                                                            : input.NameImproper + " \"" + *typed + "\"");
                return LisExportResult::Cancelled;
            }
            target = *file;
            break;
        }
        case LisTargetChoice::Kind::Dialog: {
            const std::optional<std::filesystem::path> file = hooks.AskFile ? hooks.AskFile(rule.Folder) : std::nullopt;
            if (!file) return LisExportResult::Cancelled;
            // The extension is set here so that the owner check below looks at the file that will
            // be written, not at the name as the dialog returned it.
            target = WithXmlExtension(*file);
            break;
        }
    }

    // The target may hold what a LIS has not collected yet: the package of this run (an export
    // again) is replaced, anything else only on the user's word.
    const LisTargetOwner owner = LisPackageOwnerOf(target, input.ResultFile, input.ProtocolNumber);
    // None and ThisRun pass without a question. The check precedes picture work and writing, so a
    // refusal or a "no" leaves both the target and the picture folder as they were.
    if (owner.Kind == LisTargetOwner::Kind::OtherRun || owner.Kind == LisTargetOwner::Kind::Unknown) {
        std::string reason = owner.Kind == LisTargetOwner::Kind::OtherRun ? input.OtherRunPackage : input.ForeignFile;
        reason += " " + target.string();
        if (owner.Kind == LisTargetOwner::Kind::OtherRun)
            reason += "\r\n" + input.OtherRunFile + " " + owner.ResultFile + " (" + owner.ProtocolNumber + ")";
        if (input.NoMessages) {
            if (hooks.Error) hooks.Error(input.Attention, reason + "\r\n" + input.ReplaceRefused);
            return LisExportResult::Refused;
        }
        // Without a ConfirmReplace hook nobody can agree, so the file is kept.
        if (!hooks.ConfirmReplace || !hooks.ConfirmReplace(input.Attention, reason + "\r\n" + input.ReplaceAsk))
            return LisExportResult::Cancelled;
    }

    std::vector<std::string> missingReports;
    // Concerns the package branch; the library branch leaves it true so that its success message
    // is not held back.
    bool packageMade = true;
    bool written = false;
    // This kind bypasses the package: the library writes the target directly. If the entry point
    // is not bound, written stays false and the command ends with the write error.
    if (input.TestKind == TestKind::CpAll) {
        if (hooks.ExportResultsBound && hooks.ExportResultsBound() && hooks.ExportResults) {
            // The library writes the file itself. An older file of the name is put aside for the
            // call, so that only a file of this export counts, and comes back when the export fails.
            const PreviousTarget previous(target);
            const std::string libraryError = hooks.ExportResults(target, ExportParamsOf(choice, {}));
            // Settle must run whether the call succeeded or not, as it either drops the older file
            // or brings it back.
            written = previous.Settle(LisTargetWritten(target, libraryError));
        }
    } else {
        const LisPictureAction action = PictureActionOf(input.TestKind);
        if (choice.Pictures && action.Step != LisPictureStep::None) {
            // Pictures left from an earlier export would be taken for this run's, and
            // SamplesWithoutPictures would then miss a sample that has none.
            if (hooks.ClearPictureFolder && !hooks.ClearPictureFolder(input.PictureFolder)) {
                if (hooks.Error) hooks.Error(input.Attention, kRemoveFolderError);
                return LisExportResult::Stopped;
            }
            if (action.Step == LisPictureStep::HlaLibrary) {
                const std::optional<std::filesystem::path> protocol = hooks.BuildProtocol ? hooks.BuildProtocol() : std::nullopt;
                std::error_code ec;
                if (!protocol || !std::filesystem::is_regular_file(*protocol, ec)) {
                    if (hooks.Error) hooks.Error(input.Attention, kProtocolError);
                    return LisExportResult::Stopped;
                }
                // Kept in a named variable because the parameters hold a pointer into this text,
                // which has to stay valid during ExportReport.
                const std::string folder = input.PictureFolder.string();
                const auto called = hooks.ExportReport ? hooks.ExportReport(*protocol, ExportParamsOf(choice, folder))
                                                       : std::optional<std::optional<std::string>>();
                // The outer optional is empty when the library did not load, and also when the
                // hook is unset; the inner one is empty when the entry point is missing. Only
                // after both checks is there an error text to read.
                if (!called) {
                    if (hooks.Error) hooks.Error(input.Attention, kLibraryLoadError);
                    return LisExportResult::Stopped;
                }
                if (!*called) {
                    if (hooks.Error) hooks.Error(input.Attention, kExportReportMissing);
                    return LisExportResult::Stopped;
                }
                // The library's pictures that are missing fail the export as a form's do, whether
                // it said why (its text names the samples) or not: every sample of its tubes has
                // a picture, or the package would go out without that sample's report.
                const std::string& error = **called;
                for (const std::string& sample : SamplesWithoutPictures(input.PictureFolder, input.LibrarySamples))
                    missingReports.push_back(sample + ": " + (error.empty() ? input.LibraryPictureMissing : error));
                // An error that left no sample without a picture still blocks the package, with
                // the bare error text as its line in the message.
                if (!error.empty() && missingReports.empty()) missingReports.push_back(error);
            } else if (hooks.RunReportForm) {
                const bool onco = action.Step == LisPictureStep::SnpReport && input.Tests &&
                                  OncoGeneticsModeOf(input.TestTypeItems, *input.Tests, input.CountTest);
                missingReports = hooks.RunReportForm(action, onco, choice);
            }
        }
        if (!missingReports.empty()) {
            // No package that lacks a report reaches the LIS: the target keeps what it held.
            std::string text = input.ReportsMissing;
            for (const std::string& sample : missingReports) text += "\r\n" + sample;
            text += "\r\n" + input.ErrorWriteFile + "  " + target.string() + "\r\n" + input.RepeatProcedure;
            if (hooks.Error) hooks.Error(input.Attention, text);
            return LisExportResult::Failed;
        }
        std::error_code ec;
        // BuildPackage starts without the work file of an earlier export. A failed removal is
        // ignored here.
        std::filesystem::remove(input.WorkFile, ec);
        const LisPackageOutcome outcome = hooks.BuildPackage ? hooks.BuildPackage(input.WorkFile, target) : LisPackageOutcome{};
        packageMade = outcome.Built;
        // Saved is needed besides the file check, because an older package at the target is also
        // non-empty and would pass LisTargetWritten on its own.
        written = outcome.Saved && LisTargetWritten(target, {});
    }

    if (written) {
        // A file that was saved while Built is false still returns Written, but the success
        // message is withheld.
        if (!TrimText(target.stem().string()).empty() && !input.NoMessages && packageMade && hooks.Information)
            hooks.Information(input.XMLFileSaveToDisk + " " + target.string());
        return LisExportResult::Written;
    }
    // Reached by both branches when nothing was written. Unlike the success message, this one does
    // not depend on NoMessages.
    if (hooks.Error)
        hooks.Error(input.Attention, input.ErrorWriteFile + "  " + target.string() + "\r\n" + input.RepeatProcedure);
    return LisExportResult::Failed;
}

}  // namespace lumora
