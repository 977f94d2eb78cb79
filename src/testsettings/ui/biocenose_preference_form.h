// The biocenosis settings dialog: per target N_i, E_i, the minimum result and the final
// percentage, the analysis type of each target, the comment each target carries, the colour
// bands of each comment, the normalisation, the validity factor and the kit.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>

#include <array>
#include <functional>
#include <memory>

#include "testsettings/biocenose_settings.h"
#include "testsettings/colour_bands.h"
#include "testsettings/ui/colour_box.h"

namespace lumora {

class TForm_EditComments;
namespace ui {
class RadioGroup;
}

class TForm_AddBiocenosePreference : public QDialog {
    Q_OBJECT
public:
    explicit TForm_AddBiocenosePreference(QWidget* parent = nullptr);
    ~TForm_AddBiocenosePreference() override;

    // What the opener gives: tag 1 the test editor's record, tag 2 the held copies.
    int Tag = 0;
    int TestIndex = -1;
    FamilyTarget Target;
    BiocenoseSettings Settings;
    // Answers the confirmation of Apply and runs the comment editor (tests); unset: the boxes.
    std::function<bool(const QString&)> AskApply;
    std::function<int(TForm_EditComments&)> RunCommentsEditor;

    QTabWidget* Page_AddParam;
    QWidget *MainParam_Sheet, *TypeAnalysis_Sheet, *ColorBorder_TabSheet, *ColorBorderLact_Sheet, *Comments_Sheet,
        *Other_Sheet;
    QTableWidget *Grid, *Grid_TypeAnalysis, *Grid_Comments;
    QSpinBox* Edit_DeltaParam;  // with UpDown_delta
    QComboBox *Comments_Box, *CommentsBox_Border, *Type_Analysis, *Type_Marsilo;
    QPushButton* Edit_Comments;
    ui::RadioGroup* RadioGroup_TypeAnalysis;
    std::array<QSlider*, 5> TrackBar{};
    std::array<QLabel*, 5> StaticText{};
    std::array<QPushButton*, 5> Plus{}, Minus{};
    std::array<ui::ColourBox*, 7> PaintBox{};
    std::array<QLabel*, 4> BoxLabel{};
    QLabel *Label_Neg, *Label_Pos;
    QRadioButton *BM_RadioButton, *CBMO_RadioButton;
    QCheckBox* auto_CBMO;
    QLineEdit* Edit_Validity;
    QPushButton *Ok_Button, *Cancel_Button;

    const ColourBandEditor& Bands() const { return *bands_; }
    void Edit_CommentsClick();
    void Ok_ButtonClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildValuePages();
    void BuildBandPage();
    void BuildOtherPage();
    void FillGrids();
    void FillValueRow(int row);
    void FillTypeRow(int row);
    void FillCommentRow(int row);
    void KitChanged();
    void ShowBars();
    void ScaleChosen();
    void EntryChosen();
    void BindColours();
    BiocenoseRow& Row(int gridRow) { return Settings.Rows[static_cast<std::size_t>(gridRow)]; }

    std::unique_ptr<ColourBandEditor> bands_;
    bool filling_ = false;
    int commentRow_ = -1;
};

}  // namespace lumora
