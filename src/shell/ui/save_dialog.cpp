/*
 * Runs a save dialog that settles the final file name before it closes. RunSaveDialog executes it
 * modally; accept() swaps the extension, asks about an existing target and stores the path, which
 * is handed back after acceptance.
 */
#include "shell/ui/save_dialog.h"

#include <QFileInfo>
#include <QMessageBox>

#include <utility>

#include "shell/main_state.h"

namespace lumora::ui {

QString WithFileExtension(const QString& path, const QString& extension) {
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    QString base = path;
    // The suffix is what follows the last dot, so "a.tar.gz" with ".pdf" becomes "a.tar.pdf". A
    // name that starts with a dot is kept whole and the extension is appended.
    if (!suffix.isEmpty() && !info.fileName().startsWith('.')) base.chop(suffix.size() + 1);
    return base + extension;
}

bool AskOverwrite(QWidget* parent, const QString& path) {
    QString caption = QString::fromStdString(MainForm().Messages.Attention_str);
    if (caption.isEmpty()) caption = QString::fromUtf8("Внимание!");
    const QString text = QString::fromUtf8("Файл %1 уже существует.\nЗаменить его?").arg(path);
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
    // Pressing Enter at once keeps the existing file.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

FixedExtensionSaveDialog::FixedExtensionSaveDialog(QWidget* parent, const FileDialogComponent& component, QString extension,
                                                   OverwriteQuestion ask)
    : QFileDialog(parent, component.Title(), component.InitialDir(), component.QtFilter()),
      extension_(std::move(extension)),
      ask_(std::move(ask)) {
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    // The dialog's own question would name the typed file, not the one written.
    setOption(QFileDialog::DontConfirmOverwrite, true);
    // Qt's own dialog takes the Save button through accept() below, where the name is fixed.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setOption(QFileDialog::HideNameFilterDetails, false);
}

void FixedExtensionSaveDialog::accept() {
    const QStringList files = selectedFiles();
    if (files.isEmpty() || files.front().isEmpty() || QFileInfo(files.front()).isDir()) {
        // An empty choice or a folder is left to Qt, which opens a folder instead of closing the
        // dialog.
        QFileDialog::accept();
        return;
    }
    const QString target = WithFileExtension(files.front(), extension_);
    // Refusing leaves the dialog open, so another name can be chosen.
    if (QFileInfo::exists(target) && ask_ && !ask_(this, target)) return;
    chosen_ = target;
    // Skips QFileDialog::accept, which would process the typed name again rather than the target.
    QDialog::accept();
}

QString RunSaveDialog(QWidget* parent, const FileDialogComponent& component, const QString& extension, OverwriteQuestion ask) {
    FixedExtensionSaveDialog dialog(parent, component, extension, std::move(ask));
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.ChosenFile();
}

}  // namespace lumora::ui
