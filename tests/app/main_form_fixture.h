// The fixture of the main window's widget tests: a fresh program folder and state, and a
// start that shows the window and waits for its first show.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/program_state.h"
#include "app/ui_helpers.h"
#include "app/zentrivo/main_form.h"
#include "shell/main_state.h"
#include "shell/preferences.h"
#include "shell/ui/about_form.h"
#include "shell/ui/options_form.h"
#include "support/test_support.h"

namespace lumora {

// Makes the window on these arguments, shows it and waits for its first show.
inline std::unique_ptr<TMainForm> ShowMainWindow(std::vector<std::string> args) {
    auto form = std::make_unique<TMainForm>(std::move(args));
    EXPECT_TRUE(form->Constructed());
    bool shown = false;
    const QMetaObject::Connection watch =
        QObject::connect(form.get(), &TMainForm::FirstShowDone, [&] { shown = true; });
    form->show();
    EXPECT_TRUE(test::WaitUntil([&] { return shown; }));
    QObject::disconnect(watch);
    return form;
}

// The Options dialog answered with Russian chosen and OK.
inline int ChooseRussianInOptions(TOptions_Form& dialog) {
    dialog.show();
    dialog.Box_Lang->setCurrentIndex(0);
    dialog.Ok_Button->click();
    return dialog.result();
}

// The start-up form's result once it has closed (it hands over a moment after the button).
inline int StartupFormResult(TAbout_Form& startup) {
    EXPECT_TRUE(test::WaitUntil([&] { return !startup.isVisible(); }));
    return startup.result();
}

// Runs `step` on the modal dialog of that class as soon as it is up.
template <typename Dialog>
void WhenModalShows(std::function<void(Dialog&)> step) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            step(*dialog);
        }
    });
    timer->start();
}

class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ResetProgramState();
        Operators.clear();
        Dir_Operators.clear();
        test::PrepareProgramFolder();
    }
    // An instrument-mode window starts the device server, which outlives it by design.
    void TearDown() override { test::EndDeviceServers(); }

    // Makes the window, shows it and waits for its first show.
    std::unique_ptr<TMainForm> Start(std::vector<std::string> args,
                                     std::function<int(TAbout_Form&)> startup = {}) {
        auto form = std::make_unique<TMainForm>(std::move(args));
        EXPECT_TRUE(form->Constructed());
        form->RunStartupForm = std::move(startup);
        bool done = false;
        QObject::connect(form.get(), &TMainForm::FirstShowDone, [&] { done = true; });
        form->FirstShow();
        EXPECT_TRUE(test::WaitUntil([&] { return done; }));
        return form;
    }
    // The archive chosen on the start-up form.
    std::unique_ptr<TMainForm> StartArchive() {
        return Start({}, [](TAbout_Form& startup) {
            startup.show();
            startup.Button_Archiv->click();
            return StartupFormResult(startup);
        });
    }
};

}  // namespace lumora
