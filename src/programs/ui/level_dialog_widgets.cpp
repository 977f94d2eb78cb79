/*
 * Supplies the level dialogs with their common input and drawing parts. A key press in a number
 * field passes through NumberFieldFilter, which asks the dialog's rule and then drops the key,
 * changes the text itself or lets the edit handle it. Arrow clicks move a bounded position and are
 * reported as a signal. The label functions share one font, so that measuring, placing and
 * painting agree.
 */
#include "programs/ui/level_dialog_widgets.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <algorithm>

#include <qcustomplot.h>

#include <QMessageBox>

#include "shell/language_file.h"
#include "shell/main_state.h"
#include "shell/number_format.h"

namespace lumora::ui {

UpDownButtons::UpDownButtons(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Up = new QToolButton(this);
    Up->setArrowType(Qt::UpArrow);
    Up->setObjectName("Up");
    Down = new QToolButton(this);
    Down->setArrowType(Qt::DownArrow);
    Down->setObjectName("Down");
    for (auto* b : {Up, Down}) {
        b->setFixedSize(18, 11);
        // A held button keeps emitting clicked, so each repeat moves the position and reports
        // again.
        b->setAutoRepeat(true);
        layout->addWidget(b);
    }
    connect(Up, &QToolButton::clicked, this, [this] { Click(1); });
    connect(Down, &QToolButton::clicked, this, [this] { Click(-1); });
}

// Changed is emitted even when the limit stops the move: at Position 100 with Max 100, a click up
// leaves 100 and still reports +1. Min must not exceed Max, as std::clamp requires.
void UpDownButtons::Click(int direction) {
    Position = std::clamp(Position + (direction > 0 ? Increment : -Increment), Min, Max);
    emit Changed(direction);
}

// The filter is a child of the edit and is deleted with it, so callers create it with new and keep
// no pointer.
NumberFieldFilter::NumberFieldFilter(QLineEdit* edit, Rule rule, std::function<void()> onEnter)
    : QObject(edit), edit_(edit), rule_(std::move(rule)), onEnter_(std::move(onEnter)) {
    edit->installEventFilter(this);
    // The fields offer no context menu, so nothing can be pasted past the key rules.
    edit->setContextMenuPolicy(Qt::NoContextMenu);
}

// Returning true swallows the key; returning false lets the edit process it as usual.
bool NumberFieldFilter::eventFilter(QObject* watched, QEvent* event) {
    if (watched != edit_ || event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    char c = 0;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) c = kKeyEnter;
    else if (key->key() == Qt::Key_Backspace) c = kKeyBackspace;
    else if (key->matches(QKeySequence::Paste)) return true;
    else if (key->text().size() == 1 && key->text().at(0).unicode() >= 0x20) {
        const QChar typed = key->text().at(0);
        // Characters beyond ASCII fit no rule of a number field.
        if (typed.unicode() > 0x7E) return true;
        c = static_cast<char>(typed.unicode());
    } else {
        return false;  // caret keys, Delete, shortcuts: the edit handles them
    }
    // The rule runs before the key takes effect, so the edit still holds the old text and
    // selection.
    const FieldKeyResult result = rule_(edit_, c);
    if (result.Action == FieldKey::Refuse) return true;
    if (result.Action == FieldKey::Enter) {
        if (onEnter_) onEnter_();
        // Swallowing Enter also keeps it from reaching the dialog, where it would press the
        // default button.
        return true;
    }
    if (result.ClearFirst) edit_->clear();
    if (result.Replacement) {
        edit_->insert(QString(QChar(result.Replacement)));
        return true;
    }
    // The clearing has already done the work of Backspace. Any other key goes on to the edit and
    // lands in the emptied field.
    if (result.ClearFirst && c == kKeyBackspace) return true;
    return false;
}

std::string TextAroundSelection(const QLineEdit* edit) {
    QString text = edit->text();
    // With "2." selected in "12.5" the result is "15".
    if (edit->hasSelectedText()) text.remove(edit->selectionStart(), edit->selectedText().size());
    return text.toStdString();
}

QString DialogText(const ProgramsMessage& message, const QString& design) {
    const auto& file = MainForm().LanguageFile;
    if (LanguageFileExists(file)) return QString::fromStdString(lumora::GetMessageText(std::string_view(message.Form), message.Key, file));
    return message.BuiltIn ? QString::fromUtf8(message.BuiltIn) : design;
}

namespace {
// An empty hook means the normal message box, so setting an empty function brings that box back.
LevelDialogWarning& WarningHook() {
    static LevelDialogWarning hook;
    return hook;
}
}  // namespace

void SetLevelDialogWarning(LevelDialogWarning warning) { WarningHook() = std::move(warning); }

void ShowLevelDialogWarning(QWidget* parent, const QString& caption, const QString& text) {
    if (WarningHook()) WarningHook()(parent, caption, text);
    else QMessageBox::warning(parent, caption, text);
}

char DecimalSeparatorChar() {
    const std::string separator = CurrentNumberSeparators().Decimal;
    // The key rules take a single char, so an empty or longer separator falls back to a point.
    return separator.size() == 1 ? separator[0] : '.';
}

QFont ChartLabelFont() {
    QFont font("Times New Roman");
    font.setPointSize(8);
    font.setBold(true);
    return font;
}

// With a text height of 14, a value at pixel 100 gives 84. A value at pixel 20 would give 4, but
// with the plotting area's top at 10 the label is held at 12.
int LabelTop(QCustomPlot* plot, double valuePixel, const QFont& font) {
    const int h = QFontMetrics(font).height();
    const int top = static_cast<int>(valuePixel - 1.1 * h);
    return std::max(top, plot->axisRect()->top() + 2);
}

// Callers that align a label to the right must measure it with ChartLabelFont too, since that font
// sets the box width here. The painter keeps the font, pen and brush set here.
void DrawBoxedLabel(QCPPainter* painter, const QString& text, int x, int top, const QColor& background) {
    const QFont font = ChartLabelFont();
    painter->setFont(font);
    const QFontMetrics metrics(font);
    const QRect box(x - 2, top - 1, metrics.horizontalAdvance(text) + 3, metrics.height() + 2);
    painter->setPen(Qt::black);
    painter->setBrush(background);
    painter->drawRect(box);
    painter->drawText(QRect(x, top, metrics.horizontalAdvance(text), metrics.height()), Qt::AlignLeft | Qt::AlignTop, text);
}

}  // namespace lumora::ui
