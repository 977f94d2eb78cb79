/*
 * Runs the start-up form, the add-operator dialog and the database progress form as real widgets,
 * with clicks, timers and painting going through the Qt event loop. The forms take their input
 * from globals (the operator lists, the application folder, the language) and leave results in
 * MainForm(), so the fixture sets these before each test. Hooks on the start-up form replace the
 * modal dialog, the reading of tests and the window opacity. Checks straight after a click see
 * what happens at once; those behind qWaitFor see what follows on the event loop.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QAbstractItemView>
#include <QPainter>
#include <QPushButton>
#include <QTest>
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
    // Call this before the click that raises the box: the click does not return until the box is
    // closed, so only a timer running inside the box's own event loop can answer it. The timer
    // keeps polling until it has met one box, so the string behind the pointer must live that
    // long.
    auto* poll = new QTimer(qApp);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        *text = box->text();
        // The text is copied first, since rejecting the box lets the blocked click return and the
        // box may then be gone.
        box->reject();
        poll->deleteLater();
    });
    poll->start();
}

// Gives each test an empty program folder of its own and no operators. Tests that need operators
// fill the two lists before they build a form.
class StartupForms : public ::testing::Test {
protected:
    // The main state is reset first, then the folder is set, because SetLanguage comes last and
    // finds no language file only if Application_Dir already points at the empty folder.
    void SetUp() override {
        ResetMainForm();
        Application_Dir = app_.Path().string();
        Operators.clear();
        Dir_Operators.clear();
        ID_Lang = 1;
        SetLanguage(ID_Lang);  // no language file in the folder: the built-in texts
    }
    test::TempDir app_;
};

// With no operators the box holds two items, the guest at 0 and the add-operator item at 1. A
// refused dialog must put the selection back on the guest, and an accepted one must select the new
// name.
TEST_F(StartupForms, AddOperatorItemOpensTheDialogAndSelectsTheNewOperator) {
    TAbout_Form form(TAbout_Form::Use::Startup);
    ASSERT_EQ(form.Box_NameOperator->count(), 2);
    EXPECT_EQ(form.Box_NameOperator->currentIndex(), 0);  // the guest
    int dialogs = 0;
    // Replaces the modal dialog, which would otherwise block the test, and counts how often the
    // form asks for it.
    form.RunAddOperatorDialog = [&] {
        ++dialogs;
        return int(QDialog::Rejected);
    };
    form.Box_NameOperatorSelect(1);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(form.Box_NameOperator->currentIndex(), 0);

    form.RunAddOperatorDialog = [] {
        // Does what the real dialog does to the global list, one name ended by CR LF. The form has
        // to read the list again to show it: Ann, the guest and the add item make the three
        // entries.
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
    // The folders pair with the names by position, so choosing Bob, the second name, must give
    // "/r/bob".
    Dir_Operators = "/r/ann\r\n/r/bob\r\n";
    {
        TAbout_Form form(TAbout_Form::Use::Startup);
        form.show();
        // The guest stands after the two operators, at index 2, and is the selection a fresh form
        // starts with.
        EXPECT_EQ(form.Box_NameOperator->currentIndex(), 2);
        form.Box_NameOperator->setCurrentIndex(1);
        bool read = false;
        form.ReadOperatorTests = [&] { read = true; };
        form.Button_Archiv->click();
        // The hand-over follows a moment later on the event loop; what comes meanwhile
        // changes nothing.
        EXPECT_TRUE(form.isVisible());
        // Still 1 straight after the click; the hand-over sets it to 3 together with the folder
        // and the file name checked below.
        EXPECT_EQ(MainForm().WorkStep, 1);
        // Cancel and close arrive while the hand-over is pending. If either got through, the
        // result below would be Rejected instead of Accepted.
        form.Cancel_Button->click();
        form.close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 5000));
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
    // Clears what Bob's hand-over wrote, so that the checks after Cancel cannot pass or fail on
    // values left from the first form.
    ResetMainForm();
    {
        TAbout_Form form(TAbout_Form::Use::Startup);
        form.show();
        form.Cancel_Button->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 5000));
        EXPECT_EQ(form.result(), QDialog::Rejected);
        // Accepted() is static and needs no form, so an acceptance remembered from the first block
        // would show up here.
        EXPECT_FALSE(TAbout_Form::Accepted());
        EXPECT_TRUE(MainForm().InstrumentMode);
        EXPECT_EQ(MainForm().TestInfoFile, "Test_INFO.ini");
    }
}

// An operator name from the registry that would put the operator's test file elsewhere than in
// the program folder is refused with a warning on either button; the form stays and takes
// another choice.
TEST_F(StartupForms, AnOperatorWhoseNameWouldLeaveTheProgramFolderIsRefused) {
    // The names cover a climb to a parent folder, a forward slash, a backslash and a control
    // character. The escape \x01 ends before the y, as y is no hex digit.
    for (const char* name : {"../../etc/x", "a/b", "a\\b", "x\x01y"}) {
        ResetMainForm();
        // Bob follows the bad name so that the same form still has a valid choice at index 1.
        Operators = std::string(name) + "\r\nBob\r\n";
        Dir_Operators = "/r/x\r\n/r/bob\r\n";
        TAbout_Form form(TAbout_Form::Use::Startup);
        form.show();
        bool read = false;
        form.ReadOperatorTests = [&] { read = true; };
        form.Box_NameOperator->setCurrentIndex(0);
        for (QPushButton* button : {form.Button_Wren, form.Button_Archiv}) {
            QString warned;
            // Each armed timer answers a single box, so it is armed anew for each button.
            AnswerNextBox(&warned);
            button->click();
            EXPECT_EQ(warned, QString::fromUtf8(kOperatorNameInvalidText)) << name;
            EXPECT_TRUE(form.isVisible()) << name;
        }
        // The two refusals must leave nothing pending: a valid choice on the same form still goes
        // through and names Bob's file.
        form.Box_NameOperator->setCurrentIndex(1);
        form.Button_Wren->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 5000)) << name;
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_TRUE(read);
        EXPECT_EQ(MainForm().TestInfoFile, "TestINFO_Bob.ini") << name;
    }
}

TEST_F(StartupForms, ActivationFadesInOnTheEventLoopBeforeTheOperatorPanelShows) {
    TAbout_Form form(TAbout_Form::Use::Startup);
    std::vector<int> steps;
    // Turns the fade on whatever the platform offers, while the hook records the opacity values
    // instead of applying them.
    form.FadeInAvailable = true;
    form.ApplyOpacity = [&](int alpha) { steps.push_back(alpha); };
    form.show();
    // The first value is applied inside show() itself; the others need the event loop, and the
    // operator panel stays hidden until they are through.
    EXPECT_EQ(steps, std::vector<int>{5});
    EXPECT_TRUE(form.Panel2->isHidden());
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.Panel2->isVisible(); }, 5000));
    // Steps of 50 from 5: five further steps reach 5 + 5 * 50 = 255, six values in all.
    EXPECT_EQ(steps, (std::vector<int>{5, 55, 105, 155, 205, 255}));
    // Each return from the add-operator dialog activates the form again.
    form.RunAddOperatorDialog = [] { return int(QDialog::Rejected); };
    // Emptied so that a size of 6 below means one complete second fade and not the values of the
    // first.
    steps.clear();
    form.Box_NameOperatorSelect(form.Box_NameOperator->count() - 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return steps.size() == 6; }, 5000));
    EXPECT_EQ(steps.back(), 255);
    form.Cancel_Button->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 5000));
}

TEST_F(StartupForms, BoxItemsAreDrawnByTheirKindAndTheAnimationCycles) {
    Operators = "Ann\r\n";
    TAbout_Form form(TAbout_Form::Use::Startup);
    const QRect rect(0, 0, 200, 16);
    const QColor face = form.palette().color(QPalette::Button);
    // Calls the form's draw handler directly on an image, without the list's delegate. The magenta
    // ground makes any pixel the handler leaves unpainted stand out from yellow and from the face
    // colour.
    const auto draw = [&](QComboBox* box, int index, bool selected) {
        QImage image(rect.size(), QImage::Format_RGB32);
        image.fill(Qt::magenta);
        QPainter painter(&image);
        form.Box_NameOperatorDrawItem(box, painter, rect, index, selected);
        return image;
    };
    // A chosen operator, as the box's list paints it: yellow, with the status picture at its
    // top-left corner, 16 pixels high.
    QStyleOptionViewItem option;
    option.rect = rect;
    option.state = QStyle::State_Enabled | QStyle::State_Selected;
    const QModelIndex first = form.Box_NameOperator->model()->index(0, 0);
    QAbstractItemDelegate* delegate = form.Box_NameOperator->view()->itemDelegate();
    EXPECT_EQ(delegate->sizeHint(option, first).height(), 16);
    QImage chosen(rect.size(), QImage::Format_RGB32);
    chosen.fill(Qt::magenta);
    {
        QPainter painter(&chosen);
        delegate->paint(&painter, option, first);
    }
    // The point (198, 14) lies near the bottom right corner, clear of picture and text, and so
    // shows the background; (7, 7) lies inside the 16-pixel picture.
    EXPECT_EQ(chosen.pixelColor(198, 14), QColor(Qt::yellow));
    EXPECT_NE(chosen.pixelColor(7, 7), QColor(Qt::yellow));
    // The add-operator item: no picture even when chosen; red text on the face colour.
    const int add = form.Box_NameOperator->count() - 1;
    EXPECT_EQ(draw(form.Box_NameOperator, add, true).pixelColor(7, 7), QColor(Qt::yellow));
    const QImage addItem = draw(form.Box_NameOperator, add, false);
    EXPECT_EQ(addItem.pixelColor(198, 14), face);
    bool red = false;
    // Where the glyphs fall depends on the font, so the whole image is searched for one mostly red
    // pixel. The limits leave room for smoothed edges.
    for (int x = 0; x < rect.width() && !red; ++x)
        for (int y = 0; y < rect.height() && !red; ++y) {
            const QColor c = addItem.pixelColor(x, y);
            red = c.red() > 200 && c.green() < 80 && c.blue() < 80;
        }
    EXPECT_TRUE(red);

    ASSERT_EQ(form.ImageList1.size(), 18u);
    EXPECT_EQ(form.AnimationFrame(), 0);
    QImage previous = form.Image2->pixmap().toImage();
    // AnimationFrame() is the frame the next tick will show: tick k shows picture k - 1 and then
    // moves on, so tick 18 shows picture 17 and the counter returns to 0.
    for (int k = 1; k <= 18; ++k) {
        form.TimerTimer();
        const QImage shown = form.Image2->pixmap().toImage();
        EXPECT_EQ(shown, form.ImageList1[static_cast<std::size_t>(k - 1)].toImage()) << k;
        // Neighbouring pictures must differ, or a standing animation would go unnoticed. The first
        // tick is left out because the picture shown before it may already be picture 0.
        if (k > 1) {
            EXPECT_NE(shown, previous) << k;
        }
        previous = shown;
    }
    EXPECT_EQ(form.AnimationFrame(), 0);  // frame 17 is followed by frame 0
    EXPECT_TRUE(form.Timer->isActive());
}

TEST_F(StartupForms, MakerLinesComeFromTheOemFolderOrAreHidden) {
    {
        TAbout_Form form(TAbout_Form::Use::Startup);
        EXPECT_TRUE(form.Label1->isHidden());
        EXPECT_TRUE(form.E_mail->isHidden());
        EXPECT_TRUE(form.Image3->isHidden());
        EXPECT_TRUE(form.Name->text().startsWith("Lumora_PCR v"));
    }
    // The file is written in code page 1251, so the Cyrillic name compares equal below only if the
    // form converts it when reading.
    test::WriteFileBytes(app_ / "OEM" / "Info_OEM.ini",
                         platform::ToCp1251("[About]\r\nName=ООО Пример\r\nEmail=lab@example.org\r\nInternet=www.example.org\r\n"));
    // An empty file holds no picture to decode, yet its presence is enough for Image3 to get its
    // size of 112 by 48.
    test::WriteFileBytes(app_ / "OEM" / "Image_OEM.png", "");
    // A second form is needed: the lines are checked without show(), so the folder is read while
    // the form is constructed.
    TAbout_Form form(TAbout_Form::Use::Startup);
    EXPECT_FALSE(form.Label1->isHidden());
    EXPECT_EQ(form.Label1->text(), "ООО Пример");
    EXPECT_EQ(form.E_mail->text(), "lab@example.org");
    EXPECT_EQ(form.Internet->text(), "www.example.org");
    EXPECT_EQ(form.Image3->size(), QSize(112, 48));
}

TEST_F(StartupForms, EveryShownLineOfBothUsesLiesWholeInsideTheForm) {
    // The maker's lines of an OEM folder and a logo picture, beside the operator panel or the
    // computer and user lines: the last ones were cut off at the bottom.
    test::WriteFileBytes(app_ / "OEM" / "Info_OEM.ini",
                         "[About]\r\nName=Example Laboratory Ltd\r\nEmail=lab@example.org\r\nInternet=www.example.org\r\n");
    QPixmap logo(230, 100);
    logo.fill(Qt::darkGreen);
    ASSERT_TRUE(logo.save(QString::fromStdString((app_ / "OEM" / "Image_OEM.png").string())));
    for (const auto use : {TAbout_Form::Use::About, TAbout_Form::Use::Startup}) {
        TAbout_Form form(use);
        form.show();
        // Shown, the form has added the computer and user names and the last update line, and
        // in the start-up use brought up the operator panel.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return form.LastChange_Label->isVisible() && (use == TAbout_Form::Use::About || form.Panel2->isVisible());
        }, 10000));
        // Lets layout events still queued after the last label appeared run before positions are
        // measured.
        QApplication::processEvents();
        const bool startup = use == TAbout_Form::Use::Startup;
        // The start-up form may be a tenth lower than the 292 of the other use: 292 * 0.9 = 262.8,
        // cut to 262.
        EXPECT_GE(form.height(), startup ? static_cast<int>(292 * 0.9) : 292);
        int shown = 0;
        for (QWidget* w : form.findChildren<QWidget*>()) {
            // The combo box's drop-down container is found as a child but is a popup window of its
            // own, so its place says nothing about the form's layout.
            if (!w->isVisible() || w->inherits("QComboBoxPrivateContainer")) continue;
            ++shown;
            // A widget's own position is relative to its parent, so it is mapped to the form
            // before the comparison; widgets inside panels would otherwise be judged wrongly.
            const QRect r(w->mapTo(&form, QPoint(0, 0)), w->size());
            EXPECT_TRUE(form.rect().contains(r)) << w->objectName().toStdString() << (startup ? " start-up" : " about");
            // A label can lie inside the form and still cut its text, so its height is also
            // compared with what the text needs.
            if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty()) {
                EXPECT_GE(label->height(), label->sizeHint().height()) << label->objectName().toStdString();
            }
        }
        // Keeps the loop from passing because hardly anything was visible.
        EXPECT_GE(shown, 8);
        EXPECT_TRUE(form.Image3->isVisible());
        EXPECT_TRUE(form.Internet->isVisible());
    }
}

// Blanks alone keep OK disabled, while a name that cannot be used is refused only on the click,
// with the dialog left open and the list untouched. A good name is trimmed, added to both lists
// and written to the registry.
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
    // Read back through a separate registry object, so the check covers what was stored and not
    // only the global list.
    platform::Registry registry;
    ASSERT_TRUE(registry.OpenKey(platform::RegKey("\\Preference"), false));
    EXPECT_EQ(registry.ReadString("Operators"), "Ann\r\n");

    // A fresh dialog meets the name stored by the first one: it warns and must not add a second
    // "Ann" line.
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
    // Starts one below the top, so that two ticks show both sides of the wrap: 99 to 100, then 100
    // to 0.
    form.ProgressBar->setValue(99);
    form.TimerTimer();
    EXPECT_EQ(form.ProgressBar->value(), 100);
    form.TimerTimer();
    EXPECT_EQ(form.ProgressBar->value(), 0);
    form.show();
    // Started by hand so that the timer surely runs before hide(), which has to stop it.
    form.Timer->start();
    form.hide();
    EXPECT_FALSE(form.Timer->isActive());
}

}  // namespace
}  // namespace lumora
