// Small pieces the level dialogs share: an up-down arrow pair with a position, the key
// filter of their number fields over the core key rules, and the boxed chart labels.
#pragma once

#include <QColor>
#include <QLineEdit>
#include <QObject>
#include <QString>
#include <QToolButton>
#include <QWidget>

#include <functional>

#include "programs/level_dialog_input.h"
#include "programs/programs_messages.h"

class QCPPainter;
class QCustomPlot;

namespace lumora::ui {

// Two arrow buttons with a position held to Min ... Max. A click moves the position by
// Increment and then reports the direction (+1 up, -1 down).
class UpDownButtons : public QWidget {
    Q_OBJECT
public:
    explicit UpDownButtons(QWidget* parent = nullptr);
    int Position = 0;
    int Min = 0;
    int Max = 100;
    int Increment = 1;
    QToolButton* Up;
    QToolButton* Down;
    void Click(int direction);

signals:
    void Changed(int direction);
};

// Runs each typed key of a line edit through a core key rule: refused keys are dropped, a
// replacement character goes in instead of the typed one, Enter runs OnEnter.
class NumberFieldFilter : public QObject {
    Q_OBJECT
public:
    using Rule = std::function<FieldKeyResult(const QLineEdit* edit, char key)>;
    NumberFieldFilter(QLineEdit* edit, Rule rule, std::function<void()> onEnter);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* edit_;
    Rule rule_;
    std::function<void()> onEnter_;
};

// The text a typed key would go into: the edit's text without its selected part.
std::string TextAroundSelection(const QLineEdit* edit);

// A dialog text: from the language file when it exists (empty when the key is missing there),
// else the built-in text (or `design` when there is none).
QString DialogText(const ProgramsMessage& message, const QString& design = QString());

// Shows a warning box; tests replace it so that no modal box waits for a click.
using LevelDialogWarning = std::function<void(QWidget* parent, const QString& caption, const QString& text)>;
void SetLevelDialogWarning(LevelDialogWarning warning);
void ShowLevelDialogWarning(QWidget* parent, const QString& caption, const QString& text);

// The system's decimal separator as one character.
char DecimalSeparatorChar();

// A boxed label of the level charts: bold Times New Roman 8 in black on the back wall's
// colour, 2 pixels of box left of the text and 1 above, right and below.
void DrawBoxedLabel(QCPPainter* painter, const QString& text, int x, int top, const QColor& background);
// Top of a label for a value at pixel height y: 1.1 text heights above it, but not above the
// plotting area's top + 2.
int LabelTop(QCustomPlot* plot, double valuePixel, const QFont& font);
QFont ChartLabelFont();

}  // namespace lumora::ui
