// The start-up operator form: who is working (an operator, the guest, or a new operator) and
// whether the main window works with the instrument or shows the archive. The same form is
// the main window's About box, which keeps its border and hands nothing over.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/gui_message_window.h"

namespace lumora {

// What the start-up form hands to the main window when it closes with OK.
struct StartupHandover {
    std::string OperatorName;  // the operator box's text, trimmed
    std::string Date;          // today, "d.mm.yyyy"
    bool Archive = false;
    int SelectedIndex = 0;
    bool RealOperator = false;
    // The operator box's items without the add-operator item, for the protocol's box.
    std::vector<std::string> ProtocolItems;
};

class TAbout_Form : public QDialog {
    Q_OBJECT
public:
    enum class Use { Startup, About };
    explicit TAbout_Form(Use use, QWidget* parent = nullptr);
    ~TAbout_Form() override;

    QFrame* Panel1;
    QFrame* Panel2;
    QLabel* Name;
    QLabel* Testing;
    QLabel* Image2;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label7;
    QLabel* E_mail;
    QLabel* Internet;
    QLabel* Image3;
    QLabel* LastChange_Label;
    QComboBox* Box_NameOperator;
    QComboBox* Box_Process;
    QPushButton* Button_Wren;
    QPushButton* Button_Archiv;
    QPushButton* Cancel_Button;
    QTimer* Timer;
    // The 18 animation frames (100 x 161) that TimerTimer paints into Image2 in turn.
    std::vector<QPixmap> ImageList1;

    // Called at the close with OK when a real operator was chosen, after TestInfoFile was set
    // to the operator's file: reads it, or writes it when it did not exist.
    std::function<void()> ReadOperatorTests;

    const StartupHandover& Handover() const { return handover_; }
    // The animation frame drawn next (0 to 17).
    int AnimationFrame() const { return frame_; }

    void Box_NameOperatorSelect(int index);
    void Button_WrenClick();
    void Button_ArchivClick();
    void Cancel_ButtonClick();
    void E_mailClick();
    void InternetClick();
    void TimerTimer();
    // Draws item `index` of the operator box or of the mode box into `rect` (the boxes' lists
    // paint their items through it).
    void Box_NameOperatorDrawItem(QComboBox* box, QPainter& painter, const QRect& rect, int index, bool selected);

    // The platform shows window opacity (not offscreen, for instance): the activation fades the
    // form in. Set at construction.
    bool FadeInAvailable = false;
    // Sets the form's opacity, 0 to 255, during the fade-in; tests replace it.
    std::function<void(int alpha)> ApplyOpacity;

    // The add-operator dialog the operator box opens; tests replace it.
    std::function<int()> RunAddOperatorDialog;

    // Makes the form's window that other starts look for (the show makes it too).
    void RegisterWindow();

    // The process-wide accepted flag: set by the mode buttons, cleared by Cancel.
    static bool Accepted();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A chosen operator whose name would not make a sound test file name: warned and refused.
    bool RefuseUnsafeOperator();
    void FitHeight();
    void FormActivate();
    // One step of the fade-in; the last one carries on with the rest of the activation.
    void FadeStep();
    void FormActivateRest();
    void FormClose();
    void FillOperatorBox(const std::vector<std::string>& items, int selected);
    void OpenLink(const std::string& url);

    Use use_;
    int frame_ = 0;
    bool activatedOnce_ = false;
    bool closed_ = false;
    // The pause before the hand-over runs: the choice is made, further input is ignored.
    bool closing_ = false;
    int fadeStep_ = 0;
    QTimer* fadeTimer_ = nullptr;
    QTimer* closeWait_ = nullptr;
    std::string runCaption_, archiveCaption_;
    StartupHandover handover_;
    std::unique_ptr<platform::GuiMessageWindow> classWindow_;
    QString label7Design_;
};

// Built-in texts of the fixed operator items.
inline constexpr const char* kGuestItem = "Гость";
inline constexpr const char* kAddOperatorItem = "Добавить оператора";

}  // namespace lumora
