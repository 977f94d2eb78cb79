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
    layout->addWidget(Fluor_Panel, 3);
    layout->addWidget(Temperature_Panel, 1);
}

}  // namespace lumora
