// The main window's optics tools: the frame archive of a run's video folder and the frames
// kept in the instrument.
#include "app/zentrivo/main_form.h"
#include "device/instrument_link.h"
#include "optics/ui/digitize_form.h"
#include "optics/ui/video_archive_device_form.h"
#include "optics/ui/video_archive_form.h"

namespace lumora {

void TMainForm::VideoArchive_submenuClick() {
    if (!Form_Digitize) Form_Digitize = new TForm_Digitize(this);
    TForm_VideoArchive form(Form_Digitize, this);
    form.DeviceConnected = [this] { return Link() && Link()->State().DeviceConnected.load(); };
    form.SetDeviceType = [this](int type) { SetDeviceType(type); };
    if (RunOpticsTool) {
        RunOpticsTool(form);
    } else {
        form.exec();
    }
}

void TMainForm::ReadVideoDevice_submenuClick() {
    TForm_VideoArchiveDevice form(Link(), this);
    form.Attention_str = QString::fromStdString(MainForm().Messages.Attention_str);
    if (RunOpticsTool) {
        RunOpticsTool(form);
    } else {
        form.exec();
    }
}

}  // namespace lumora
