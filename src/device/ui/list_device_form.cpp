#include "device/ui/list_device_form.h"

#include <QVBoxLayout>

#include "shell/text_lines.h"
#include "shell/ui/localize_form.h"

namespace lumora {

TListDevice_Form::TListDevice_Form(QWidget* parent) : QDialog(parent) {
    setObjectName("ListDevice_Form");
    setWindowTitle(tr("Instruments"));
    auto* layout = new QVBoxLayout(this);
    List_Device = new QListWidget(this);
    List_Device->setObjectName("List_Device");
    Label_State = new QLabel(QString::fromUtf8(kNoInstrumentText), this);
    Label_State->setObjectName("Label_State");
    Label_State->setWordWrap(true);
    layout->addWidget(List_Device);
    layout->addWidget(Label_State);
    resize(360, 220);
}

void TListDevice_Form::ShowServerReport(const std::string& text) {
    List_Device->clear();
    for (const auto& line : SplitLines(text)) {
        if (!TrimText(line).empty()) List_Device->addItem(QString::fromStdString(line));
    }
    Label_State->setVisible(List_Device->count() == 0);
}

void TListDevice_Form::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    emit Hidden();
}

}  // namespace lumora
