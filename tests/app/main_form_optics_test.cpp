// The optics tools from the main window's menu: the frame archive of a run opens from its
// command, fills the digitised-signal window and switches the plate to the grid file's type.
#include <gtest/gtest.h>

#include "app/main_form_fixture.h"
#include "optics/ui/digitize_form.h"
#include "optics/ui/video_archive_form.h"
#include "shell/main_state.h"
#include "support/test_support.h"

namespace lumora {
namespace {

TEST_F(MainFormTest, TheFrameArchiveCommandOpensAFrameAndSwitchesThePlateToItsGrid) {
    auto form = Start({}, [](TAbout_Form& startup) {
        startup.show();
        startup.Button_Archiv->click();
        return StartupFormResult(startup);
    });
    test::TempDir dir;
    test::WriteFileBytes(dir / "CoordinatesSize.dat", "3\r\n80 260\r\n680 260\r\n80 30\r\n680 30\r\n8 8\r\n");
    test::WriteFileBytes(dir / "video_rox_2.dat", std::string(752 * 292 * 2, '\x10'));
    QAction* item = form->Item("VideoArchive_submenu");
    ASSERT_TRUE(item);
    ASSERT_TRUE(item->isEnabled());
    bool ran = false;
    form->RunOpticsTool = [&](QDialog& dialog) {
        auto* viewer = qobject_cast<TForm_VideoArchive*>(&dialog);
        EXPECT_TRUE(viewer);
        if (!viewer) return 0;
        ran = true;
        viewer->show();
        viewer->ChooseFile = [&](const QString&, const QString&) { return QString::fromStdString((dir / "video_rox_2.dat").string()); };
        viewer->Open_Video->click();
        viewer->CheckBox_Digitize->click();
        EXPECT_TRUE(form->Form_Digitize->isVisible());
        EXPECT_EQ(viewer->WellValues().size(), 48u);
        viewer->close();
        return 0;
    };
    item->trigger();
    EXPECT_TRUE(ran);
    // A 48-well grid file without an instrument: the program's plate follows it.
    EXPECT_EQ(MainForm().DeviceType, 3);
    EXPECT_EQ(MainForm().TubeCount, 48);
    EXPECT_FALSE(form->Form_Digitize->isVisible());
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    form->close();
}

}  // namespace
}  // namespace lumora
