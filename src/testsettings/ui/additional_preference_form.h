// The fit-parameter dialog: the three curve-fit point counts (linear fit, exponential region,
// exponential fit) of the options dialog's analysis settings. It reads and writes only the
// options dialog's own controls, so nothing is stored before that dialog's OK.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace lumora {

class TAdditionalPreference_Form : public QDialog {
    Q_OBJECT
public:
    // The options dialog's controls bound to leng_linFitting, depth_checkLinFit and num_exp_fit.
    TAdditionalPreference_Form(QWidget* parent, QSpinBox* linearFit, QSpinBox* expRegion, QSpinBox* expFit);

    int Tag = 2;
    QSpinBox *Edit_lf, *Edit_ne, *Edit_nf;  // each with its up-down (UpDown_lf, UpDown_ne, UpDown_nf)
    QLabel *Label1, *Label2, *Label3, *Label4;
    QPushButton *Ok_Button, *Cancel_Button;

    void Ok_ButtonClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QSpinBox *optionsLf_, *optionsNe_, *optionsNf_;
};

}  // namespace lumora
