#include "run/ui/on_line.h"

#include <QVBoxLayout>

#include "shell/ui/localize_form.h"

namespace lumora {

TOn_Line::TOn_Line(QWidget* parent) : QWidget(parent) {
    setObjectName("On_Line1");
    ui::MarkAsFrame(this);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    Label11 = new QLabel(this);
    Label11->setObjectName("Label11");
    Operator_Label = new QLabel(this);
    Operator_Label->setObjectName("Operator_Label");
    Date_Label = new QLabel(this);
    Date_Label->setObjectName("Date_Label");
    Off_Device = new QCheckBox(this);
    Off_Device->setObjectName("Off_Device");
    Video_Button = new QPushButton(this);
    Video_Button->setObjectName("Video_Button");
    Base_Button = new QPushButton(this);
    Base_Button->setObjectName("Base_Button");
    Base_Button->setCheckable(true);
    for (QWidget* w : std::initializer_list<QWidget*>{Label11, Operator_Label, Date_Label, Off_Device, Video_Button,
                                                      Base_Button})
        top->addWidget(w);
    top->addStretch();
    layout->addLayout(top);
    Fluor_Panel = new QGroupBox(this);
    Fluor_Panel->setObjectName("Fluor_Panel");
    Temperature_Panel = new QGroupBox(this);
    Temperature_Panel->setObjectName("Temperature_Panel");
    auto* notice = new QLabel(QString::fromUtf8(kRunControlMissingText), Fluor_Panel);
    (new QVBoxLayout(Fluor_Panel))->addWidget(notice);
    Attention_COAP = new QLabel(this);
    Attention_COAP->setObjectName("Attention_COAP");
    Attention_COAP->setStyleSheet("color: red; font-weight: bold");
    Attention_COAP->hide();
    Label_Temperature = new QLabel(Temperature_Panel);
    Label_Temperature->setObjectName("Label_Temperature");
    Label_Temperature->hide();
    (new QVBoxLayout(Temperature_Panel))->addWidget(Label_Temperature);
    Timer_AttentionCOAP = new QTimer(this);
    Timer_AttentionCOAP->setObjectName("Timer_AttentionCOAP");
    Timer_AttentionCOAP->setInterval(500);
    connect(Timer_AttentionCOAP, &QTimer::timeout, this, &TOn_Line::Timer_AttentionCOAPTimer);
    layout->addWidget(Attention_COAP);
    layout->addWidget(Fluor_Panel, 3);
    layout->addWidget(Temperature_Panel, 1);
}

void TOn_Line::ShowBlockTemperature(double temperature) {
    Label_Temperature->setText("T = " + QString::number(temperature, 'f', 1) + " \u00B0C");
    Label_Temperature->show();
}

void TOn_Line::ShowLidWarning(bool warning) {
    if (warning) {
        Attention_COAP->setText(QString::fromStdString(InValid_Data_str));
        Attention_COAP->show();
        Timer_AttentionCOAP->start();
    } else {
        Timer_AttentionCOAP->stop();
        Attention_COAP->hide();
    }
}

void TOn_Line::Timer_AttentionCOAPTimer() { Attention_COAP->setVisible(!Attention_COAP->isVisible()); }

}  // namespace lumora
