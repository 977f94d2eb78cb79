/*
 * Turns the message lists that the program's modules declare, each with its own entry type, into
 * one uniform list of KeyTable values. Each builder labels its table with the source list and
 * header, walks that list and stores the section form, key and built-in text of an entry.
 * DeclaredKeyTables runs the builders, and the language-file tests loop over the result. A missing
 * form stands for the common section. A missing built-in text drops the key from the comparison
 * with the Russian file, but the key must still have a text in both languages.
 */
#include "lang/key_tables.h"

#include <set>

#include "export/export_texts.h"
#include "interpretation/interpretation_texts.h"
#include "programs/program_editor_texts.h"
#include "programs/program_dialog_texts.h"
#include "programs/programs_messages.h"
#include "protocol/protocol_texts.h"
#include "reports/biocenosis_report.h"
#include "reports/general_report_texts.h"
#include "reports/genotype_report.h"
#include "reports/hpv_report.h"
#include "reports/immunity_report.h"
#include "reports/snp_report.h"
#include "resultfile/load_messages.h"
#include "run/online_messages.h"
#include "run/run_start_texts.h"
#include "shell/main_messages.h"
#include "shell/main_state.h"
#include "shell/options_dialog_model.h"
#include "testdefs/test_editor_texts.h"
#include "testdefs/test_management_texts.h"
#include "workspace/workspace_texts.h"

namespace lumora::test {

namespace {

// A null pointer becomes no value, so the Russian-file comparison skips the key. An empty string
// stays a value and is compared like other texts.
std::optional<std::string> Text(const char* builtIn) {
    return builtIn ? std::optional<std::string>(builtIn) : std::nullopt;
}

KeyTable MainWindowKeys() {
    KeyTable table{"MainMessageKeys (shell/main_messages.h)", {}};
    // An entry marked common gets no form and is looked up in [Common_msg]; the others are looked
    // up in [MainForm_msg].
    for (const auto& key : MainMessageKeys())
        table.Keys.push_back({key.common ? std::nullopt : std::optional<std::string>("MainForm"), key.key,
                              Text(key.builtIn)});
    return table;
}

KeyTable ProgramEditorKeys() {
    KeyTable table{"EditorMessages (programs/program_editor_texts.h)", {}};
    for (const auto& message : EditorMessages())
        table.Keys.push_back({message.Common ? std::nullopt : std::optional<std::string>(kEditorFormName), message.Key,
                              Text(message.BuiltIn)});
    return table;
}

KeyTable ProgramDialogKeys() {
    KeyTable table{"ProgramDialogMessages (programs/program_dialog_texts.h)", {}};
    for (const auto& message : ProgramDialogMessages())
        table.Keys.push_back({std::string(message.Form), message.Key, Text(message.BuiltIn)});
    return table;
}

KeyTable ProgramsKeys() {
    KeyTable table{"ProgramsMessages (programs/programs_messages.h)", {}};
    // The form comes from the entry itself, with no branch to the common section, so each entry of
    // this list must carry a form.
    for (const auto& message : ProgramsMessages())
        table.Keys.push_back({std::string(message.Form), message.Key, Text(message.BuiltIn)});
    return table;
}

// A lone carriage return cannot be written in a language file (its lines end with CR LF, and
// only "\r\n" is an escape), so a built-in text holding one is not repeated there exactly.
std::optional<std::string> FileCanHold(const char* builtIn) {
    if (!builtIn) return std::nullopt;
    const std::string text(builtIn);
    // Checks each carriage return in turn: "a\r\nb" passes and is returned whole, while "a\rb" and
    // "a\r" give no value. The size test comes first because a return at the very end has no
    // partner.
    for (size_t i = text.find('\r'); i != std::string::npos; i = text.find('\r', i + 1))
        if (i + 1 == text.size() || text[i + 1] != '\n') return std::nullopt;
    return text;
}

KeyTable OnLineKeys() {
    KeyTable table{"OnLineMessageKeys (run/online_messages.h)", {}};
    // FileCanHold replaces Text here, so a text with a lone carriage return is left out of the
    // exact comparison while its key is still checked for presence.
    for (const auto& key : OnLineMessageKeys())
        table.Keys.push_back({key.common ? std::nullopt : std::optional<std::string>(kOnLineFrameName), key.key,
                              FileCanHold(key.builtIn)});
    return table;
}

KeyTable OnLineWindowKeys() {
    KeyTable table{"OnLineWindowMessageKeys (run/online_messages.h)", {}};
    for (const auto& key : OnLineWindowMessageKeys()) table.Keys.push_back({std::string(key.Form), key.Key, Text(key.BuiltIn)});
    return table;
}

KeyTable FirstShowKeys() {
    KeyTable table{"FirstShowTexts (shell/main_state.h)", {}};
    // These keys are all read from the common section and carry no built-in text, so only their
    // presence in both files is checked.
    for (const auto& text : FirstShowTexts()) table.Keys.push_back({std::nullopt, text.key, std::nullopt});
    return table;
}

KeyTable AnalysisFrameKeys() {
    KeyTable table{"AnalysisFrameMessages (resultfile/load_messages.h)", {}};
    for (const auto& message : AnalysisFrameMessages())
        table.Keys.push_back({std::string(kAnalysisFrameName), message.Key, Text(message.BuiltIn)});
    return table;
}

KeyTable ProtocolFrameKeys() {
    KeyTable table{"ProtocolMessageKeys (protocol/protocol_texts.h)", {}};
    // The built-in text is a string here, not a pointer, so an empty one marks "none" and is
    // turned into no value; otherwise the Russian file would be expected to hold an empty text.
    for (const auto& [key, builtIn] : ProtocolMessageKeys())
        table.Keys.push_back({std::string(kProtocolFrameName), key,
                              builtIn.empty() ? std::nullopt : FileCanHold(builtIn.c_str())});
    // The plate dialog keys bring their own form and join this table, so a failure on them is
    // reported under the ProtocolMessageKeys name.
    for (const auto& [form, key] : PlateDialogMessageKeys()) table.Keys.push_back({form, key, std::nullopt});
    return table;
}

KeyTable PreferenceDialogsKeys() {
    KeyTable table{"PreferenceDialogKeys (shell/options_dialog_model.h)", {}};
    for (const auto& key : PreferenceDialogKeys())
        table.Keys.push_back({std::string(key.Form), key.Key, Text(key.BuiltIn)});
    return table;
}

KeyTable TestEditorKeys() {
    KeyTable table{"TestEditorTextKeys (testdefs/test_editor_texts.h)", {}};
    for (const auto& key : TestEditorTextKeys())
        table.Keys.push_back({key.Common ? std::nullopt : std::optional<std::string>(kTestEditorFormName), key.Key,
                              FileCanHold(key.BuiltIn)});
    return table;
}

KeyTable TestManagementKeys() {
    KeyTable table{"TestManagementTextKeys (testdefs/test_management_texts.h)", {}};
    // A null Form pointer selects the common section; it has to be tested before a string is built
    // from it.
    for (const auto& key : TestManagementTextKeys())
        table.Keys.push_back({key.Form ? std::optional<std::string>(key.Form) : std::nullopt, key.Key,
                              FileCanHold(key.BuiltIn)});
    return table;
}

}  // namespace

// A module's table joins the checks by one line here (and its library in CMakeLists.txt).
KeyTable AnalysisViewKeys() {
    KeyTable table{"AnalysisViewMessages (workspace/workspace_texts.h)", {}};
    for (const auto& message : AnalysisViewMessages()) {
        // The entry has no flag for the common section; the key itself decides, through
        // IsAnalysisViewCommonKey.
        auto form = IsAnalysisViewCommonKey(message.Key) ? std::nullopt : std::optional<std::string>(kAnalysisViewFormName);
        table.Keys.push_back({form, message.Key, Text(message.BuiltIn)});
    }
    return table;
}

KeyTable SatelliteWindowKeys() {
    KeyTable table{"SatelliteWindowMessages (workspace/workspace_texts.h)", {}};
    for (const auto& key : SatelliteWindowMessages()) table.Keys.push_back({std::string(key.Form), key.Key, Text(key.BuiltIn)});
    return table;
}

KeyTable InterpretationKeys() {
    KeyTable table{"InterpretationMessages (interpretation/interpretation_texts.h)", {}};
    for (const auto& message : InterpretationMessages()) {
        auto form = message.Common ? std::nullopt : std::optional<std::string>(kInterpretationFormName);
        table.Keys.push_back({form, message.Key, Text(message.BuiltIn)});
    }
    return table;
}

KeyTable GeneralReportKeys() {
    KeyTable table{"GeneralReportTexts, GeneralReportOwnTexts (reports/general_report_texts.h)", {}};
    // Holds keys without their section, so a key found in both lists is kept once, with the
    // section and built-in text of its first occurrence. GeneralReportTexts is walked first and
    // therefore wins. Entries with a null key are skipped before the set sees them.
    std::set<std::string> seen;
    for (const auto* list : {&GeneralReportTexts(), &GeneralReportOwnTexts()})
        for (const GeneralReportMessage& m : *list)
            if (m.Key && seen.insert(m.Key).second)
                table.Keys.push_back({m.Common ? std::nullopt : std::optional<std::string>(kGeneralReportFormName), m.Key, Text(m.BuiltIn)});
    return table;
}

KeyTable RunStartKeys() {
    KeyTable table{"RunStartTextKeys (run/run_start_texts.h)", {}};
    // No built-in text is recorded for these keys, so they are checked for presence only.
    for (const auto& key : RunStartTextKeys())
        table.Keys.push_back({key.Form ? std::optional<std::string>(key.Form) : std::nullopt, key.Key, std::nullopt});
    return table;
}

KeyTable ExportKeys() {
    KeyTable table{"ExportMessages (export/export_texts.h)", {}};
    for (const ExportMessage& m : ExportMessages())
        table.Keys.push_back({m.Form ? std::optional<std::string>(m.Form) : std::nullopt, m.Key, Text(m.BuiltIn)});
    return table;
}

// The patient reports of the assay families: each form's keys of its own section and of the
// common one (the biocenosis kit's class texts are common keys of the kit's language file).
KeyTable AssayReportKeys() {
    KeyTable table{"the assay reports' key lists (reports/*_report.h)", {}};
    // Duplicates are judged by form and key together, unlike in GeneralReportKeys: the same key
    // under two forms gives two entries, while a repeat under one form gives one. The common
    // section is stored as an empty form.
    std::set<std::pair<std::string, std::string>> seen;
    const auto add = [&](std::optional<std::string> form, const char* key) {
        if (seen.insert({form.value_or(""), key}).second) table.Keys.push_back({form, key, std::nullopt});
    };
    // Both lists belong to the same form, so a key that stands in both is added once.
    for (const auto* keys : {&BiocenoseConstructorKeys(), &BiocenoseActivationKeys()})
        for (const char* key : *keys) add(std::string(kBiocenoseFormName), key);
    for (const auto* keys : {&BiocenoseCommonKeys(), &BiocenoseClassKeys(), &HpvReportCommonKeys()})
        for (const char* key : *keys) add(std::nullopt, key);
    for (const char* key : HpvReportKeys()) add(std::string(kHpvFormName), key);
    for (const char* key : ImmunityReportKeys()) add(std::string(kImmunityFormName), key);
    for (const char* key : GenotypeReportKeys()) add(std::string(kGenotypeFormName), key);
    for (const char* key : SnpReportKeys()) add(std::string(kSnpFormName), key);
    // This caption is added by hand rather than from a list; it is looked up as Form_Caption in
    // [Form_MedicInfo_msg].
    add(std::string("Form_MedicInfo"), "Form_Caption");
    return table;
}

std::vector<KeyTable> DeclaredKeyTables() {
    // A builder left out of this list has its keys checked by no test. The order is the order of
    // the checks, and the presence test stops at the first table without keys, so an empty table
    // hides those after it.
    return {MainWindowKeys(), ProgramsKeys(), ProgramEditorKeys(), ProgramDialogKeys(), OnLineKeys(), OnLineWindowKeys(), FirstShowKeys(), AnalysisFrameKeys(), ProtocolFrameKeys(),
            AnalysisViewKeys(), SatelliteWindowKeys(), PreferenceDialogsKeys(), InterpretationKeys(), TestEditorKeys(), TestManagementKeys(), GeneralReportKeys(), RunStartKeys(),
            ExportKeys(), AssayReportKeys()};
}

std::string Describe(const LanguageKey& key) {
    // Spells the section as the file does: form "MainForm" with key "Storage_str" gives
    // "[MainForm_msg] Storage_str", and no form gives "[Common_msg]". A test compares these
    // strings exactly, so a change of format must be made there too.
    return "[" + (key.Form ? *key.Form + "_msg" : std::string("Common_msg")) + "] " + key.Key;
}

}  // namespace lumora::test
