/*
 * Builds the main window's menu bar and carries out the commands behind part of its items.
 * BuildMenus gives the items object names, and Item and Menu find them again by these names, so
 * the menus must exist before anything is connected or switched through them. Items that belong to
 * a frame run that frame's own handler. The settings commands ask the user first, then go through
 * the preference store or a settings file and report the result. An accepted options dialog may
 * save and reopen the loaded run, and the archive command starts the other mode as a separate
 * process and then places its window.
 */
#include <QApplication>
#include <QFileDialog>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>

#include <memory>

#include "app/zentrivo/main_form.h"
#include "app/zentrivo/main_form_settings.h"
#include "device/instrument_link.h"
#include "device/instrument_state.h"
#include "device/ui/list_device_form.h"
#include "device/ui/monitor_panel_dock.h"
#include "platform/process.h"
#include "platform/ui/qt_text.h"
#include "programs/ui/program_page.h"
#include "protocol/ui/create_protocol.h"
#include "run/ui/on_line.h"
#include "shell/language_file.h"
#include "shell/main_state.h"
#include "shell/operators.h"
#include "shell/preferences.h"
#include "shell/settings_file.h"
#include "shell/ui/about_form.h"
#include "shell/ui/file_dialog_component.h"
#include "shell/ui/localize_form.h"
#include "shell/ui/options_form.h"
#include "shell/ui/other_form.h"
#include "workspace/ui/analysis_pcr.h"

namespace lumora {

// Searches the window's children at all depths and gives null for an unknown name. A submenu and
// its entry share one name, and the type asked for tells them apart: Item returns the entry, Menu
// the submenu itself.
QAction* TMainForm::Item(const QString& name) const { return findChild<QAction*>(name); }
QMenu* TMainForm::Menu(const QString& name) const { return findChild<QMenu*>(name); }

void TMainForm::BuildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName("MainMenu1");
    // Names both the submenu and its entry in the parent, so that Item can switch the entry and
    // Menu can reach what is inside.
    auto menu = [](QMenu* parent, const char* name, const char* caption) {
        QMenu* m = parent->addMenu(U(caption));
        m->setObjectName(name);
        m->menuAction()->setObjectName(QString(name));
        return m;
    };
    // Names the menu but not its action, so Item("Rejime_menu") gives null while
    // Menu("Rejime_menu") finds it. ApplyGroupEnabled depends on its null check for this case.
    auto top = [&](const char* name, const char* caption) {
        QMenu* m = bar->addMenu(U(caption));
        m->setObjectName(name);
        return m;
    };
    // An item made with visible set to false still exists under its name, so it can be connected
    // below and shown later.
    auto item = [](QMenu* parent, const char* name, const char* caption, bool visible = true) {
        QAction* a = parent->addAction(U(caption));
        a->setObjectName(name);
        a->setVisible(visible);
        return a;
    };
    auto separator = [](QMenu* parent, const char* name) { parent->addSeparator()->setObjectName(name); };

    QMenu* rejime = top("Rejime_menu", "Режим");
    item(rejime, "Protocol_submenu", "Протокол измерений", false);
    item(rejime, "AddBlock_submenu", "  Добавить блок пробирок");
    item(rejime, "DeleteString_submenu", "  Удалить строку протокола");
    item(rejime, "ClearProtocol_submenu", "  Очистить поле протокола");
    QMenu* prepare = menu(rejime, "Prepare_Program_submenu", "Создание и запуск программы амплификации");
    // A submenu is hidden through its entry, since the visibility of the QMenu itself means
    // whether it is popped up. The three step menus, Prepare_Program_submenu,
    // OnLine_Program_submenu and Analysis_submenu, start hidden this way.
    prepare->menuAction()->setVisible(false);
    item(prepare, "New_submenu", "Создать");
    item(prepare, "Open_submenu", "Открыть...");
    item(prepare, "Save_submenu", "Сохранить...", false);
    item(prepare, "Edit_submenu", "Редактировать");
    item(prepare, "RunProgram_submenu", "Запустить программу в приборе ...");
    QMenu* online = menu(rejime, "OnLine_Program_submenu", "Выполнение программы амплификации");
    online->menuAction()->setVisible(false);
    item(online, "PausaContinue_submenu", "Приостановить выполнение программы (Пауза)");
    item(online, "StopProgram_Button", "Закончить выполнение программы");
    item(online, "InfoProgram_submenu", "Информация о программе", false);
    item(online, "Change_LocationColor_submenu", "Расположение и цвет пробирок");
    item(online, "Histogramma_submenu", "Гистограмма");
    QMenu* analysis = menu(rejime, "Analysis_submenu", "Анализ результатов оптических измерений");
    analysis->menuAction()->setVisible(false);
    item(analysis, "LoadArchiv_submenu", "Открыть файл с результатами");
    item(analysis, "ReadLastRun_submenu", "Последний запуск в приборе");
    item(analysis, "SaveDataHow_submenu", "Сохранить результаты");
    item(analysis, "AnalysisData_submenu", "Анализ данных");
    item(analysis, "CreateReport_submenu", "Отчёт");
    item(analysis, "TypeData_submenu", "Исходные данные");
    item(analysis, "Change_LocationColor_Analysis_submenu", "Расположение и цвет пробирок");
    item(analysis, "InfoProgram_Analysis_submenu", "Информация о программе");
    separator(rejime, "N13");
    item(rejime, "Device_rejime", "Работа с прибором")->setEnabled(false);
    item(rejime, "Archive_rejime", "Просмотр архива")->setEnabled(false);
    separator(rejime, "N1");
    item(rejime, "EditProgram_submenu", "Редактор программы амплификации");
    item(rejime, "VideoArchive_submenu", "Просмотр видео архива");
    separator(rejime, "N2");
    item(rejime, "Exit_submenu", "Выход из программы");

    QMenu* test = top("Test_menu", "Тест");
    item(test, "CreateTest_submenu", "Создать новый тест", false);
    item(test, "EditTest_submenu", "Редактировать тест");
    item(test, "AddGrouptest_submenu", "Добавить группу тестов");
    item(test, "ManagerTest_submenu", "Копировать группы тестов");
    // Whether tests can be edited is known when the menu opens; a disabled entry tells why.
    test->setToolTipsVisible(true);
    connect(test, &QMenu::aboutToShow, this, [this] { UpdateTestMenu(); });

    QMenu* preference = top("Preference_menu", "Настройки");
    QMenu* config = menu(preference, "ConfigPreference_submenu", "Конфигурация настроек");
    QMenu* save = menu(config, "SaveCurrentPreference_submenu", "Сохранить текущие настройки");
    QMenu* load = menu(config, "LoadPreference_submenu", "Загрузить настройки");
    item(save, "CurrentPreferenceToDefault_submenu", "По умолчанию");
    item(save, "UserPreferenceToFile_submenu", "В файл настроек *.lmc");
    item(load, "DefaultPreference_submenu", "Стандартные настройки (заводские)");
    item(load, "UserPreference_submenu", "Настройки из файла *.lmc");
    item(preference, "TestSystem_submenu", "Тест", false);
    item(preference, "Video_submenu", "Просмотр изображения");
    item(preference, "Expo_submenu", "Экспозиция измерений");
    item(preference, "LastRun_submenu", "Последний запуск в приборе");
    item(preference, "ListDevice_submenu", "Список приборов");
    QMenu* diagnostic = menu(preference, "Diagnostic_submenu", "Диагностика прибора");
    item(diagnostic, "CommadsString_submenu", "Командная строка");
    item(diagnostic, "Monitoring_submenu", "Мониторинг");
    item(diagnostic, "Motor_submenu", "Управление приводами", false);
    item(diagnostic, "MeasTube_submenu", "Измерить высоту пробирки");
    item(diagnostic, "ReadSD_submenu", "Чтение SD карты");
    item(diagnostic, "ReadVideoDevice_submenu", "Просмотр видео архива прибора");
    item(diagnostic, "Service_submenu", "Сервис-инженер");
    item(preference, "Options_submenu", "Опции...");
    item(preference, "Other_submenu", "Разное...");

    QMenu* help = top("Help_menu", "Помощь");
    item(help, "Help_submenu", "Справка о Wren")->setEnabled(false);
    item(help, "About_submenu", "О программе ...");

    // The names must match those given above letter for letter. The compiler cannot check them: a
    // wrong one makes Item return null, and Qt then just prints a warning at run time and leaves
    // the item without a handler.
    connect(Item("Exit_submenu"), &QAction::triggered, this, &TMainForm::Exit_submenuClick);
    // The protocol and analysis items run the frames' own handlers, as their buttons do.
    connect(Item("AddBlock_submenu"), &QAction::triggered, this, [this] { Create_Protocol1->Add_ButtonClick(); });
    connect(Item("DeleteString_submenu"), &QAction::triggered, this, [this] { Create_Protocol1->DeleteRow_ButtonClick(); });
    connect(Item("ClearProtocol_submenu"), &QAction::triggered, this, [this] { Create_Protocol1->DeleteAll_ButtonClick(); });
    // click() goes through the button, so while the button is disabled the menu item does nothing
    // either. Make_ReportClick below is called directly and does not pass through such a test.
    connect(Item("AnalysisData_submenu"), &QAction::triggered, this, [this] { AnalysisPCR1->Make_Analysis->click(); });
    connect(Item("CreateReport_submenu"), &QAction::triggered, this, [this] { AnalysisPCR1->Make_ReportClick(); });
    // The frame's save button: the user's save, through the save dialog.
    connect(Item("SaveDataHow_submenu"), &QAction::triggered, this, [this] { AnalysisPCR1->Tool_Save->click(); });
    connect(Item("Open_submenu"), &QAction::triggered, this, [this] { ProgramPage1->OpenProgram_ButtonClick(); });
    connect(Item("Save_submenu"), &QAction::triggered, this, [this] { ProgramPage1->SaveProgram_ButtonClick(); });
    connect(Item("New_submenu"), &QAction::triggered, this, [this] { ProgramPage1->NewProgram_ButtonClick(); });
    // Runs the same handler as New_submenu above: the program editor opened from the mode menu
    // begins as a new program does.
    connect(Item("EditProgram_submenu"), &QAction::triggered, this, [this] { ProgramPage1->NewProgram_ButtonClick(); });
    connect(Item("Edit_submenu"), &QAction::triggered, this, [this] { ProgramPage1->EditProgram_ButtonClick(); });
    connect(Item("About_submenu"), &QAction::triggered, this, &TMainForm::About_submenuClick);
    // Both mode items and the button lead to one handler, which picks the mode to start from the
    // mode this window runs in, not from the item that was clicked.
    connect(Item("Device_rejime"), &QAction::triggered, this, &TMainForm::Open_RunArchiveClick);
    connect(Item("Archive_rejime"), &QAction::triggered, this, &TMainForm::Open_RunArchiveClick);
    connect(Open_RunArchive, &QPushButton::clicked, this, &TMainForm::Open_RunArchiveClick);
    connect(Item("ListDevice_submenu"), &QAction::triggered, this, &TMainForm::ListDevice_submenuClick);
    connect(Item("Video_submenu"), &QAction::triggered, this, &TMainForm::Video_submenuClick);
    connect(Item("Expo_submenu"), &QAction::triggered, this, &TMainForm::Expo_submenuClick);
    connect(Item("VideoArchive_submenu"), &QAction::triggered, this, &TMainForm::VideoArchive_submenuClick);
    connect(Item("ReadVideoDevice_submenu"), &QAction::triggered, this, &TMainForm::ReadVideoDevice_submenuClick);
    connect(Item("Monitoring_submenu"), &QAction::triggered, this, &TMainForm::Monitoring_submenuClick);
    connect(Item("Motor_submenu"), &QAction::triggered, this, &TMainForm::Motor_submenuClick);
    connect(Item("Service_submenu"), &QAction::triggered, this, &TMainForm::Service_submenuClick);
    connect(Item("CurrentPreferenceToDefault_submenu"), &QAction::triggered, this,
            &TMainForm::CurrentPreferenceToDefault_submenuClick);
    connect(Item("UserPreferenceToFile_submenu"), &QAction::triggered, this,
            &TMainForm::SaveCurrentPreference_submenuClick);
    connect(Item("DefaultPreference_submenu"), &QAction::triggered, this, &TMainForm::DefaultPreference_submenuClick);
    connect(Item("UserPreference_submenu"), &QAction::triggered, this, &TMainForm::UserPreference_submenuClick);
    connect(Item("Options_submenu"), &QAction::triggered, this, &TMainForm::Options_submenuClick);
    connect(Item("Other_submenu"), &QAction::triggered, this, &TMainForm::Other_submenuClick);
    connect(Item("CreateTest_submenu"), &QAction::triggered, this, &TMainForm::CreateTest_submenuClick);
    // EditTest_submenu and TestSystem_submenu, which starts hidden, share this slot, so a change
    // in it shows in both.
    connect(Item("EditTest_submenu"), &QAction::triggered, this, &TMainForm::TestSystem_submenuClick);
    connect(Item("TestSystem_submenu"), &QAction::triggered, this, &TMainForm::TestSystem_submenuClick);
    connect(Item("ManagerTest_submenu"), &QAction::triggered, this, &TMainForm::ManagerTest_submenuClick);
    connect(Item("AddGrouptest_submenu"), &QAction::triggered, this, &TMainForm::AddGrouptest_submenuClick);
    Open_AddTest = new ui::FileDialogComponent(this);
    Open_AddTest->setObjectName("Open_AddTest");
    Open_AddTest->SetTitle(U("Выберите файл с группой тестов"));
    // Written as a caption and a mask parted by a bar, not in Qt's own form with the masks in
    // parentheses.
    Open_AddTest->SetFilter("Test_template (*.ini)|*.ini");
}

// Switches a group's entry and the items directly inside it. Entries marked with the
// lumora_unavailable property are passed over in both directions, so a later enabling of the group
// cannot bring them back.
void TMainForm::ApplyGroupEnabled(const QString& group, bool enabled) {
    QAction* groupItem = Item(group);
    // An action without the property gives an invalid QVariant, which reads as false, so unmarked
    // actions follow the group.
    if (groupItem && !groupItem->property("lumora_unavailable").toBool()) groupItem->setEnabled(enabled);
    // Looked up apart from the entry, so a top menu, whose entry has no name, still has its items
    // switched. Of a nested submenu just the entry changes: switching Preference_menu reaches
    // Diagnostic_submenu but not Monitoring_submenu inside it.
    if (QMenu* m = Menu(group)) {
        for (QAction* a : m->actions()) {
            if (!a->property("lumora_unavailable").toBool() && !a->isSeparator()) a->setEnabled(enabled);
        }
    }
}

void TMainForm::About_submenuClick() {
    TAbout_Form about(TAbout_Form::Use::About, this);
    about.exec();
}

// The list is not modal, so it may already be open behind the main window; raise() then brings it
// forward where show() alone would change nothing.
void TMainForm::ListDevice_submenuClick() {
    ListDevice_Form->show();
    ListDevice_Form->raise();
}

void TMainForm::Monitoring_submenuClick() {
    const QScreen* shown = screen();
    // Takes the size of the screen this window is on, which need not be the primary one, and falls
    // back to 1024 by 768 when Qt knows no screen for it.
    Panel_Monitoring->Monitoring_submenuClick(shown ? shown->geometry().size() : QSize(1024, 768));
}

// Starts the program in its other mode and, when it is clear which window will appear, has that
// window placed beside this one. A failure to look at the open windows costs the placement but not
// the start.
void TMainForm::Open_RunArchiveClick() {
    // The other mode is a process of its own; it keeps to one instance per mode by itself.
    std::vector<std::string> arguments;
    // An instrument-mode window asks for the archive; an archive window passes no argument, which
    // starts the instrument mode.
    if (MainForm().InstrumentMode) arguments.push_back("archive");
    // The window the start brings is the one of the mode that has none yet.
    std::optional<InstanceMode> placed;
    try {
        // Asked before the start: afterwards the new process might already be counted among the
        // open instances, and the mode without a window could no longer be told.
        placed = ModeToPlaceAfterStart(FindOpenInstances());
    } catch (const platform::WindowError&) {
        // No message windows to look at: the other mode starts, and its window stays where it opens.
    }
    // StartOtherMode, when set, takes the place of the real program start and gets the same
    // arguments.
    const platform::ProcessStart start =
        StartOtherMode ? StartOtherMode(arguments)
                       : platform::StartProgram(platform::SuiteProgramPath("Zentrivo"), arguments, {false, true, true});
    // When the start fails there is no window to wait for, so the error is shown and the placement
    // is left out.
    if (!start.Ok()) {
        QMessageBox::information(this, QString(), U("Code error:") + QString::fromStdString(start.error));
        return;
    }
    if (placed) PlaceStartedWindow(*placed);
}

void TMainForm::PlaceStartedWindow(InstanceMode mode) {
    // The new process registers its window once it has made it (an instrument-mode start after
    // its start-up form); it is looked for until then, for a while, without holding this window.
    constexpr int kLookInterval = 100;
    // 600 looks at 100 ms apart make about a minute before the search is given up.
    constexpr int kLooks = 600;
    // The timer is a child of this window, so closing the window for good also ends the search.
    auto* look = new QTimer(this);
    look->setInterval(kLookInterval);
    // The count is shared because the lambda runs long after this function has returned and has to
    // keep the value from one look to the next.
    auto remaining = std::make_shared<int>(kLooks);
    // Worked out once, at the start: a window at (200, 150) gives (230, 180), and moving this
    // window during the search does not change the target.
    const QPoint corner = pos() + QPoint(30, 30);
    connect(look, &QTimer::timeout, this, [look, remaining, mode, corner] {
        platform::WindowHandle window = 0;
        try {
            // Gives 0 as long as the new process has not registered its window, and the timer then
            // simply looks again.
            window = InstanceWindow(FindOpenInstances(), mode);
            // Posted: this window goes on at once, the other places itself when it reads it.
            if (window != 0)
                platform::PostMessage(window, platform::WM_WINDOWPOSCHANGING, platform::WindowPair(corner.x(), corner.y()),
                                      platform::WindowPair(950, 700));
        } catch (const platform::WindowError&) {
            *remaining = 0;  // no message windows to look at: the placement is given up
        }
        // A found window stops the search without touching the count. Otherwise the count drops by
        // one and the look that brings it to 0 is the last. After a window error it was set to 0,
        // so it becomes -1 here and the search ends in the same tick.
        if (window != 0 || --*remaining <= 0) {
            look->stop();
            // Deleted later because this code runs inside the timer's own signal; deleting the
            // timer at once would destroy the lambda while it is still running.
            look->deleteLater();
        }
    });
    look->start();
}

void TMainForm::CurrentPreferenceToDefault_submenuClick() {
    const auto& m = MainForm().Messages;
    // The test is for anything but OK, so closing the box by its frame or with Escape counts as
    // Cancel and the stored defaults stay untouched.
    if (QMessageBox::warning(this, Msg(m.Attention_str), Msg(m.SavePreferences_str), QMessageBox::Ok | QMessageBox::Cancel) !=
        QMessageBox::Ok)
        return;
    RegistryPreferenceStore store(*MainRegistry);
    const SettingsCommandResult result = StoreCurrentSettingsAsDefault(store);
    if (result.Ok()) QMessageBox::information(this, Msg(m.Attention_str), Msg(m.ValidLoadPreference_str));
    else QMessageBox::critical(this, QString(), QString::fromStdString(result.Text()));
}

namespace {

// The settings file to load (load) or to save the settings to; empty when the user cancelled.
QString AskSettingsFile(TMainForm& form, bool load) {
    const SettingsDialogTexts texts = SettingsDialogTextsFor(load, ID_Lang, MainForm().LanguageFile);
    const QString title = QString::fromStdString(texts.title);
    // Loading starts in the result folder itself, saving in the folder SaveDialogFolder derives
    // from it.
    const QString folder =
        QString::fromStdString(load ? MainForm().ResultDir : SaveDialogFolder(MainForm().ResultDir));
    const QString filter = ui::ToQtFileFilter(QString::fromStdString(texts.filter));
    // ChooseSettingsFile, when set, answers in place of Qt's dialogs. It gets the same title,
    // folder and filter, and must return an empty string for a cancel, as they do.
    if (form.ChooseSettingsFile) return form.ChooseSettingsFile(load, title, folder, filter);
    return load ? QFileDialog::getOpenFileName(&form, title, folder, filter)
                : QFileDialog::getSaveFileName(&form, title, folder, filter);
}

}  // namespace

void TMainForm::SaveCurrentPreference_submenuClick() {
    const QString file = AskSettingsFile(*this, false);
    if (file.isEmpty()) return;
    const SettingsCommandResult result = SaveSettingsFile(file.toStdString());
    // A plain success is silent. The box appears for a failure and also for a save that succeeded
    // but brought a message with it.
    if (!result.Ok() || !result.message.empty()) QMessageBox::warning(this, QString(), QString::fromStdString(result.Text()));
}

// The user can back out twice before anything is loaded: at the warning that comes first, and by
// cancelling the file dialog.
void TMainForm::UserPreference_submenuClick() {
    const auto& m = MainForm().Messages;
    if (QMessageBox::warning(this, Msg(m.Attention_str), Msg(m.FilePreference_str), QMessageBox::Ok | QMessageBox::Cancel) !=
        QMessageBox::Ok)
        return;
    const QString file = AskSettingsFile(*this, true);
    if (file.isEmpty()) return;
    RegistryPreferenceStore store(*MainRegistry);
    const SettingsCommandResult result = LoadSettingsFile(file.toStdString(), MainForm().ResultDir, store);
    // Other than after a save, success is confirmed too, because the settings in use have been
    // replaced.
    if (result.Ok()) QMessageBox::information(this, Msg(m.Attention_str), Msg(m.ValidLoadPreference_str));
    else QMessageBox::critical(this, QString(), QString::fromStdString(result.Text()));
}

// Works as the load from a file does, but no file is asked for, so the warning is the one point
// where the user can still back out.
void TMainForm::DefaultPreference_submenuClick() {
    const auto& m = MainForm().Messages;
    if (QMessageBox::warning(this, Msg(m.Attention_str), Msg(m.FactoryPreference_str), QMessageBox::Ok | QMessageBox::Cancel) !=
        QMessageBox::Ok)
        return;
    RegistryPreferenceStore store(*MainRegistry);
    const SettingsCommandResult result = LoadFactorySettings(store);
    if (result.Ok()) QMessageBox::information(this, Msg(m.Attention_str), Msg(m.ValidLoadPreference_str));
    else QMessageBox::critical(this, QString(), QString::fromStdString(result.Text()));
}

namespace {

// The preferences without those of the interface alone (font, style, language, operators, the
// automatic start): what the analysis of a loaded run may depend on.
PreferenceValues AnalysisPreferences() {
    // Works on a captured copy: s refers into v, so the fields cleared through it are cleared in
    // the returned value, and the settings in use are not touched. A new preference that has no
    // bearing on the analysis must be cleared here as well, or changing it would have the loaded
    // run analysed again.
    PreferenceValues v = CapturePreferences();
    PREFERENCE_RARAM& s = v.Snapshot;
    s.Font_Size = 0;
    s.Font_Name.clear();
    s.Font_Style.clear();
    s.Style_XP = 0;
    s.ID_Lang = 0;
    s.AUTO_RUN = s.AUTO_RUN_changeName = false;
    s.AUTO_RUN_nameProtocol.clear();
    s.AUTO_RUN_nameTemplateResult.clear();
    s.AUTO_RUN_dirResult.clear();
    v.Operators.clear();
    v.Dir_Operators.clear();
    return v;
}

}  // namespace

// Lends the dialog the parts of the window it may change, runs it, and after an OK decides whether
// the loaded run has to be analysed again.
void TMainForm::Options_submenuClick() {
    OptionsFormHooks hooks;
    hooks.ApplyAnalysisSwitches = [this] { ApplyAnalysisSwitches(); };
    hooks.SetAnalysisEfficiency = [this](int efficiency) { AnalysisPCR1->ShowEfficiency(efficiency); };
    hooks.SetBackgroundButton = [this](bool enabled) {
        On_Line1->Base_Button->setEnabled(enabled);
        // A disabled button cannot be released by the user, so it is unchecked here together with
        // being disabled; otherwise it would stay pressed.
        if (!enabled) On_Line1->Base_Button->setChecked(false);
    };
    hooks.SetRunButtonCaption = [this](const QString& caption) { RunProgram_Button->setText(caption); };
    hooks.ApplyInterfaceFont = [this] { ApplyInterfaceFont(); };
    hooks.ResizeMainWindow = [this] { resize(1024, 768); };
    hooks.AdditionalPreference = OpenFitParameters;
    // The run and device states are read now, before the dialog opens; a run that starts or ends
    // meanwhile does not change these two fields.
    hooks.RunActive = Instrument().RunActive;
    hooks.DeviceState = Instrument().DeviceState;
    // Has to be taken before the dialog runs, because the comparison after the OK needs the values
    // from before it.
    const PreferenceValues before = AnalysisPreferences();
    TOptions_Form dialog(this, hooks);
    // RunOptionsDialog, when set, stands in for exec() and has to return a dialog code: any value
    // but Accepted is treated as a cancel.
    const int result = RunOptionsDialog ? RunOptionsDialog(dialog) : dialog.exec();
    if (result != QDialog::Accepted) return;
    // Stands before the comparison, so that an OK which changes the font alone, for example, still
    // refreshes the snapshot although the run is not analysed again.
    SnapshotPreferences();
    // An OK that changes nothing the analysis reads leaves the loaded run as it is (not changed).
    if (AnalysisPreferences() == before) return;
    // A loaded run is analysed again with the new settings: saved to its temporary copy (the
    // user's file stays as it is), then read back from the copy.
    if (AnalysisPCR1->PointsCount() != 0 && PageControl1->currentWidget() == Analysis) {
        // The copy is read back only if the save reports success; after a failed one the run stays
        // on the screen as it was.
        if (AnalysisPCR1->SaveResult_ButtonClick()) AnalysisPCR1->Open_ResultClick("Options_submenu");
    }
}

// Makes the form once and hands it the hooks by which it reaches the instrument and the frames. It
// has to run before Other_submenuClick, which uses the form without a null check.
void TMainForm::BuildOtherForm() {
    OtherFormHooks hooks;
    // The frame-saving switch goes to the optics controller; the answer is not checked.
    hooks.SendDeviceCommand = [this](const std::string& command, int target) {
        // Without a connected instrument the command is dropped silently; it is not kept for a
        // later connection.
        if (!link_ || !Instrument().DeviceConnected) return;
        std::string answer;
        link_->SendDeviceCommand(command, answer, target);
    };
    // Just records the two file names in the shared state; no table is loaded again at this point.
    hooks.SetCrossTalkFiles = [](const std::string& optic, const std::string& spectral) {
        MainForm().CrossTalkMatrixFileName = optic;
        MainForm().SpectralFileName = spectral;
    };
    hooks.SetAnalysisFilterButton = [this](bool down) { AnalysisPCR1->Filter_ToolButton->setChecked(down); };
    hooks.RedrawOnLineCharts = [this] {
        // The charts are redrawn while page 2 is shown; on other pages the call does nothing.
        if (PageControl1->currentIndex() == 2) On_Line1->Box_FluorSelect();
    };
    // Other_Form() returns a reference to the shared pointer, which is why a call can stand on the
    // left of the assignment.
    Other_Form() = new TOther_Form(this, hooks);
    // The form is asked after its construction for what it could not read. The problems are joined
    // into one message, a line for each, so three of them bring one box and not three; trimmed()
    // takes off the last line break.
    if (!Other_Form()->ReadProblems().empty()) {
        QString text;
        for (const std::string& problem : Other_Form()->ReadProblems()) text += QString::fromStdString(problem) + "\n";
        ShowStartMessage(QMessageBox::Warning, Msg(MainForm().Messages.Attention_str), text.trimmed());
    }
}

void TMainForm::Other_submenuClick() {
    // The form is not modal, so the item can be chosen while it is open; it is then left where it
    // is.
    if (Other_Form()->isVisible()) return;
    Other_Form()->show();
}

}  // namespace lumora
