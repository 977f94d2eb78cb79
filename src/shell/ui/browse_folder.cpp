/*
 * Fills `path` either by looking up a special folder or by asking the user in Qt's directory
 * chooser.
 */
#include "shell/ui/browse_folder.h"

#include <QApplication>
#include <QFileDialog>
#include <QString>

#include "shell/folders.h"

namespace lumora {

bool BrowseForFolder(std::string& path, const std::string& title, const std::string& startFolder, int specialFolderId) {
    // Cleared first, so each failing return leaves `path` empty. `startFolder` must not refer to
    // the same string, or it would be emptied too.
    path.clear();
    if (specialFolderId != kSpecialFolderNone) {
        const auto folder = SpecialFolderPath(specialFolderId);
        if (!folder) return false;
        path = folder->string();
        return true;
    }
    const QString chosen = QFileDialog::getExistingDirectory(QApplication::activeWindow(), QString::fromStdString(title),
                                                             QString::fromStdString(startFolder),
                                                             QFileDialog::ShowDirsOnly);
    if (chosen.isEmpty()) return false;
    path = chosen.toStdString();
    return true;
}

}  // namespace lumora
