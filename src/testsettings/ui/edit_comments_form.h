// The editor of the biocenosis comment list: comments reordered, added, deleted and rewritten,
// with the comment numbers of the targets renumbered so that each keeps its comment.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <functional>

#include "testsettings/comments_editor.h"

namespace lumora {

class TForm_EditComments : public QDialog {
    Q_OBJECT
public:
    // The entries (entry 0 the default one) and the comment numbers of the dialog's rows.
    TForm_EditComments(QWidget* parent, std::vector<std::string> entries, const std::vector<int>& rowComments);

    QTableWidget* Grid;
    QLineEdit* Edit_Comments;
    QPushButton *Button_Up, *Button_Down, *Button_Insert, *Button_Delete, *Button_ok, *Button_Cancel;
    // Answers the delete question (tests); unset: the message box.
    std::function<bool(const QString&)> AskDelete;

    const CommentsEditor& Editor() const { return editor_; }
    void Button_UpClick();
    void Button_DownClick();
    void Button_InsertClick();
    void Button_DeleteClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowList();
    CommentsEditor editor_;
};

}  // namespace lumora
