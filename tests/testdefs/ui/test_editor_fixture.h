// The test editor's widget tests: the editor opened on a program folder whose test file holds
// one test of each kind (fixtures/editor_tests.ini), with its boxes and file dialogs answered.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "platform/paths.h"
#include "shell/number_format.h"
#include "support/test_support.h"
#include "testdefs/tests_file_reader.h"
#include "testdefs/ui/test_system_form.h"

namespace lumora::ui {

// Runs the editor form in widget tests without modal boxes: SetUp reads a private copy of the test
// file and installs hooks that answer in place of the user. The hooks share state with the test
// body, which queues replies beforehand and inspects the recorded questions and file filters
// afterwards. A test opens the form first, since lookups by name then search the editor's own
// table, separate from the one the file reader fills.
struct Asked {
    QString text;
    QMessageBox::StandardButtons buttons;
};

class TestEditorForm : public ::testing::Test {
protected:
    void SetUp() override {
        SetNumberSeparators({".", ""});
        test::WriteFileBytes(File(), test::ReadFileBytes(LUMORA_FIXTURE("editor_tests.ini")));
        context.ApplicationDir = dir.Path();
        context.RegistryStore = dir / "registry.txt";
        context.Texts.Variant_1_str = "Var_1";
        context.Texts.Variant_2_str = "Var_2";
        // A fatal failure here leaves SetUp, and gtest then skips the test body, so no test runs
        // with half-set hooks.
        ASSERT_FALSE(ReadTestsFile(context).Failed);
        hooks.TestsFile = &context;
        hooks.Ask = [this](const QString& text, const QString&, QMessageBox::Icon, QMessageBox::StandardButtons buttons,
                           QMessageBox::StandardButton) {
            asked.push_back({text, buttons});
            // Replies are used up in order, then Ok is the default: with {No} queued, the first
            // question gets No and the second Ok, even if Ok was not among its buttons.
            return answers.empty() ? QMessageBox::Ok : TakeAnswer();
        };
        hooks.ChooseOpenFile = [this](const FileDialogComponent& dialog) {
            filters.push_back(dialog.Filter());
            return openPath;
        };
        hooks.BiocenoseNames_str = "Base1\r\nBase2\r\nBase3";
        hooks.LanguageFile = platform::InstalledDataDir() / "language_96_test.eng";
        hooks.ReportLibraryFile = dir / "no-library.so";
        hooks.ChooseColor = [this](const QColor&) { return chosenColor; };
    }
    // The stand-in report library of the tests ("full" or "nosetup").
    static std::filesystem::path PluginFile(const char* variant) {
        return std::filesystem::path(LUMORA_TEST_PLUGIN_DIR) / (std::string("plugins_") + variant) / "libQZReport2.so";
    }
    // The form goes first, while the members its hooks refer to still exist; asked and answers are
    // declared after form and would otherwise be destroyed before it.
    void TearDown() override { form.reset(); }

    // The queue must not be empty; the Ask hook checks that before calling.
    QMessageBox::StandardButton TakeAnswer() {
        const auto a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    std::filesystem::path File() const { return dir / "Test_INFO.ini"; }
    static int IndexOf(const std::string& name) {
        for (int i = 0; i < TestSystem_Count_Test; ++i)
            if (TestSystem_Test_Table[i].Name_Test == name) return i;
        return -1;
    }
    static int TableIndexOf(const std::string& name) {
        for (int i = 0; i < Count_Test; ++i)
            if (Test_Table[i].Name_Test == name) return i;
        return -1;
    }
    TTestSystem_Form& Open(const std::string& first = {}) {
        // On a repeated Open the new form is built before the assignment destroys the old one.
        form = std::make_unique<TTestSystem_Form>(nullptr, hooks);
        if (!first.empty()) form->SetEditedTest(IndexOf(first));
        form->show();
        QApplication::processEvents();
        return *form;
    }
    // Another test chosen in the name box, as a close-up of its list does.
    TEST_INFO& Choose(const std::string& name) {
        form->SetEditedTest(IndexOf(name));
        form->Box_TestNameCloseUp();
        return TestSystem_Test_Table[IndexOf(name)];
    }
    // A combo's item chosen in its list.
    static void Pick(EditorComboBox* combo, int item) {
        combo->setCurrentIndex(item);
        // Setting the index opens no list, so the closing signal is sent by hand.
        emit combo->CloseUp();
    }
    static void Type(QWidget* widget, const QString& keys) {
        widget->setFocus();
        // Keys must be Latin-1: toLatin1 turns other characters into 0.
        for (const QChar c : keys) QTest::keyClick(widget, c.toLatin1());
    }
    // Searches every question since the test began, case-sensitively.
    bool AskedFor(const QString& part) const {
        for (const auto& a : asked)
            if (a.text.contains(part)) return true;
        return false;
    }

    test::TempDir dir;
    TestsFileContext context;
    TestSystemHooks hooks;
    std::unique_ptr<TTestSystem_Form> form;
    std::vector<Asked> asked;
    std::vector<QMessageBox::StandardButton> answers;
    std::vector<QString> filters;
    QString openPath;
    std::optional<QColor> chosenColor;
};

}  // namespace lumora::ui
