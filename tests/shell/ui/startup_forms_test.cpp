#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "shell/language_file.h"
#include "shell/main_state.h"
#include "shell/operators.h"
#include "shell/preferences.h"
#include "shell/ui/about_form.h"
#include "shell/ui/add_operator_form.h"
#include "shell/ui/mysql_form.h"
#include "support/test_support.h"

namespace lumora {
namespace {

// Closes the next modal box and keeps its text.
void AnswerNextBox(QString* text) {
    auto* poll = new QTimer(qApp);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        *text = box->text();
        box->reject();
        poll->deleteLater();
    });
    poll->start();
}

class StartupForms : public ::testing::Test {
protected:
    void SetUp() override {
        MainForm() = TMainFormState{};
        Application_Dir = app_.Path().string();
        Operators.clear();
        Dir_Operators.clear();
        ID_Lang = 1;
        SetLanguage(ID_Lang);  // no language file in the folder: the built-in texts
    }
    test::TempDir app_;
};

TEST_F(StartupForms, AddOperatorItemOpensTheDialogAndSelectsTheNewOperator) {
    TAbout_Form form(TAbout_Form::Use::Startup);
    ASSERT_EQ(form.Box_NameOperator->count(), 2);
    EXPECT_EQ(form.Box_NameOperator->currentIndex(), 0);  // the guest
    int dialogs = 0;
    form.RunAddOperatorDialog = [&] {
        ++dialogs;
        return int(QDialog::Rejected);
    };
    form.Box_NameOperatorSelect(1);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(form.Box_NameOperator->currentIndex(), 0);

    form.RunAddOperatorDialog = [] {
        Operators += "Ann\r\n";
        return int(QDialog::Accepted);
    };
    form.Box_NameOperatorSelect(1);
    ASSERT_EQ(form.Box_NameOperator->count(), 3);
    EXPECT_EQ(form.Box_NameOperator->itemText(0), "Ann");
    EXPECT_EQ(form.Box_NameOperator->currentIndex(), 0);
    EXPECT_EQ(form.Box_NameOperator->itemText(2), QString::fromUtf8(kAddOperatorItem));
}

TEST_F(StartupForms, HandOverOfTheArchiveButtonAndOfCancel) {
    Operators = "Ann\r\nBob\r\n";
    Dir_Operators = "/r/ann\r\n/r/bob\r\n";
    {
        TAbout_Form form(TAbout_Form::Use::Startup);
        form.show();
        EXPECT_EQ(form.Box_NameOperator->currentIndex(), 2);
        form.Box_NameOperator->setCurrentIndex(1);
        bool read = false;
        form.ReadOperatorTests = [&] { read = true; };
        form.Button_Archiv->click();
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_TRUE(read);
        EXPECT_EQ(MainForm().ResultDir, "/r/bob");
        EXPECT_EQ(MainForm().TestInfoFile, "TestINFO_Bob.ini");
        EXPECT_EQ(MainForm().WorkStep, 3);
        EXPECT_FALSE(MainForm().InstrumentMode);
        EXPECT_TRUE(form.Handover().Archive);
        EXPECT_EQ(form.Handover().OperatorName, "Bob");
        EXPECT_EQ(form.Handover().ProtocolItems.size(), 3u);
    }
    MainForm() = TMainFormState{};
    {
        TAbout_Form form(TAbout_Form::Use::Startup);
        form.show();
        form.Cancel_Button->click();
        EXPECT_EQ(form.result(), QDialog::Rejected);
        EXPECT_FALSE(TAbout_Form::Accepted());
        EXPECT_TRUE(MainForm().InstrumentMode);
        EXPECT_EQ(MainForm().TestInfoFile, "Test_INFO.ini");
    }
}

TEST_F(StartupForms, MakerLinesComeFromTheOemFolderOrAreHidden) {
    {
        TAbout_Form form(TAbout_Form::Use::Startup);
        EXPECT_TRUE(form.Label1->isHidden());
        EXPECT_TRUE(form.E_mail->isHidden());
        EXPECT_TRUE(form.Image3->isHidden());
        EXPECT_TRUE(form.Name->text().startsWith("Lumora_PCR v"));
    }
    test::WriteFileBytes(app_ / "OEM" / "Info_OEM.ini",
                         platform::ToCp1251("[About]\r\nName=ООО Пример\r\nEmail=lab@example.org\r\nInternet=www.example.org\r\n"));
    test::WriteFileBytes(app_ / "OEM" / "Image_OEM.png", "");
    TAbout_Form form(TAbout_Form::Use::Startup);
    EXPECT_FALSE(form.Label1->isHidden());
    EXPECT_EQ(form.Label1->text(), "ООО Пример");
    EXPECT_EQ(form.E_mail->text(), "lab@example.org");
    EXPECT_EQ(form.Internet->text(), "www.example.org");
    EXPECT_EQ(form.Image3->size(), QSize(112, 48));
}

TEST_F(StartupForms, AddOperatorDialogStoresOrRefuses) {
    TAddOperator_Form dialog;
    dialog.show();
    dialog.Edit_NameOperator->setText("   ");
    EXPECT_FALSE(dialog.Ok_Button->isEnabled());

    QString warning;
    dialog.Edit_NameOperator->setText("../etc");
    EXPECT_TRUE(dialog.Ok_Button->isEnabled());
    AnswerNextBox(&warning);
    dialog.Ok_Button->click();
    EXPECT_EQ(warning, QString::fromUtf8(kOperatorNameInvalidText));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(Operators.empty());

    dialog.Edit_NameOperator->setText(" Ann ");
    dialog.Ok_Button->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Operators, "Ann\r\n");
    EXPECT_EQ(Dir_Operators, Application_Dir + "\\Users\r\n");
    platform::Registry registry;
    ASSERT_TRUE(registry.OpenKey(platform::RegKey("\\Preference"), false));
    EXPECT_EQ(registry.ReadString("Operators"), "Ann\r\n");

    TAddOperator_Form again;
    again.show();
    again.Edit_NameOperator->setText("Ann");
    AnswerNextBox(&warning);
    again.Ok_Button->click();
    EXPECT_EQ(warning, QString::fromUtf8(kOperatorExistsText));
    EXPECT_EQ(Operators, "Ann\r\n");
}

TEST_F(StartupForms, DatabaseProgressBarWrapsAround) {
    TMySQL_Form form;
    EXPECT_EQ(form.ProgressBar->value(), 0);
    form.ProgressBar->setValue(99);
    form.TimerTimer();
    EXPECT_EQ(form.ProgressBar->value(), 100);
    form.TimerTimer();
    EXPECT_EQ(form.ProgressBar->value(), 0);
    form.show();
    form.Timer->start();
    form.hide();
    EXPECT_FALSE(form.Timer->isActive());
}

}  // namespace
}  // namespace lumora
