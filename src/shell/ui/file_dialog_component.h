// A file dialog "component" of a form: holds the dialog's title, filter and start folder
// under the form's component name, so the language file can set the title (kind "dlg")
// before the form shows the dialog.
#pragma once

#include <QObject>
#include <QString>

namespace lumora::ui {

class FileDialogComponent : public QObject {
    Q_OBJECT
public:
    explicit FileDialogComponent(QObject* parent = nullptr) : QObject(parent) {}

    QString Title() const { return title_; }
    void SetTitle(const QString& title) { title_ = title; }
    // Filter in the "description | pattern | description | pattern" form of the settings.
    QString Filter() const { return filter_; }
    void SetFilter(const QString& filter) { filter_ = filter; }
    QString InitialDir() const { return initialDir_; }
    void SetInitialDir(const QString& dir) { initialDir_ = dir; }

    // The filter as QFileDialog takes it: "description (pattern)" entries joined by ";;".
    QString QtFilter() const;

private:
    QString title_, filter_, initialDir_;
};

// "A (*.x) | *.x | B | *.y;*.z" -> "A (*.x);;B (*.y *.z)".
QString ToQtFileFilter(const QString& filter);

}  // namespace lumora::ui
