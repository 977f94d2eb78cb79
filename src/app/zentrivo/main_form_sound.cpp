// The camera's shutter sound: CAMERA.wav of the program folder, played once per shot.
#include <QSoundEffect>
#include <QUrl>

#include "app/zentrivo/main_form.h"
#include "shell/preferences.h"

namespace lumora {

void TMainForm::PlayCameraSound() {
    const std::filesystem::path wave = std::filesystem::path(Application_Dir) / "CAMERA.wav";
    if (!PlaySound) {
        // One effect for the window's life, made at the first shot: the sound system is
        // opened only by a window that takes pictures.
        auto* effect = new QSoundEffect(this);
        PlaySound = [effect](const std::filesystem::path& file) {
            // A missing or unreadable file, or no sound device, only leaves the shot silent.
            const QUrl url = QUrl::fromLocalFile(QString::fromStdString(file.string()));
            if (effect->source() != url) effect->setSource(url);
            effect->play();
        };
    }
    PlaySound(wave);
}

}  // namespace lumora
