/*
 * Builds two small windows that stay on top and hold labels for others to fill. The statistics
 * window takes its language on construction and refreshes its caption and font at each show; the
 * zoom window starts each show empty.
 */
#include "optics/ui/frame_view_windows.h"

#include <QGridLayout>

#include "platform/ui/qt_text.h"
#include "shell/main_state.h"
#include "shell/preferences.h"
#include "shell/ui/localize_form.h"
#include "shell/ui/named_controls.h"

namespace lumora {

TForm_StatisticMeasure::TForm_StatisticMeasure(QWidget* parent) : QDialog(parent) {
    setObjectName("Form_StatisticMeasure");
    setWindowTitle(U("Статистика оптических измерений"));
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint);
    auto* grid = new QGridLayout(this);
    Label1 = ui::NamedLabel(this, "Label1", "1.  Время оптических измерений, сек. :");
    Label2 = ui::NamedLabel(this, "Label2", "2.  Среднее  значение  видеосигнала:");
    Time_interval = ui::NamedLabel(this, "Time_interval", "0.0");
    Mean_level = ui::NamedLabel(this, "Mean_level", "0");
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Time_interval, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(Mean_level, 1, 1);
    ui::LocalizeForm(this, MainForm().LanguageFile);
}

void TForm_StatisticMeasure::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    const QString caption = ui::GetMessageText(this, "Form_Caption", MainForm().LanguageFile);
    if (!caption.isEmpty()) setWindowTitle(caption);
    // Only the two captions take the preferred font; the value labels keep theirs. An empty name
    // leaves the fonts alone.
    if (!Font_Name.empty()) {
        for (QLabel* l : {Label1, Label2}) {
            QFont f = l->font();
            f.setFamily(QString::fromStdString(Font_Name));
            l->setFont(f);
        }
    }
}

TForm_ZoomVideo::TForm_ZoomVideo(QWidget* parent) : QDialog(parent) {
    setObjectName("Form_ZoomVideo");
    setWindowTitle("Zoom");
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint);
    auto* grid = new QGridLayout(this);
    Video = ui::NamedLabel(this, "Video", "");
    Video->setFixedSize(300, 300);
    // The label has a fixed size, so a picture of any size is stretched to fill it.
    Video->setScaledContents(true);
    grid->addWidget(Video, 0, 0);
}

void TForm_ZoomVideo::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The callback may be unset. Clearing comes after it, so the picture of the previous showing
    // is gone whatever the callback did.
    if (Shown) Shown();
    Video->clear();
}

}  // namespace lumora
