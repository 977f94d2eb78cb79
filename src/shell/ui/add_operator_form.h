// The add-operator dialog: the name of a new operator and the folder of their results. At
// start-up the operator is stored at once; from the Options dialog it goes to that dialog's
// working lists (added, or the selected one changed), which the Options dialog stores itself.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <string>
#include <vector>

namespace lumora {

// The Options dialog's working lists; none at start-up.
struct OperatorWorkingLists {
    std::vector<std::string>* names = nullptr;
    std::vector<std::string>* folders = nullptr;
    bool changeMode = false;
    int changeIndex = -1;  // list index of the selected operator in change mode
};

class TAddOperator_Form : public QDialog {
    Q_OBJECT
public:
    using WorkingLists = OperatorWorkingLists;
    explicit TAddOperator_Form(QWidget* parent = nullptr, WorkingLists lists = {});

    QLabel* Label_Name;
    QLabel* Label1;
    QLineEdit* Edit_NameOperator;
    QLineEdit* Edit_Dir;
    QPushButton* ViewDir_Button;
    QPushButton* Ok_Button;
    QPushButton* Cancel_Button;

    void Edit_NameOperatorChange();
    void ViewDir_ButtonClick();
    void Ok_ButtonClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void Warn(const QString& text);

    WorkingLists lists_;
    bool accepted_ = false;
};

}  // namespace lumora
