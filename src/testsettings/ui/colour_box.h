// A clickable colour box of the settings dialogs: it shows a colour value (0xBBGGRR, the form
// the test file keeps) framed in black, with an optional text, and a click lets the user choose
// another colour for it.
#pragma once

#include <QPushButton>

#include <cstdint>
#include <functional>
#include <optional>

namespace lumora::ui {

// Chooses a colour starting from the given one; nothing when the user cancels. Unset: the
// colour dialog. Tests answer it.
extern std::function<std::optional<int32_t>(int32_t current)> ChooseColour;

QColor ColourOfValue(int32_t value);
int32_t ValueOfColour(const QColor& colour);

class ColourBox : public QPushButton {
    Q_OBJECT
public:
    ColourBox(QWidget* parent, const char* name);
    // The slot the box shows and sets.
    void Bind(int32_t* slot);
    void SetText(const QString& text) { text_ = text; update(); }

signals:
    void Changed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Choose();
    int32_t* slot_ = nullptr;
    QString text_;
};

}  // namespace lumora::ui
