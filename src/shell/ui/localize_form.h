// Localisation of a form or frame from the language file: the form section sets captions,
// item lists, grid titles, menu captions and dialog titles of the components named by its
// keys, the "_HINT" section sets tool tips. Components are found by objectName (without
// regard to case) among the objects the form owns; see docs/localisation.md.
#pragma once

#include <QObject>
#include <filesystem>
#include <string>
#include <string_view>

namespace lumora::ui {

// Marks a widget as a frame: a form of its own placed on another form. The form's
// localisation finds the frame itself but none of the frame's components; the frame is
// localised by a LocalizeForm call of its own.
void MarkAsFrame(QObject* frame);

// LocalizeFormTexts, then LocalizeFormHints.
void LocalizeForm(QObject* form, const std::filesystem::path& languageFile);
// Applies the section named after the form's objectName.
void LocalizeFormTexts(QObject* form, const std::filesystem::path& languageFile);
// Applies the section objectName + "_HINT" as tool tips.
void LocalizeFormHints(QObject* form, const std::filesystem::path& languageFile);

// The component of that name among those the form owns (first in tree order), or nullptr.
QObject* FindFormComponent(QObject* form, const QString& name);

// Message text of the form's "_msg" section (form given) or of "Common_msg" (nullptr).
QString GetMessageText(const QObject* form, std::string_view key, const std::filesystem::path& languageFile);

}  // namespace lumora::ui
