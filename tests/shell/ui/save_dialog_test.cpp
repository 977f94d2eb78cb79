// The save dialog gives the chosen name the format's extension before it asks to overwrite.
#include <gtest/gtest.h>

#include "shell/ui/save_dialog.h"
#include "support/test_support.h"

namespace lumora::ui {
namespace {

TEST(SaveDialog, TheExtensionIsFixedBeforeTheOverwriteQuestion) {
    test::TempDir dir;
    test::WriteFileBytes(dir / "x.txt", "text");
    test::WriteFileBytes(dir / "x.pdf", "old report");
    FileDialogComponent component;
    component.SetTitle("Save");
    component.SetFilter("Adobe Acrobat: *.pdf; | *.pdf;");
    component.SetInitialDir(QString::fromStdString(dir.Path().string()));
    QStringList asked;
    bool answer = false;
    FixedExtensionSaveDialog dialog(nullptr, component, ".pdf", [&](QWidget*, const QString& path) {
        asked << path;
        return answer;
    });
    const QString pdf = QString::fromStdString((dir / "x.pdf").string());
    dialog.selectFile(QString::fromStdString((dir / "x.txt").string()));
    // "x.txt" exists too, but the question is about x.pdf, the file that would be replaced.
    dialog.accept();
    EXPECT_EQ(asked, QStringList{pdf});
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(dialog.ChosenFile().isEmpty());
    answer = true;
    dialog.accept();
    EXPECT_EQ(dialog.ChosenFile(), pdf);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    // A new name is taken without a question.
    asked.clear();
    FixedExtensionSaveDialog fresh(nullptr, component, ".pdf", [&](QWidget*, const QString& path) {
        asked << path;
        return false;
    });
    fresh.selectFile(QString::fromStdString((dir / "new").string()));
    fresh.accept();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(fresh.ChosenFile(), QString::fromStdString((dir / "new.pdf").string()));
    EXPECT_EQ(WithFileExtension("/a/b.c/report", ".odt"), "/a/b.c/report.odt");
    EXPECT_EQ(WithFileExtension("/a/report.RTF", ".rtf"), "/a/report.rtf");
}

}  // namespace
}  // namespace lumora::ui
