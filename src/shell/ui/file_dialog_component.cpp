/*
 * Rewrites a pipe-separated filter list in the form Qt's file dialogs take.
 */
#include "shell/ui/file_dialog_component.h"

#include <QStringList>

namespace lumora::ui {

QString ToQtFileFilter(const QString& filter) {
    const QStringList parts = filter.split('|');
    QStringList entries;
    // Parts are taken in pairs, so a trailing description without patterns is dropped: "A | *.x |
    // B" gives just "A (*.x)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        const QString patterns = parts[i + 1].trimmed().split(';', Qt::SkipEmptyParts).join(' ');
        const QString bracketed = "(" + patterns + ")";
        // The description often repeats the pattern already; Qt reads the last brackets.
        if (description.endsWith(bracketed)) description.chop(bracketed.size());
        entries << (description.trimmed() + " " + bracketed).trimmed();
    }
    return entries.join(";;");
}

QString FileDialogComponent::QtFilter() const { return ToQtFileFilter(filter_); }

}  // namespace lumora::ui
