/*
 * Replaces the clipboard's content with a text; without a clipboard object the call does nothing.
 */
#include "shell/ui/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

namespace lumora {

void CopyTextToClipboard(const std::string& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) return;
    clipboard->clear();
    clipboard->setText(QString::fromStdString(text));
}

}  // namespace lumora
