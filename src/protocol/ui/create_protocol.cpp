#include "protocol/ui/create_protocol.h"

#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

#include "shell/ui/localize_form.h"

namespace lumora {

TCreate_Protocol::TCreate_Protocol(QWidget* parent) : QWidget(parent) {
    setObjectName("Create_Protocol1");
    ui::MarkAsFrame(this);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    Box_NameOperator = new QComboBox(this);
    Box_NameOperator->setObjectName("Box_NameOperator");
    Box_NameOperator->setEnabled(false);
    TypeProtocol = new QComboBox(this);
    TypeProtocol->setObjectName("TypeProtocol");
    TypeProtocol->addItems({"96", "384", "32", "48", "192"});
    Edit_NumProtocol = new QSpinBox(this);
    Edit_NumProtocol->setObjectName("Edit_NumProtocol");
    Apply_Button = new QPushButton(tr("Apply"), this);
    Apply_Button->setObjectName("Apply_Button");
    Apply_Button->setEnabled(false);
    top->addWidget(Box_NameOperator);
    top->addWidget(TypeProtocol);
    top->addWidget(Edit_NumProtocol);
    top->addWidget(Apply_Button);
    top->addStretch();
    layout->addLayout(top);
    Grid_Protocol = new QTableWidget(1, 8, this);
    Grid_Protocol->setObjectName("Grid_Protocol");
    Grid_Plate = new QTableWidget(8, 12, this);
    Grid_Plate->setObjectName("Grid_Plate");
    auto* grids = new QHBoxLayout;
    grids->addWidget(Grid_Protocol, 1);
    grids->addWidget(Grid_Plate, 1);
    layout->addLayout(grids, 1);
    auto* notice = new QLabel(QString::fromUtf8(kProtocolEditorMissingText), this);
    notice->setObjectName("Label_NotBuilt");
    layout->addWidget(notice);
    Test_Type = new QComboBox(this);
    Test_Type->setObjectName("Test_Type");
    Pump_Type = new QComboBox(this);
    Pump_Type->setObjectName("Pump_Type");
    Fluor_Type = new QComboBox(this);
    Fluor_Type->setObjectName("Fluor_Type");
    for (QComboBox* box : {Test_Type, Pump_Type, Fluor_Type}) box->hide();
}

bool TCreate_Protocol::ReadTestsFile() {
    const TestsFileReadResult result = lumora::ReadTestsFile(TestsFile);
    if (result.Failed) QMessageBox::critical(this, QString(), QString::fromStdString(result.Error));
    return result.FileMissing;
}

void TCreate_Protocol::WriteTestsFile() {
    const TestsFileWriteResult result = lumora::WriteTestsFile(TestsFile);
    if (result.Refused || result.Failed)
        QMessageBox::warning(this, QString::fromStdString(result.Caption), QString::fromStdString(result.Message));
}

void TCreate_Protocol::ReadOrCreateTestsFile() {
    if (!ReadTestsFile()) return;
    const TestsFileWriteResult result = lumora::WriteTestsFile(TestsFile);
    if (!result.Refused && !result.Failed) return;
    std::error_code ec;
    if (result.Refused && std::filesystem::exists(TestsFileTarget(TestsFile), ec)) {
        ReadTestsFile();
        return;
    }
    QMessageBox::warning(this, QString::fromStdString(result.Caption), QString::fromStdString(result.Message));
}

void TCreate_Protocol::SetWellNames(const std::vector<std::string>& names) { wellNames_ = names; }

bool TCreate_Protocol::Import_ProtocolClick(const std::string&, std::string& error) {
    error = kProtocolEditorMissingText;
    return false;
}

}  // namespace lumora
