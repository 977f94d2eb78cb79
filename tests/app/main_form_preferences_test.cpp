#include <gtest/gtest.h>

#include "app/main_form_fixture.h"
#include "platform/registry.h"
#include "shell/preferences.h"
#include "shell/ui/options_form.h"
#include "shell/ui/radio_group.h"

namespace lumora {
namespace {

TEST_F(MainFormTest, OptionsOkTakesANewSnapshotAndCancelLeavesItAlone) {
    auto form = Start({"archive"});
    ASSERT_TRUE(form->Item("Options_submenu")->isEnabled());
    QString title;
    form->RunOptionsDialog = [&](TOptions_Form& dialog) {
        dialog.show();
        title = dialog.windowTitle();
        dialog.Box_Lang->setCurrentIndex(0);
        dialog.Cancel_Button->click();
        return dialog.result();
    };
    form->Item("Options_submenu")->trigger();
    EXPECT_EQ(title, "Options");  // the English language file
    EXPECT_EQ(ID_Lang, 1);
    EXPECT_FALSE(PreferencesChanged());

    const int style = 1 - Style_XP;
    form->RunOptionsDialog = [style](TOptions_Form& dialog) {
        dialog.show();
        dialog.Style_Application->SetItemIndex(style);
        dialog.Ok_Button->click();
        return dialog.result();
    };
    form->Item("Options_submenu")->trigger();
    EXPECT_EQ(Style_XP, style);
    EXPECT_EQ(CurrentPreferences.Style_XP, style);
    EXPECT_TRUE(PreferencesChanged());
    EXPECT_EQ(form->RunProgram_Button->text(), "Start the program");
    form->AskCloseQuestion = [](const QString&) { return CloseAnswer::No; };
    EXPECT_TRUE(form->close());
}

}  // namespace
}  // namespace lumora
