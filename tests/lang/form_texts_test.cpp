// Every form as the program builds it against both built language files: each component that
// shows a text of its own (caption, title, tab, menu item, hint) has a key in its form's section
// of both files, the English text holds no Cyrillic, and a Russian design text stays Russian.
// The forms are built with no language file, so their components keep their design texts.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "analysis/ui/analysis_result_form.h"
#include "device/ui/init_device_form.h"
#include "device/ui/sd_form.h"
#include "device/ui/size_tube_form.h"
#include "app/main_form_fixture.h"
#include "app/ui_helpers.h"
#include "platform/chart/bar_view_3d.h"
#include "app/zentrivo/main_form.h"
#include "platform/ini_profile.h"
#include "platform/paths.h"
#include "programs/level_dialog_input.h"
#include "programs/program_editor.h"
#include "programs/ui/gradient_form.h"
#include "programs/ui/incr_temperature.h"
#include "programs/ui/mc_editor.h"
#include "programs/ui/program_editor_form.h"
#include "programs/ui/template_form.h"
#include "protocol/ui/add_block_pump_form.h"
#include "reports/ui/assay_report_forms.h"
#include "reports/ui/medic_info_form.h"
#include "reports/ui/report_form.h"
#include "../reports/assay_fixture.h"
#include "run/ui/progress_bar_form.h"
#include "testdefs/ui/edit_test_form.h"
#include "testdefs/ui/manager_tests_form.h"
#include "protocol/ui/create_protocol.h"
#include "protocol/ui/multitest_form.h"
#include "protocol/ui/plate_print_form.h"
#include "protocol/ui/table_test_form.h"
#include "testdefs/ui/test_system_form.h"
#include "shell/language_file.h"
#include "shell/main_state.h"
#include "shell/preferences.h"
#include "shell/ui/about_form.h"
#include "shell/ui/add_operator_form.h"
#include "shell/ui/options_form.h"
#include "support/test_support.h"
#include "testsettings/ui/additional_preference_form.h"
#include "testsettings/ui/biocenose_preference_form.h"
#include "testsettings/ui/control_preference_forms.h"
#include "testsettings/ui/edit_comments_form.h"
#include "testsettings/ui/hla_preference_form.h"
#include "testsettings/ui/hpv_preference_form.h"
#include "testsettings/ui/immunity_preference_form.h"
#include "testsettings/ui/parameters_analysis_form.h"
#include "testsettings/ui/qp_preference_form.h"
#include "testsettings/ui/snp4_preference_form.h"
#include "workspace/ui/analysis_pcr.h"
#include "workspace/ui/scale_form.h"
#include "../reports/report_fixture.h"

#include <qcustomplot.h>

namespace lumora {
namespace {

namespace fs = std::filesystem;

bool HasLetter(const QString& text) {
    for (const QChar c : text)
        if (c.isLetter()) return true;
    return false;
}

bool HasCyrillic(const QString& text) {
    for (const QChar c : text)
        if (c.script() == QChar::Script_Cyrillic) return true;
    return false;
}

bool HasCyrillic(const std::string& text) { return HasCyrillic(QString::fromStdString(text)); }

// A word that joins letters with an underscore is a component's or a key's name, not a text
// for the user; the program's own name, the Cp_All analysis and file names keep theirs.
bool HasRawName(const std::string& text) {
    static const std::set<std::string> names = {"Lumora_PCR", "Cp_All"};
    const QStringList words = QString::fromStdString(text).split(QRegularExpression("[^A-Za-z0-9_.]+"), Qt::SkipEmptyParts);
    for (const QString& word : words)
        if (!word.contains('.') && word.contains(QRegularExpression("[A-Za-z]_[A-Za-z]")) &&
            !names.count(word.toStdString()))
            return true;
    return false;
}

// A frame or a dialog is a form of its own, as the localisation takes it.
bool IsSeparateForm(const QObject* object) {
    return object->property("lumoraFrame").toBool() || qobject_cast<const QDialog*>(object) != nullptr;
}

struct ShownText {
    std::string form;       // the form's section
    std::string component;  // the component's name
    QString text;           // what it shows without a language file
    bool hint = false;      // a hint (the "<form>_HINT" section)
    std::string kind;       // the component's class, named in the report
};

// Components whose text the program sets from data or from a message text, not from the form's
// section: the font shown on the font button, the database window's progress line, the
// scrolling notice of the status bar, the information dialog's box named after the sample it
// shows; and the biocenosis report's box that is never shown.
bool TextIsData(const std::string& form, const std::string& component, bool hint) {
    static const std::set<std::string> data = {"Options_Form.Font_Button", "MySQL_Form.Label1",
                                               "MainForm_HINT.RunningStringBox", "Form_MedicInfo.List_Info",
                                               "Form_BiocenoseReport.hot_line"};
    return data.count((hint ? form + "_HINT" : form) + "." + component) != 0;
}

QString CaptionOf(QObject* c) {
    if (auto* w = qobject_cast<QWidget*>(c)) {
        if (auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget()))
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()); tabs && tabs->indexOf(w) >= 0)
                // The pages of a page control that is never shown (the analysis methods') show nothing.
                return tabs->isHidden() ? QString() : tabs->tabText(tabs->indexOf(w));
    }
    if (auto* label = qobject_cast<QLabel*>(c)) return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(c)) return button->text();
    if (auto* group = qobject_cast<QGroupBox*>(c)) return group->title();
    if (auto* menu = qobject_cast<QMenu*>(c)) return menu->title();
    if (auto* action = qobject_cast<QAction*>(c)) return action->isSeparator() ? QString() : action->text();
    return {};
}

QString HintOf(QObject* c) {
    if (qobject_cast<QMenu*>(c)) return {};
    if (auto* widget = qobject_cast<QWidget*>(c)) return widget->toolTip();
    return {};
}

// The texts of one form and the forms inside it.
void CollectForm(QObject* form, std::vector<ShownText>& out);

void CollectComponents(QObject* form, QObject* parent, std::vector<ShownText>& out) {
    const std::string section = form->objectName().toStdString();
    for (QObject* child : parent->children()) {
        if (IsSeparateForm(child)) {
            CollectForm(child, out);
            continue;
        }
        const QString name = child->objectName();
        if (!name.isEmpty() && !name.startsWith("qt_")) {
            const QString caption = CaptionOf(child);
            const std::string kind = child->metaObject()->className();
            const std::string component = name.toStdString();
            if (HasLetter(caption) && !TextIsData(section, component, false))
                out.push_back({section, component, caption, false, kind});
            const QString hint = HintOf(child);
            if (HasLetter(hint) && !TextIsData(section, component, true))
                out.push_back({section, component, hint, true, kind});
        }
        CollectComponents(form, child, out);
    }
}

void CollectForm(QObject* form, std::vector<ShownText>& out) {
    if (form->objectName().isEmpty()) return;
    CollectComponents(form, form, out);
}

struct KeyText {
    std::string text;
    bool applies = true;  // the value starts with a kind code the localisation knows
};
using SectionKeys = std::map<std::string, KeyText>;  // folded key -> text

std::string Fold(std::string text) {
    return QString::fromStdString(text).toCaseFolded().toStdString();
}

SectionKeys KeysOf(const std::string& form, bool hints, const fs::path& file) {
    SectionKeys keys;
    if (hints) {
        for (const auto& e : ReadFormHints(form, file)) keys.emplace(Fold(e.component), KeyText{e.text});
    } else {
        for (const auto& e : ReadFormTexts(form, file)) keys.emplace(Fold(e.component), KeyText{e.text, e.kind != nullptr});
    }
    return keys;
}

std::vector<std::string> Problems(const std::vector<ShownText>& texts) {
    const fs::path ru = platform::InstalledDataDir() / "language_96_test.rus";
    const fs::path en = platform::InstalledDataDir() / "language_96_test.eng";
    EXPECT_TRUE(fs::exists(ru) && fs::exists(en));
    std::map<std::pair<std::string, bool>, std::pair<SectionKeys, SectionKeys>> sections;
    std::set<std::string> seen;
    std::vector<std::string> problems;
    for (const ShownText& t : texts) {
        const std::string where = (t.hint ? t.form + "_HINT" : t.form) + "." + t.component + " (\"" +
                                  t.text.toStdString() + "\", " + t.kind + ")";
        if (!seen.insert(where).second) continue;
        auto it = sections.find({t.form, t.hint});
        if (it == sections.end())
            it = sections.emplace(std::pair{t.form, t.hint}, std::pair{KeysOf(t.form, t.hint, ru), KeysOf(t.form, t.hint, en)})
                     .first;
        const SectionKeys& ruKeys = it->second.first;
        const SectionKeys& enKeys = it->second.second;
        const auto r = ruKeys.find(Fold(t.component));
        const auto e = enKeys.find(Fold(t.component));
        if (r == ruKeys.end()) problems.push_back("missing from the Russian file: " + where);
        if (e == enKeys.end()) problems.push_back("missing from the English file: " + where);
        for (const auto& [found, keys, language] : {std::tuple{r, &ruKeys, "Russian"}, std::tuple{e, &enKeys, "English"}})
            if (found != keys->end() && !found->second.applies)
                problems.push_back(std::string("no kind code in the ") + language + " file: " + where);
        if (e != enKeys.end() && HasCyrillic(e->second.text))
            problems.push_back("Russian text in the English file: " + where + " = " + e->second.text);
        if (e != enKeys.end() && HasRawName(e->second.text))
            problems.push_back("a name instead of a text in the English file: " + where + " = " + e->second.text);
        if (r != ruKeys.end() && HasCyrillic(t.text) && !HasCyrillic(r->second.text))
            problems.push_back("English text in the Russian file: " + where + " = " + r->second.text);
    }
    return problems;
}

std::string Join(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& item : items) out += "\n  " + item;
    return out;
}

class FormTexts : public ::testing::Test {
protected:
    void SetUp() override {
        ResetMainForm();
        test::PrepareProgramFolder();
        // No language file in the program folder: every form keeps its design texts.
        for (const char* name : {"language_96_test.rus", "language_96_test.eng"})
            fs::remove(fs::path(Application_Dir) / name);
        MainForm().LanguageFile.clear();
    }
    void TearDown() override { test::EndDeviceServers(); }
};

TEST_F(FormTexts, TheMainWindowAndItsFramesAndDialogs) {
    TMainForm form({"archive"});
    ASSERT_TRUE(form.Constructed());
    std::vector<ShownText> texts;
    CollectForm(&form, texts);
    ASSERT_GT(texts.size(), 50u);
    const auto problems = Problems(texts);
    EXPECT_TRUE(problems.empty()) << problems.size() << " problems:" << Join(problems);
}

// The dialogs the program opens, each made as its caller makes it.
struct ProgramDialogs {
    ProgramEditor editor;
    std::unique_ptr<EditorLevelGrid> grid;
    double levelValue = 60.0;
    int cycles = 40;
    std::vector<std::string> blockCode;
    InstrumentLink link;
    RunningRun run;
    test::ReportFixture report;
    test::AssayFixture assay;
    fs::path languageFile;
    std::unique_ptr<TForm_SNPReport> infoOwner;
    ui::TEditTest_Form testList{nullptr, ui::EditTestHooks{}};
    ProtocolState protocol;
    std::unique_ptr<TCreate_Protocol> frame = std::make_unique<TCreate_Protocol>();

    explicit ProgramDialogs(fs::path file) : languageFile(std::move(file)) {
        editor.FormShow();
        grid = std::make_unique<EditorLevelGrid>(editor);
    }

    // A patient report's source as the analysis frame hands it over, in the dialogs' language.
    AssayReportSource AssaySource() {
        AssayReportSource source = assay.Source();
        source.LanguageFile = languageFile;
        return source;
    }

    // The patient report windows the report panel opens, one of each family.
    std::vector<std::function<std::unique_ptr<QWidget>()>> AssayReportMakers() {
        return {
            [this] { return std::unique_ptr<QWidget>(new TForm_BiocenoseReport(AssaySource())); },
            [this] { return std::unique_ptr<QWidget>(new TForm_HpvReport(AssaySource(), 0, -1)); },
            [this] { return std::unique_ptr<QWidget>(new TForm_ImmunityReport(AssaySource())); },
            [this] { return std::unique_ptr<QWidget>(new TForm_snp4(AssaySource())); },
            [this] { return std::unique_ptr<QWidget>(new TForm_SNPReport(AssaySource(), false)); },
            [this] { return std::unique_ptr<QWidget>(new TForm_SNPReport(AssaySource(), true)); },
        };
    }

    std::vector<std::function<std::unique_ptr<QWidget>()>> Makers() {
        std::vector<std::function<std::unique_ptr<QWidget>()>> makers{
            [] { return std::unique_ptr<QWidget>(new TAbout_Form(TAbout_Form::Use::Startup)); },
            [] { return std::unique_ptr<QWidget>(new TAbout_Form(TAbout_Form::Use::About)); },
            [] { return std::unique_ptr<QWidget>(new TAddOperator_Form()); },
            [] { return std::unique_ptr<QWidget>(new TOptions_Form()); },
            [] { return std::unique_ptr<QWidget>(new TAddBlockPump_Form(nullptr)); },
            [this] { return std::unique_ptr<QWidget>(new ui::TForm_Editor(nullptr, languageFile)); },
            [this] { return std::unique_ptr<QWidget>(new ui::TTemplate_Form(blockCode)); },
            [this] { return std::unique_ptr<QWidget>(new ui::TGradient_Form(*grid, levelValue, 0)); },
            [this] { return std::unique_ptr<QWidget>(new ui::TIncr_Temperature(*grid, levelValue, cycles, 1)); },
            [this] { return std::unique_ptr<QWidget>(new ui::TMC_Editor(*grid, levelValue, cycles)); },
            [this] { return std::unique_ptr<QWidget>(new ui::TAnalysisResult_Form(nullptr, languageFile, QString())); },
            [] { return std::unique_ptr<QWidget>(new TScale_Form(nullptr, std::nullopt)); },
            [this] {
                ui::TestSystemHooks hooks;
                hooks.LanguageFile = languageFile;
                return std::unique_ptr<QWidget>(new ui::TTestSystem_Form(nullptr, hooks));
            },
            [this] { return std::unique_ptr<QWidget>(new TForm_InitDevice(link, languageFile, fs::path())); },
            [this] { return std::unique_ptr<QWidget>(new TForm_SizeTube(link, languageFile, fs::path())); },
            [this] { return std::unique_ptr<QWidget>(new TForm_SD(&link, languageFile)); },
            [this] { return std::unique_ptr<QWidget>(new TForm_ProgressBar(link, run, 0, ExposureTableT{})); },
            [this] {
                GeneralReportSource source = report.Source();
                source.LanguageFile = languageFile.string();
                return std::unique_ptr<QWidget>(new TForm_Report(source));
            },
            [] { return std::unique_ptr<QWidget>(new ui::TEditTest_Form(nullptr, ui::EditTestHooks{})); },
            [this] { return std::unique_ptr<QWidget>(new ui::TNewNameTest_Form(testList)); },
            [] { return std::unique_ptr<QWidget>(new ui::TForm_ManagerTests(nullptr, ui::ManagerTestsHooks{})); },
            [] { return std::unique_ptr<QWidget>(new TParametersAnalysis_Form(nullptr, ParametersContext{})); },
            [] { return std::unique_ptr<QWidget>(new TAdditionalPreference_Form(nullptr, nullptr, nullptr, nullptr)); },
            [] { return std::unique_ptr<QWidget>(new TForm_AddGenderPreference()); },
            [] { return std::unique_ptr<QWidget>(new TForm_AddRhdPreference()); },
            [] { return std::unique_ptr<QWidget>(new TForm_AddQpPreference()); },
            [] { return std::unique_ptr<QWidget>(new TForm_AddHpvPreference()); },
            [] { return std::unique_ptr<QWidget>(new TForm_AddSNP4Preference()); },
            [] { return std::unique_ptr<QWidget>(new TForm_AddHlaPreference(nullptr, false)); },
            [] { return std::unique_ptr<QWidget>(new TForm_AddImmunityPreference()); },
            [] { return std::unique_ptr<QWidget>(new TForm_AddBiocenosePreference()); },
            [] { return std::unique_ptr<QWidget>(new TForm_EditComments(nullptr, {"default"}, {})); },
            [this] { return std::unique_ptr<QWidget>(new TTable_Test(protocol)); },
            [this] { return std::unique_ptr<QWidget>(new TForm_PlatePrint(protocol, QString())); },
            [this] { return std::unique_ptr<QWidget>(new TForm_MultiTest(*frame)); },
            [this] {
                // The information dialog over the report that opens it.
                if (!infoOwner) infoOwner = std::make_unique<TForm_SNPReport>(AssaySource(), false);
                return std::unique_ptr<QWidget>(new TForm_MedicInfo(infoOwner->Core()));
            },
        };
        for (auto& make : AssayReportMakers()) makers.push_back(std::move(make));
        return makers;
    }
};

TEST_F(FormTexts, TheDialogsTheProgramOpens) {
    ProgramDialogs dialogs{fs::path()};
    std::vector<ShownText> texts;
    for (const auto& make : dialogs.Makers()) {
        const std::unique_ptr<QWidget> form = make();
        CollectForm(form.get(), texts);
    }
    const auto problems = Problems(texts);
    EXPECT_TRUE(problems.empty()) << problems.size() << " problems:" << Join(problems);
}

// Message keys the forms look up while they are made and localised, in the order met.
std::mutex lookupsMutex;
std::vector<std::pair<std::string, std::string>> lookups;

void RecordLookup(std::string_view section, std::string_view key) {
    std::lock_guard lock(lookupsMutex);
    lookups.emplace_back(section, key);
}

void ShowOnce(QWidget* window) {
    window->show();
    QApplication::processEvents();
    window->hide();
}

// With the language files in place, every message key a form reads while it is made is in
// both files: a key missing from one leaves that interface with the built-in text.
TEST(FormMessageKeys, EveryKeyTheFormsReadIsInBothFiles) {
    ResetMainForm();
    test::PrepareProgramFolder();
    const fs::path ru = fs::path(Application_Dir) / "language_96_test.rus";
    const fs::path en = fs::path(Application_Dir) / "language_96_test.eng";
    ASSERT_TRUE(LanguageFileExists(ru) && LanguageFileExists(en));
    lookups.clear();
    SetMessageLookupObserver(&RecordLookup);
    for (const fs::path& file : {en, ru}) {
        MainForm().LanguageFile = file.string();
        {
            TMainForm form({"archive"});
            ASSERT_TRUE(form.Constructed());
            // The windows the main window owns read their captions when they are shown.
            for (QWidget* window : form.findChildren<QWidget*>())
                if (window->isWindow() && !qobject_cast<QDialog*>(window)) ShowOnce(window);
        }
        ProgramDialogs dialogs{file};
        for (const auto& make : dialogs.Makers()) {
            const std::unique_ptr<QWidget> form = make();
            if (form->property("lumoraShowsItself").toBool()) continue;
            ShowOnce(form.get());
        }
    }
    SetMessageLookupObserver(nullptr);
    test::EndDeviceServers();
    ASSERT_GT(lookups.size(), 50u);

    platform::ProfileFile ruFile, enFile;
    ruFile.Parse(test::ReadFileBytes(ru));
    enFile.Parse(test::ReadFileBytes(en));
    std::set<std::string> problems;
    for (const auto& [section, key] : lookups) {
        const std::string where = "[" + section + "] " + key;
        const auto r = ruFile.Read(section, key);
        const auto e = enFile.Read(section, key);
        if (!r) problems.insert("missing from the Russian file: " + where);
        if (!e) problems.insert("missing from the English file: " + where);
        // The synonym table pairs the Russian and the English name of each control target, and
        // the normal-flora names are matched against the kit's group names in either language.
        const bool bothLanguages = Fold(key) == Fold("MultiLangValue_str") || Fold(key) == Fold("BiocenoseNORMOFLORA_str");
        if (e && HasCyrillic(*e) && !bothLanguages) problems.insert("Russian text in the English file: " + where + " = " + *e);
    }
    EXPECT_TRUE(problems.empty()) << problems.size() << " problems:" << Join({problems.begin(), problems.end()});
}

// Hidden by its window (not merely a page behind another page): such a component shows nothing.
bool HiddenInItsWindow(const QWidget* widget) {
    for (const QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget())
        if (w->isHidden() && !qobject_cast<const QStackedWidget*>(w->parentWidget())) return true;
    return false;
}

// Everything a window and the windows inside it show of their own, as "where: text": captions,
// window titles, tabs, hints, list items, grid headings, chart and axis titles, the grey hints
// of empty edits. What the user typed or loaded (edit texts, grid cells) is not collected.
void CollectShownTexts(QWidget* root, std::vector<std::string>& out) {
    QList<QObject*> objects = root->findChildren<QObject*>();
    objects.prepend(root);
    for (QObject* o : objects) {
        const auto add = [&](const QString& text) {
            QString where;
            for (const QObject* p = o; p; p = p->parent())
                if (!p->objectName().isEmpty()) where = p->objectName() + (where.isEmpty() ? "" : "/") + where;
            out.push_back((where + ": " + text).toStdString());
        };
        if (auto* action = qobject_cast<QAction*>(o)) {
            if (action->isVisible() && !action->isSeparator()) add(action->text());
            continue;
        }
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || HiddenInItsWindow(w)) continue;
        add(w->toolTip());
        if (w->isWindow()) add(w->windowTitle());
        if (auto* c = qobject_cast<QLabel*>(w)) add(c->text());
        if (auto* c = qobject_cast<QAbstractButton*>(w)) add(c->text());
        if (auto* c = qobject_cast<QGroupBox*>(w)) add(c->title());
        if (auto* c = qobject_cast<QMenu*>(w)) add(c->title());
        if (auto* c = qobject_cast<QLineEdit*>(w)) add(c->placeholderText());
        if (auto* c = qobject_cast<QPlainTextEdit*>(w)) add(c->placeholderText());
        if (auto* c = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < c->count(); ++i)
                if (c->isTabVisible(i)) add(c->tabText(i));
        if (auto* c = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < c->count(); ++i) add(c->itemText(i));
        if (auto* c = qobject_cast<QTableWidget*>(w))
            for (int i = 0; i < c->columnCount(); ++i)
                if (auto* item = c->horizontalHeaderItem(i); item && !c->horizontalHeader()->isHidden()) add(item->text());
        if (auto* c = qobject_cast<chart::BarView3D*>(w)) add(c->Title());
        if (auto* c = qobject_cast<QCustomPlot*>(w)) {
            for (QCPLayoutElement* e : c->plotLayout()->elements(true))
                if (auto* title = qobject_cast<QCPTextElement*>(e)) add(title->text());
            for (QCPAxisRect* rect : c->axisRects())
                for (QCPAxis* axis : rect->axes())
                    if (axis->visible()) add(axis->label());
        }
    }
}

// The English interface as a new user meets it: the main window after its start, and every
// window it owns once shown, say nothing in Russian.
TEST(EnglishInterface, TheMainWindowAndItsWindowsShowNoRussian) {
    ResetMainForm();
    test::PrepareProgramFolder();
    MainForm().LanguageFile.clear();  // the main window chooses its language file itself
    std::vector<std::string> russian;
    {
        TMainForm form({});
        ASSERT_TRUE(form.Constructed());
        ASSERT_TRUE(LanguageFileExists(MainForm().LanguageFile));
        form.RunStartupForm = [](TAbout_Form& startup) {
            startup.show();
            startup.Button_Archiv->click();
            return StartupFormResult(startup);
        };
        bool shown = false;
        QObject::connect(&form, &TMainForm::FirstShowDone, [&] { shown = true; });
        form.FirstShow();
        ASSERT_TRUE(test::WaitUntil([&] { return shown; }));
        // Each window fills its captions when it is shown.
        for (QWidget* window : form.findChildren<QWidget*>())
            if (window->isWindow() && !qobject_cast<QMenu*>(window) && !window->property("lumoraShowsItself").toBool())
                ShowOnce(window);
        std::vector<std::string> texts;
        CollectShownTexts(&form, texts);
        for (const std::string& text : texts)
            if (HasCyrillic(text)) russian.push_back(text);
    }
    test::EndDeviceServers();
    EXPECT_TRUE(russian.empty()) << russian.size() << " Russian texts:" << Join(russian);
}

// The patient report windows of the English interface, as each opens over its run: their tool
// bars, boxes, hints and captions say nothing in Russian.
TEST(EnglishInterface, TheReportWindowsShowNoRussian) {
    ResetMainForm();
    test::PrepareProgramFolder();
    const fs::path en = platform::InstalledDataDir() / "language_96_test.eng";
    ASSERT_TRUE(LanguageFileExists(en));
    ProgramDialogs dialogs{en};
    std::vector<std::string> russian;
    for (const auto& make : dialogs.AssayReportMakers()) {
        const std::unique_ptr<QWidget> form = make();
        form->show();
        QApplication::processEvents();
        std::vector<std::string> texts;
        CollectShownTexts(form.get(), texts);
        for (const std::string& text : texts)
            if (HasCyrillic(text)) russian.push_back(text);
        form->hide();
    }
    EXPECT_TRUE(russian.empty()) << russian.size() << " Russian texts:" << Join(russian);
}

// In the main window of either language, each of the buttons `buttonsOf` gives has a caption
// and a hint of its own: it says which command it is.
void ExpectOwnCaptionsAndHints(const std::function<std::vector<QToolButton*>(const TAnalysisPCR&)>& buttonsOf,
                               std::size_t count) {
    ResetMainForm();
    test::PrepareProgramFolder();
    for (const char* name : {"language_96_test.eng", "language_96_test.rus"}) {
        SCOPED_TRACE(name);
        MainForm().LanguageFile = (fs::path(Application_Dir) / name).string();
        ASSERT_TRUE(LanguageFileExists(MainForm().LanguageFile));
        TMainForm form({"archive"});
        ASSERT_TRUE(form.Constructed());
        const std::vector<QToolButton*> buttons = buttonsOf(*form.AnalysisPCR1);
        ASSERT_EQ(buttons.size(), count);
        std::set<QString> captions, hints;
        for (const QToolButton* b : buttons) {
            EXPECT_FALSE(b->text().isEmpty() || b->toolTip().isEmpty()) << b->objectName().toStdString();
            captions.insert(b->text());
            hints.insert(b->toolTip());
        }
        EXPECT_EQ(captions.size(), count);
        EXPECT_EQ(hints.size(), count);
    }
    test::EndDeviceServers();
}

// The file panel's export buttons each say, in either language, which export they make.
TEST(FilePanel, EachExportButtonHasItsOwnCaptionAndHint) {
    ExpectOwnCaptionsAndHints(
        [](const TAnalysisPCR& frame) {
            return std::vector<QToolButton*>{frame.SaveAs_ToolButton, frame.ExportAs_ToolButton, frame.ExportQuorvexLIS_Button};
        },
        3);
}

// The report panel's buttons each say, in either language, which report they open.
TEST(ReportPanel, EachReportButtonHasItsOwnCaptionAndHint) {
    ExpectOwnCaptionsAndHints(
        [](const TAnalysisPCR& frame) {
            const auto found = frame.Panel_Instr_[6]->findChildren<QToolButton*>();
            return std::vector<QToolButton*>(found.begin(), found.end());
        },
        11);
}

}  // namespace
}  // namespace lumora
