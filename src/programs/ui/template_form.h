// The template dialog: the built-in programs as pictures in a grid of cells, with the
// pre-heating and storage options; Apply hands the chosen program to the editor's Block_Code.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QTableWidget>

#include <string>
#include <vector>

namespace lumora::ui {

class TTemplate_Form : public QDialog {
    Q_OBJECT
public:
    // blockCode is the editor's Block_Code; only Apply changes it (empty when the chosen cell
    // gives no program).
    explicit TTemplate_Form(std::vector<std::string>& blockCode, QWidget* parent = nullptr);

    QTableWidget* Template_Grid;
    QCheckBox* Heating;
    QCheckBox* Holding;
    QPushButton* Apply_Button;
    QPushButton* Cancel_Button;
    QPushButton* Preference_Button;

    void FormShow();
    void HeatingClick();
    void HoldingClick();
    void Apply_ButtonClick();
    void Cancel_ButtonClick();

    const std::vector<std::string>& PictureTexts() const { return pictures_; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    friend class TemplateCellPainter;
    std::vector<std::string>& blockCode_;
    std::vector<std::string> pictures_;
    std::vector<std::string> programs_;
    bool accepted_ = false;
};

}  // namespace lumora::ui
