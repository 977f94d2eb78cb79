// Entry of the main program. Until the main window lands this is a small window that
// reads the preferences, sets the language and shows the settings menu, localised.
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>

#include "platform/paths.h"
#include "platform/registry.h"
#include "shell/language_file.h"
#include "shell/main_state.h"
#include "shell/preferences.h"
#include "shell/preferences_registry.h"
#include "shell/settings_file.h"
#include "shell/ui/file_dialog_component.h"
#include "shell/ui/localize_form.h"

using namespace lumora;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A localised text of the window: the built-in one while there is no language file.
QString Text(QObject* form, const char* key, const char* builtIn) {
    return LanguageFileExists(MainForm().LanguageFile) ? ui::GetMessageText(form, key, MainForm().LanguageFile)
                                                       : QString::fromUtf8(builtIn);
}

void ShowResult(QWidget* window, const SettingsCommandResult& r, bool successText) {
    if (!r.Ok()) {
        QMessageBox::warning(window, "", Q(r.Text()));
    } else if (successText) {
        QMessageBox::information(window, "", Text(window, kValidLoadPreferenceKey, kValidLoadPreferenceBuiltIn));
    } else if (!r.message.empty()) {
        QMessageBox::warning(window, "", Q(r.Text()));
    }
}

bool Confirm(QWidget* window, const char* key, const char* builtIn) {
    return QMessageBox::warning(window, "", Text(window, key, builtIn), QMessageBox::Ok | QMessageBox::Cancel) ==
           QMessageBox::Ok;
}

QString ChooseSettingsFile(QWidget* window, bool open) {
    const SettingsDialogTexts texts = SettingsDialogTextsFor(open, ID_Lang, MainForm().LanguageFile);
    const QString filter = ui::ToQtFileFilter(Q(texts.filter));
    const QString dir = Q(Application_Dir);
    return open ? QFileDialog::getOpenFileName(window, Q(texts.title), dir, filter)
                : QFileDialog::getSaveFileName(window, Q(texts.title), dir, filter);
}

QAction* AddItem(QMenu* menu, const char* name, const char* caption) {
    QAction* action = menu->addAction(QString::fromUtf8(caption));
    action->setObjectName(name);
    return action;
}

QMenu* AddMenu(QMenu* parent, const char* name, const char* caption) {
    QMenu* menu = parent->addMenu(QString::fromUtf8(caption));
    menu->setObjectName(name);
    return menu;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    platform::SeedApplicationDir();
    platform::Registry registry;
    RegistryPreferenceStore store(registry);
    const PreferencesResult read = ReadPreferences(store);
    if (!read.ok) {
        QMessageBox::critical(nullptr, "", Q(read.Text()));
        return 1;
    }
    SnapshotPreferences();
    MarkPreferencesSaved();
    UpdateMeasureCommandPrefix();
    ID_Lang = 1;  // the interface is English whatever the registry holds
    SetLanguage(ID_Lang);

    QMainWindow window;
    window.setObjectName("MainForm");
    QMenu* preference = window.menuBar()->addMenu(QString::fromUtf8("Настройки"));
    preference->setObjectName("Preference_menu");
    QMenu* config = AddMenu(preference, "ConfigPreference_submenu", "Конфигурация настроек");
    QMenu* save = AddMenu(config, "SaveCurrentPreference_submenu", "Сохранить текущие настройки");
    QMenu* load = AddMenu(config, "LoadPreference_submenu", "Загрузить настройки");
    QAction* toDefault = AddItem(save, "CurrentPreferenceToDefault_submenu", "По умолчанию");
    QAction* toFile = AddItem(save, "UserPreferenceToFile_submenu", "В файл настроек *.lmc");
    QAction* factory = AddItem(load, "DefaultPreference_submenu", "Стандартные настройки (заводские)");
    QAction* fromFile = AddItem(load, "UserPreference_submenu", "Настройки из файла *.lmc");
    QObject::connect(toDefault, &QAction::triggered, &window, [&] {
        if (Confirm(&window, kSavePreferencesKey, kSavePreferencesBuiltIn))
            ShowResult(&window, StoreCurrentSettingsAsDefault(store), true);
    });
    QObject::connect(toFile, &QAction::triggered, &window, [&] {
        const QString file = ChooseSettingsFile(&window, false);
        if (!file.isEmpty()) ShowResult(&window, SaveSettingsFile(file.toStdString()), false);
    });
    QObject::connect(factory, &QAction::triggered, &window, [&] {
        if (Confirm(&window, kFactoryPreferenceKey, kFactoryPreferenceBuiltIn))
            ShowResult(&window, LoadFactorySettings(store), true);
    });
    QObject::connect(fromFile, &QAction::triggered, &window, [&] {
        if (!Confirm(&window, kFilePreferenceKey, kFilePreferenceBuiltIn)) return;
        const QString file = ChooseSettingsFile(&window, true);
        if (!file.isEmpty()) ShowResult(&window, LoadSettingsFile(file.toStdString(), Application_Dir, store), true);
    });

    ui::LocalizeForm(&window, MainForm().LanguageFile);
    const QString caption = ui::GetMessageText(nullptr, "FormRun_caption", MainForm().LanguageFile);
    window.setWindowTitle(caption.isEmpty() ? "Lumora_PCR" : caption);
    auto* info = new QLabel(&window);
    info->setMargin(12);
    info->setText(QString("Program folder: %1\nLanguage file: %2\nBaseline points: %3, exposures: %4, font: %5")
                      .arg(Q(Application_Dir), Q(MainForm().LanguageFile))
                      .arg(Leng_LinFitting)
                      .arg(ExposureCount.load())
                      .arg(Q(Font_Name)));
    window.setCentralWidget(info);
    window.resize(720, 240);
    window.show();
    if (const auto damage = CheckLanguageFile(MainForm().LanguageFile))
        QMessageBox::warning(&window, "", Q(damage->Describe()));
    return app.exec();
}
