/*
 * Drives the main window's program commands through the real editor dialog in one continuous case:
 * the chosen program is edited and saved under a new name, then the menu command opens the editor
 * for a new program that is abandoned. Modal dialogs hold up the click or trigger that opens them,
 * so the answering code is handed to WhenModalShows beforehand. The second half depends on the
 * first, since it expects "Edited" to be still the listed program.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include "app/main_form_fixture.h"
#include "app/zentrivo/main_form.h"
#include "programs/program_editor.h"
#include "programs/ui/program_editor_form.h"
#include "programs/ui/program_page.h"
#include "programs/ui/template_form.h"
#include "support/test_support.h"

namespace lumora {
namespace {

TEST_F(MainFormTest, EditCommandOpensTheChosenProgramAndASavedProgramComesFirstInTheList) {
    auto form = Start({"archive"});
    ui::ProgramPage& page = *form->ProgramPage1;
    ASSERT_TRUE(page.EditProgram_Button->isEnabled());
    ASSERT_TRUE(page.NewProgram_Button->isEnabled());
    ASSERT_FALSE(form->Item("Edit_submenu")->property("lumora_unavailable").toBool());
    ASSERT_TRUE(form->Item("EditProgram_submenu")->isEnabled());
    const std::vector<std::string> chosen = page.CurrentProgram();

    test::TempDir dir;
    std::vector<std::string> opened;
    // The callback runs inside the click on EditProgram_Button below, so the locals it captures by
    // reference are still alive.
    WhenModalShows<ui::TForm_Editor>([&](ui::TForm_Editor& editor) {
        opened = editor.Model().DeviceText;
        editor.Name_Program->setText("Edited");
        // Stands in for the save dialog: the name proposed by the editor is placed in the
        // temporary folder, so "Edited" ends up as Edited.lma there.
        editor.ChooseSaveFile = [&](const ui::FileDialogComponent&, const QString& name) {
            return QString::fromStdString((dir.Path() / name.toStdString()).string());
        };
        editor.Ok_Button->click();
    });
    page.EditProgram_Button->click();
    EXPECT_EQ(opened, chosen);
    EXPECT_EQ(form->List_Program->currentIndex(), 0);
    EXPECT_EQ(form->List_Program->currentText(), "Edited");
    EXPECT_EQ(page.CurrentProgram().back(), "XSAV Edited");
    EXPECT_EQ(page.FileName_Program->text().toStdString(), (dir.Path() / "Edited.lma").string());
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "Edited.lma"));

    // A new program starts as one empty cycle block named "example" and offers the templates;
    // with the templates refused and the editor cancelled, nothing changes.
    int blocks = -1;
    std::string name;
    bool offered = false;
    WhenModalShows<ui::TForm_Editor>([&](ui::TForm_Editor& editor) {
        // The template window opens on top of the editor, so a timer looks for it every 10 ms. As
        // a child of the editor, the timer goes away with it.
        auto* poll = new QTimer(&editor);
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, [&, poll] {
            auto* templates = qobject_cast<ui::TTemplate_Form*>(QApplication::activeModalWidget());
            if (!templates) return;
            poll->stop();
            offered = true;
            templates->Cancel_Button->click();
            // The zero delay lets the template window's click finish first; the editor is read and
            // cancelled on a later turn of the event loop.
            QTimer::singleShot(0, &editor, [&] {
                blocks = static_cast<int>(editor.Model().Blocks.size());
                name = editor.Name_Program->text().toStdString();
                editor.Cancel_Button->click();
            });
        });
        poll->start();
    });
    form->Item("EditProgram_submenu")->trigger();
    EXPECT_TRUE(offered);
    EXPECT_EQ(blocks, 1);
    EXPECT_EQ(name, "example");
    EXPECT_EQ(form->List_Program->currentText(), "Edited");
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    EXPECT_TRUE(form->close());
}

}  // namespace
}  // namespace lumora
