// The immunity settings dialog: N_i, E_i and the minimum result of every named target, and for
// six immunity indicators the borders that cut each indicator's scale into colour bands, set on
// track bars, with the colours of the bands.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTableWidget>

#include <array>
#include <memory>

#include "testsettings/immunity_settings.h"
#include "testsettings/ui/colour_box.h"

namespace lumora {

class TForm_AddImmunityPreference : public QDialog {
    Q_OBJECT
public:
    explicit TForm_AddImmunityPreference(QWidget* parent = nullptr);

    // What the opener gives: tag 1 the test editor's record, tag 2 the held copies.
    int Tag = 0;
    int TestIndex = -1;
    FamilyTarget Target;
    ImmunityInput Input;

    QTabWidget* PageControl1;
    QTableWidget* Grid;
    QComboBox* CommentsBox_Border;
    std::array<QSlider*, 3> TrackBar{};
    std::array<QLabel*, 3> StaticText{};
    std::array<QPushButton*, 3> Plus{}, Minus{};
    std::array<ui::ColourBox*, 4> PaintBox{};
    std::array<QLabel*, 4> BoxLabel{};
    QPushButton *Ok_Button, *Cancel_Button;

    const ImmunityBands& Bands() const { return bands_; }
    void CommentsBox_BorderCloseUp();
    void Ok_ButtonClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowBars();
    ImmunityBands bands_;
    std::unique_ptr<ImmunityBorderEditor> editor_;
    PackageGrid grid_;
    bool placing_ = false;
};

}  // namespace lumora
