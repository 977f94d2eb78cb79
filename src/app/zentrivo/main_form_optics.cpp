// The main window's optics tools: the exposure settings, the frame view with the optics tuning,
// the frame archive of a run's video folder and the frames kept in the instrument.
#include "app/zentrivo/main_form.h"
#include "device/instrument_link.h"
#include "optics/ui/digitize_form.h"
#include "optics/ui/expo_form.h"
#include "optics/ui/frame_view_windows.h"
#include "optics/ui/video_form.h"
#include "platform/winmsg.h"
#include "run/running_arrays.h"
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

void TMainForm::Expo_submenuClick() {
    TExpo_Form form(Link(), Link() && Link()->State().OpticsV4, this);
    form.CameraSound = [this] { platform::PostMessage(Handle(), platform::MSG_CAMERA_SOUND, 0, 0); };
    form.LastMeasurement = [this]() -> std::optional<std::vector<std::vector<int>>> {
        RunningRun& run = *run_;
        std::lock_guard lock(run.RunArraysLock);
        const RunningArrays& a = run.Arrays;
        const int per = a.LinesPerMeasure();
        const int done = run.MeasureLinesDone.load();
        if (per <= 0 || done < per || a.Fluor.size() < static_cast<std::size_t>(done) * a.TubeCount) return std::nullopt;
        std::vector<std::vector<int>> lines;
        for (int line = done - per; line < done; ++line) lines.emplace_back(a.Line(line), a.Line(line) + a.TubeCount);
        return lines;
    };
    if (RunOpticsTool) {
        RunOpticsTool(form);
    } else {
        form.exec();
    }
    // The tables show what the instrument holds now (either transport: the 32-position
    // instrument is read through its bulk device).
    if (Link() && (Link()->Device.IsOpen() || Link()->BulkDevice.IsOpen())) ReadOpticalParameters();
}

void TMainForm::Video_submenuClick() {
    if (!Form_Digitize) Form_Digitize = new TForm_Digitize(this);
    if (!Form_StatisticMeasure) Form_StatisticMeasure = new TForm_StatisticMeasure(this);
    if (!Form_ZoomVideo) Form_ZoomVideo = new TForm_ZoomVideo(this);
    {
        TVideo_Form form(Link(), Form_Digitize, Form_StatisticMeasure, Form_ZoomVideo, this);
        form.CameraSound = [this] { platform::PostMessage(Handle(), platform::MSG_CAMERA_SOUND, 0, 0); };
        if (RunOpticsTool) {
            RunOpticsTool(form);
        } else {
            form.exec();
        }
    }
    // The tables show the geometry the instrument holds now.
    if (Link() && (Link()->Device.IsOpen() || Link()->BulkDevice.IsOpen())) ReadOpticalParameters();
}

}  // namespace lumora
