/*
 * Bends a grid of well centres towards four edge markers and packs the markers' offsets for
 * storage. DefaultMedianPoints reads the markers off an existing grid through RefineMedianPoint,
 * which searches for the bend that ApplyMedianCorrection would have to apply.
 * ApplyMedianCorrection then works in place, in four passes that leave the corner wells where they
 * are. The block functions do not check ranges; MedianOffsetsValid is a separate step.
 */
#include "optics/median_correction.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lumora {

namespace {

// Rounding to the nearest, ties to even (the default rounding mode), then toward zero.
// A bend that runs away (a ratio near -1 or 0) gives no usable number: it is held at the
// bounds of a frame coordinate rather than overflowing.
int Bounded(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::clamp(v, -1.0e6, 1.0e6));
}
int Round(double v) { return Bounded(std::nearbyint(v)); }
int Trunc(double v) { return Bounded(std::trunc(v)); }

struct Grid {
    std::span<WellPoint> wells;
    int columns;
    WellPoint& At(int r, int c) { return wells[static_cast<std::size_t>(r * columns + c)]; }
};

}  // namespace

// h is the distance of well k from f with even spacing, m how far p falls short of it. The loop
// tries growing bends t in m's direction, spaces the line with the ratio 1 + t / d and stops at
// the first whose shortfall e equals m. With f 0, l 110, n 12, k 5 and p 47, h is 50 and m is 3; t
// 1 gives e 1, t 2 gives e 3, so the result is 50 - 2 = 48.
int RefineMedianPoint(int p, int f, int l, int n, int k) {
    const double d = l - f;
    if (n < 2 || d == 0) return p;
    const double h = k * d / (n - 1);
    const int m = Trunc(Round(h) + f - p);
    if (m == 0) return p;
    const int step = m > 0 ? 1 : -1;
    int t = 0;
    for (int i = 0; i < 200; ++i) {
        t += step;
        const double q = 1 + t / d;
        if (q == 1) continue;
        const double first = d * (1 - q) / (1 - std::pow(q, n - 1));
        if (!std::isfinite(first)) continue;
        const int e = Trunc(Round(h - first * (1 - std::pow(q, k)) / (1 - q)));
        if (e == m) return Trunc(Round(h) + f - t);
    }
    return p;
}

MedianPoints DefaultMedianPoints(std::span<const WellPoint> wells, int rows, int columns) {
    MedianPoints points{};
    if (rows < 2 || columns < 2 || wells.size() < static_cast<std::size_t>(rows * columns)) return points;
    auto at = [&](int r, int c) { return wells[static_cast<std::size_t>(r * columns + c)]; };
    // For 12 columns and 8 rows these are 5 and 3. Row rows / 2 = 4 lies 3 steps up from the
    // bottom row 7, which is why the side points measure their line from the bottom.
    const int kC = columns / 2 - 1, kR = rows / 2 - 1;
    points[0] = at(0, kC);
    points[0].X = RefineMedianPoint(points[0].X, at(0, 0).X, at(0, columns - 1).X, columns, kC);
    points[1] = at(rows - 1, kC);
    points[1].X = RefineMedianPoint(points[1].X, at(rows - 1, 0).X, at(rows - 1, columns - 1).X, columns, kC);
    points[2] = at(rows / 2, 0);
    points[2].Y = RefineMedianPoint(points[2].Y, at(rows - 1, 0).Y, at(0, 0).Y, rows, kR);
    points[3] = at(rows / 2, columns - 1);
    points[3].Y = RefineMedianPoint(points[3].Y, at(rows - 1, columns - 1).Y, at(0, columns - 1).Y, rows, kR);
    return points;
}

WellPoint ApplyMedianCorrection(std::span<WellPoint> wells, int rows, int columns, const MedianPoints& points, int selected) {
    // From 4 wells a side kC and kR are at least 1, so the divisions by their squares below are
    // defined.
    if (rows < 4 || columns < 4 || wells.size() < static_cast<std::size_t>(rows * columns)) return {};
    Grid g{wells, columns};
    const int kC = columns / 2 - 1, kR = rows / 2 - 1;
    const int R = rows, C = columns;
    // Top and bottom: rows bow in Y and space their columns geometrically.
    for (int p = 0; p < 2; ++p) {
        const int ref = p == 0 ? 0 : R - 1;
        const WellPoint f = g.At(ref, 0), l = g.At(ref, C - 1);
        const WellPoint& pt = points[static_cast<std::size_t>(p)];
        // a is how far the marker stands to the left of its evenly spaced place, b how far it
        // stands above the straight edge.
        const int a = Trunc(Round(static_cast<double>(l.X - f.X) / (C - 1) * kC) + f.X - pt.X);
        const int b = Trunc(pt.Y - (Round(static_cast<double>(l.Y - f.Y) / (C - 1) * kC) + f.Y));
        for (int j = 0; j < R; ++j) {
            const int row = p == 0 ? j : R - 1 - j;
            const double d = g.At(row, C - 1).X - g.At(row, 0).X;
            double q = d == 0 ? 1 : a / d + 1;
            // The ratio slides to 1 and the bow to 0 with the distance j from the marker's edge:
            // with 8 rows and b 7, the bow is 7, 4 and 0 at j 0, 3 and 7.
            q = q + (1 - q) * j / (R - 1);
            // First gap of a geometric series whose C - 1 gaps add up to d, so the row's ends fit;
            // a ratio of exactly 1 would divide 0 by 0.
            const double s1 = q == 1 ? d / (C - 1) : d * (1 - q) / (1 - std::pow(q, C - 1));
            const int bow = Trunc(Round(b - static_cast<double>(b) / (R - 1) * j));
            for (int m = 0; m < C / 2; ++m) {
                // A parabola from the two middle columns outwards: with 12 columns and bow 10, m 3
                // gives 10 - 4 = 6, and m 5, the end column, gives 0.
                const int dy = Trunc(Round(-static_cast<double>(bow) * m * m / (kC * kC)) + bow);
                g.At(row, kC - m).Y += dy;
                g.At(row, C / 2 + m).Y += dy;
            }
            for (int m = 1; m <= C - 2; ++m) {
                const double s = q == 1 ? m * s1 : s1 * (1 - std::pow(q, m)) / (1 - q);
                // The well is shifted by the difference between even and geometric spacing rather
                // than set to a place, so unevenness it already had remains.
                g.At(row, m).X = Trunc(g.At(row, m).X - Round(d / (C - 1) * m - s));
            }
        }
    }
    // Left and right: columns bow in X and space their rows geometrically from the bottom.
    for (int p = 2; p < 4; ++p) {
        const int ref = p == 2 ? 0 : C - 1;
        // Y grows upwards, so the line starts at the bottom row; step m therefore addresses row R
        // - 1 - m below.
        const WellPoint f = g.At(R - 1, ref), l = g.At(0, ref);
        const WellPoint& pt = points[static_cast<std::size_t>(p)];
        const int a = Trunc(Round(static_cast<double>(l.Y - f.Y) / (R - 1) * kR) + f.Y - pt.Y);
        const int b = Trunc(pt.X - (Round(static_cast<double>(l.X - f.X) / (R - 1) * kR) + f.X));
        for (int j = 0; j < C; ++j) {
            const int column = p == 2 ? j : C - 1 - j;
            const double d = g.At(0, column).Y - g.At(R - 1, column).Y;
            double q = d == 0 ? 1 : a / d + 1;
            q = q + (1 - q) * j / (C - 1);
            const double s1 = q == 1 ? d / (R - 1) : d * (1 - q) / (1 - std::pow(q, R - 1));
            const int bow = Trunc(Round(b - static_cast<double>(b) / (C - 1) * j));
            for (int m = 0; m < R / 2; ++m) {
                const int dx = Trunc(Round(-static_cast<double>(bow) * m * m / (kR * kR)) + bow);
                g.At(kR - m, column).X += dx;
                g.At(R / 2 + m, column).X += dx;
            }
            for (int m = 1; m <= R - 2; ++m) {
                const double s = q == 1 ? m * s1 : s1 * (1 - std::pow(q, m)) / (1 - q);
                g.At(R - 1 - m, column).Y = Trunc(g.At(R - 1 - m, column).Y - Round(d / (R - 1) * m - s));
            }
        }
    }
    auto mid = [&](WellPoint u, WellPoint v) { return WellPoint{Round((u.X + v.X) * 0.5), Round((u.Y + v.Y) * 0.5)}; };
    switch (selected) {
        case 1: return mid(g.At(R - 1, kC), g.At(R - 1, kC + 1));
        case 2: return mid(g.At(R / 2, 0), g.At(R / 2 - 1, 0));
        case 3: return mid(g.At(R / 2, C - 1), g.At(R / 2 - 1, C - 1));
        default: return mid(g.At(0, kC), g.At(0, kC + 1));
    }
}

std::array<std::uint8_t, 512> EncodeMedianBlock(const MedianOffsets& offsets) {
    std::array<std::uint8_t, 512> b{};
    std::memcpy(b.data(), "median", 6);
    auto put = [&](std::size_t at, int v) {
        const auto u = static_cast<std::uint16_t>(static_cast<std::int16_t>(v));
        b[at] = static_cast<std::uint8_t>(u & 0xFF);
        b[at + 1] = static_cast<std::uint8_t>(u >> 8);
    };
    for (std::size_t i = 0; i < 4; ++i) {
        put(8 + 2 * i, offsets[i].X);
        put(16 + 2 * i, offsets[i].Y);
    }
    return b;
}

std::optional<MedianOffsets> DecodeMedianBlock(std::span<const std::uint8_t, 512> b) {
    const auto* text = reinterpret_cast<const char*>(b.data());
    // Seven characters are compared, so the zero byte after the name has to match too;
    // EncodeMedianBlock supplies it by zero filling.
    if (std::strncmp(text, "median", 7) != 0) return std::nullopt;
    auto get = [&](std::size_t at) { return static_cast<int>(static_cast<std::int16_t>(b[at] | (b[at + 1] << 8))); };
    MedianOffsets o{};
    for (std::size_t i = 0; i < 4; ++i) o[i] = {get(8 + 2 * i), get(16 + 2 * i)};
    return o;
}

std::string MedianOffsetsText(const MedianOffsets& offsets) {
    std::string text;
    for (const WellPoint& o : offsets) text += std::to_string(o.X) + " " + std::to_string(o.Y) + "\r\n";
    return text;
}

bool MedianOffsetsValid(const MedianOffsets& offsets) {
    for (const WellPoint& o : offsets)
        if (o.X < -100 || o.X > 100 || o.Y < -100 || o.Y > 100) return false;
    return true;
}

}  // namespace lumora
