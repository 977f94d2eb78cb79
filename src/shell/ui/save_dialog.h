// The save dialog of the forms that write one kind of file: the name the user chooses gets the
// kind's extension inside the dialog, before the overwrite question, so the question is asked
// about the file that will really be written and a name such as "x.txt" never replaces an
// existing "x.pdf" unasked.
#pragma once

#include <QFileDialog>

#include <functional>

#include "shell/ui/file_dialog_component.h"

namespace lumora::ui {

// Asked when the final name exists; true replaces the file.
using OverwriteQuestion = std::function<bool(QWidget* parent, const QString& path)>;

// The question with the program's warning caption.
bool AskOverwrite(QWidget* parent, const QString& path);

class FixedExtensionSaveDialog : public QFileDialog {
    Q_OBJECT
public:
    // `extension` with its dot (".pdf").
    FixedExtensionSaveDialog(QWidget* parent, const FileDialogComponent& component, QString extension,
                             OverwriteQuestion ask = AskOverwrite);

    // The file the dialog was accepted with (with the extension); empty before.
    QString ChosenFile() const { return chosen_; }

    void accept() override;

private:
    QString extension_;
    OverwriteQuestion ask_;
    QString chosen_;
};

// The path with its extension replaced by `extension` (a name without one gets it).
QString WithFileExtension(const QString& path, const QString& extension);

// Runs the dialog modally; the chosen path, or empty when cancelled.
QString RunSaveDialog(QWidget* parent, const FileDialogComponent& component, const QString& extension,
                      OverwriteQuestion ask = AskOverwrite);

}  // namespace lumora::ui
