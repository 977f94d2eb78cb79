// The two "Дополнительно..." buttons of the editor: the analysis-settings dialog of the edited
// test's kind, on the working-table entry. Nothing reaches the tests file before OK.
#include <cstdint>
#include <cstdlib>

#include "testdefs/ui/test_system_form.h"

namespace lumora::ui {

namespace {

// The number at the start of the tube-count text; 16 when it holds none.
int CountOfText(const QString& text) {
    const std::string s = text.trimmed().toStdString();
    char* end = nullptr;
    const long n = std::strtol(s.c_str(), &end, 10);
    if (end == s.c_str() || n < 0 || n > 24) return 16;
    return static_cast<int>(n);
}

}  // namespace

void TTestSystem_Form::ConnectKindSettings() {
    const bool available = static_cast<bool>(hooks_.OpenKindSettings);
    for (QPushButton* button : {AdditionalPreference_ButtonQP, AdditionalPreference_Button}) {
        button->setEnabled(available);
        button->setProperty("lumora_unavailable", !available);
    }
    connect(AdditionalPreference_ButtonQP, &QPushButton::clicked, this,
            &TTestSystem_Form::AdditionalPreference_ButtonQPClick);
    connect(AdditionalPreference_Button, &QPushButton::clicked, this,
            &TTestSystem_Form::AdditionalPreference_ButtonClick);
}

void TTestSystem_Form::AdditionalPreference_ButtonQPClick() {
    // The entry's names and count follow the grid before the dialog takes them.
    UpDown_TubesQPClick();
    TEST_INFO* test = EditedTest();
    if (!test || !hooks_.OpenKindSettings) return;
    KindSettingsRequest request;
    request.Parent = this;
    request.TestIndex = Edited();
    request.Test = test;
    request.ReportForms = &EditReportFormList;
    request.TubeCount = static_cast<int16_t>(UpDown_TubesQP->value());
    hooks_.OpenKindSettings(request);
}

void TTestSystem_Form::AdditionalPreference_ButtonClick() {
    TEST_INFO* test = EditedTest();
    if (!test || !hooks_.OpenKindSettings) return;
    KindSettingsRequest request;
    request.Parent = this;
    request.TestIndex = Edited();
    request.Test = test;
    request.ReportForms = &EditReportFormList;
    request.Biocenose = true;
    request.DefaultComment = texts_.default_str;
    const int n = CountOfText(Box_CountTube->currentText());
    request.CellNames.reserve(static_cast<std::size_t>(4 * n));
    // Row t of the grid is tube t; its channels stand in columns 2..5.
    for (int j = 0; j < 4 * n; ++j)
        request.CellNames.push_back(GridCellText(Grid_Biocenose, j / 4, j % 4 + 2).trimmed().toStdString());
    hooks_.OpenKindSettings(request);
}

}  // namespace lumora::ui
