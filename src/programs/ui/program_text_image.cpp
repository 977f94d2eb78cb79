/*
 * Renders a program as a picture of numbered text lines and puts it on a label inside a scroll
 * box. BuildProgramText supplies the blocks; one pass over them measures the height, then a second
 * pass with the same steps draws text, pictures, brackets and the frame of the marked level. Both
 * passes must advance r and o alike, or the lowest lines would be cut off. The caller gets the
 * position and time of the framed level, or nullopt when no level is marked.
 */
#include "programs/ui/program_text_image.h"

#include <QPainter>
#include <QPixmap>
#include <cmath>

#include "programs/ui/program_chart_view.h"
#include "programs/ui/program_pictures.h"

namespace lumora::ui {
namespace {

int Trunc(double v) { return static_cast<int>(std::trunc(v)); }

}  // namespace

std::optional<TextImageMark> DrawProgramText(QScrollArea* scrollBox, QLabel* image, const InfoProgram& info,
                                             int levelNumber, const TextImageOptions& options) {
    QFont font(options.FontName.isEmpty() ? image->font().family() : options.FontName);
    // A larger step gives smaller text: step 2 gives 6 points, and the size stops at 1 because Qt
    // rejects zero or less.
    font.setPointSize(std::max(1, 8 - options.LargeFontsStep));
    const QFontMetrics metrics(font);
    const int h = metrics.boundingRect("1").height();
    const int width = std::max(1, scrollBox->viewport()->width() - 1);
    const auto blocks = BuildProgramText(info, options.Words, options.RunBlockNumber, levelNumber);

    const bool note = options.Target == kTextImageOnLine && options.DtNormApplied;
    // The first line starts 1.5 line heights down, doubled to make room for the note: with h = 10
    // that is 15, or 30 with the note.
    int y0 = Trunc(1.5 * h);
    if (note) y0 *= 2;
    // The height the image is given, and below it whatever the last line needs.
    int height = y0;
    for (const auto& block : blocks) height += 2 * h + static_cast<int>(block.Levels.size()) * h;
    int r = 0;
    int bottom = height;
    // Dry run of the drawing loop. With h = 10, y0 = 15 and three levels, the line tops are 15, 28
    // and 41; r ends at 41, the last top, so the next block starts at 66.
    for (std::size_t q = 0; q < blocks.size(); ++q) {
        r = q == 0 ? y0 : Trunc(r + 2.5 * h);
        double o = 0;
        for (std::size_t j = 0; j < blocks[q].Levels.size(); ++j) {
            bottom = std::max(bottom, Trunc(r + o) + h + 2);
            o = Trunc(o + 1.3 * h);
        }
        r = Trunc(r + o - 1.3 * h);
    }

    QPixmap pixmap(width, std::max(bottom, 1));
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setFont(font);
    // drawText expects a baseline; adding the ascent lets callers give the top of the text.
    auto textAt = [&](int x, int y, const QString& text) { p.drawText(x, y + metrics.ascent(), text); };
    if (note) {
        p.setPen(Qt::red);
        textAt(15, h, QString::fromUtf8("Применена dT нормировка!"));
    }

    std::optional<TextImageMark> mark;
    r = 0;
    for (std::size_t q = 0; q < blocks.size(); ++q) {
        const auto& block = blocks[q];
        r = q == 0 ? y0 : Trunc(r + 2.5 * h);
        p.setPen(Qt::black);
        textAt(15, r, QString::number(block.Number) + ".");
        int o = 0;
        for (std::size_t j = 0; j < block.Levels.size(); ++j) {
            const auto& level = block.Levels[j];
            const QString text = QString::fromStdString(level.Text());
            QFont lineFont = font;
            lineFont.setBold(level.Bold);
            p.setFont(lineFont);
            // Bold text is wider, so the frame and the pictures are placed by the metrics of this
            // line's own font.
            const QFontMetrics lineMetrics(lineFont);
            const int textWidth = lineMetrics.horizontalAdvance(text);
            if (level.Marked) {
                p.setPen(Qt::red);
                p.setBrush(Qt::NoBrush);
                const int top = r + o - 1;
                p.drawRect(QRect(QPoint(33, top), QPoint(37 + textWidth, top + lineMetrics.height() + 2)));
                // A level index beyond the known times reports a time of 0. Should several levels
                // be marked, the last one is returned.
                mark = TextImageMark{level.Index, level.Index < static_cast<int>(info.LevelTimes.size())
                                                      ? info.LevelTimes[static_cast<std::size_t>(level.Index)]
                                                      : 0,
                                     h / 2 + r + o + 1};
            }
            p.setPen(ToQColor(level.TailColor));
            p.drawText(35, r + o + lineMetrics.ascent(), text);
            p.setFont(font);
            p.setPen(Qt::black);
            const int x = 35 + textWidth;
            for (const auto& picture : level.Pictures)
                p.drawPixmap(x + picture.Offset, r + o - 2, ProgramPicture(picture.Picture));
            // r is still the top of the block's first line here, so the bracket spans from there
            // to the bottom of this line. With h = 10, r = 15 and o = 26 it runs from 15 to 51,
            // and the cycle count is set at 28.
            if (level.Bracket) {
                const int d = x + 75;
                p.drawLine(d, r, d + 5, r);
                p.drawLine(d + 5, r, d + 5, r + o + h);
                p.drawLine(d + 5, r + o + h, d - 1, r + o + h);
                textAt(d + 10, (o + h) / 2 + r - h / 2, "x " + QString::number(block.Cycles));
            }
            o = Trunc(o + 1.3 * h);
        }
        r = Trunc(r + o - 1.3 * h);
    }
    p.end();
    image->setPixmap(pixmap);
    // The label takes the exact pixmap size, so a long program scrolls instead of being squeezed.
    image->setFixedSize(pixmap.size());
    return mark;
}

}  // namespace lumora::ui
