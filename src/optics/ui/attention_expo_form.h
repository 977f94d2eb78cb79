// The channel-saturation warning (TForm_AttentionExpo): which channel saturated, the advice to
// shorten the exposure, and the box that asks not to be told again.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <string>

namespace lumora {

class TForm_AttentionExpo : public QDialog {
    Q_OBJECT
public:
    // `channels`: the text naming the saturated channels.
    TForm_AttentionExpo(const std::string& channels, QWidget* parent = nullptr);

    QLabel *Image_Attention, *StaticText1, *StaticText2;
    QCheckBox* Visible_RichAttention;
    QPushButton* Button1;

    void Button1Click() { accept(); }

protected:
    void showEvent(QShowEvent* event) override;
    // However the warning ends (the button, Escape, the close box): the opt-out box counts.
    void done(int result) override;

private:
    std::string channels_;
};

}  // namespace lumora
