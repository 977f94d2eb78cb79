// Small makers of the controls a form builds in code: each gets its component name as its
// objectName (the language files address it by that) and its designed UTF-8 caption.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSizePolicy>
#include <QString>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

namespace lumora::ui {

template <class T>
T* Named(T* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

inline QCheckBox* NamedCheckBox(QWidget* parent, const char* name, const char* caption) {
    return Named(new QCheckBox(QString::fromUtf8(caption), parent), name);
}

inline QLabel* NamedLabel(QWidget* parent, const char* name, const char* caption) {
    return Named(new QLabel(QString::fromUtf8(caption), parent), name);
}

inline QPushButton* NamedButton(QWidget* parent, const char* name, const char* caption) {
    return Named(new QPushButton(QString::fromUtf8(caption), parent), name);
}

// A push button that a crowded row may narrow down to its caption: the style's size hint keeps
// every captioned button some 80 pixels wide, which a row of short captions cannot always
// afford. Where there is room the button keeps that size hint.
class CaptionButton : public QPushButton {
public:
    CaptionButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
        setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
    }
    QSize minimumSizeHint() const override {
        const QSize hint = sizeHint();
        QStyleOptionButton option;
        initStyleOption(&option);
        const int margin = style()->pixelMetric(QStyle::PM_ButtonMargin, &option, this);
        const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
        int width = fontMetrics().horizontalAdvance(text()) + 2 * (margin + frame);
        if (!icon().isNull()) width += iconSize().width() + 4;
        return {std::min(width, hint.width()), hint.height()};
    }
};

inline QPushButton* NamedCaptionButton(QWidget* parent, const char* name, const char* caption) {
    return Named(new CaptionButton(QString::fromUtf8(caption), parent), name);
}

}  // namespace lumora::ui
