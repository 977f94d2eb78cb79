/*
 * Shows a modal-style warning whose text is completed on showing and whose opt-out box is stored
 * in ShowSaturationWarning on closing. The button goes through accept, which ends in done like the
 * other ways of closing, so the flag is written in one place.
 */
#include "optics/ui/attention_expo_form.h"

#include <QGridLayout>
#include <QStyle>

#include "optics/saturation_warning.h"
#include "shell/ui/named_controls.h"

namespace lumora {

TForm_AttentionExpo::TForm_AttentionExpo(const std::string& channels, QWidget* parent)
    : QDialog(parent), channels_(channels) {
    setObjectName("Form_AttentionExpo");
    auto* grid = new QGridLayout(this);
    Image_Attention = ui::NamedLabel(this, "Image_Attention", "");
    Image_Attention->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    // Stands in only until showEvent puts the full text with the channels here.
    StaticText1 = ui::NamedLabel(this, "StaticText1", "Внимание!   Произошло насыщение канала ");
    StaticText2 = ui::NamedLabel(this, "StaticText2", "Рекомендуем уменьшить экспозицию ...");
    Visible_RichAttention = ui::NamedCheckBox(this, "Visible_RichAttention", kExposureWarningOptOut);
    Button1 = ui::NamedButton(this, "Button1", "Ok");
    grid->addWidget(Image_Attention, 0, 0, 2, 1);
    grid->addWidget(StaticText1, 0, 1);
    grid->addWidget(StaticText2, 1, 1);
    grid->addWidget(Visible_RichAttention, 2, 1);
    grid->addWidget(Button1, 3, 1, Qt::AlignRight);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

void TForm_AttentionExpo::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    setWindowTitle(QString::fromUtf8("Насыщение канала!"));
    StaticText1->setText(QString::fromUtf8(kExposureWarningText) + QString::fromStdString(channels_));
}

void TForm_AttentionExpo::done(int result) {
    // Stored before the base call, which hides the dialog and emits its signals, so their
    // receivers already see the new choice. An unticked box writes true.
    ShowSaturationWarning = !Visible_RichAttention->isChecked();
    QDialog::done(result);
}

}  // namespace lumora
