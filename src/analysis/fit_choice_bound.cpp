#include "analysis/fit_choice_bound.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace lumora {

namespace {

constexpr int kMaxPoints = 16;
// A proof that needs more boxes is given up (the fit then runs on). Most of the fits it is asked
// about are settled in about a hundred; a few hundred more boxes still cost less than the solver
// steps of a fit they end (on the real curves of the benchmark, 600 in place of 300 saves 2 % of
// the analysis; more saves nothing).
constexpr int kMaxBoxes = 600;
constexpr double kInf = std::numeric_limits<double>::infinity();
// The SDM of a record is x0 - 1.317 b; where it decides the choice (x0 near the window, b at most
// 1000) its rounding is below 1e-11, so the region is taken as SDM <= last point + 1e-9.
constexpr double kSdmFactor = 1.317;
constexpr double kSdmSlack = 1e-9;
// Relative widening of the shape ratios and margins of the comparison: many orders above the
// rounding of the exponentials, logarithms and sums (about 1e-15 relative).
constexpr double kRatioWidening = 1e-12;
constexpr double kRelativeMargin = 1e-6;
constexpr double kAbsoluteMargin = 1e-9;

double LogSigmoid(double x) {
    if (x == kInf) return 0.0;
    if (x == -kInf) return -kInf;
    return x > 0.0 ? -std::log1p(std::exp(-x)) : x - std::log1p(std::exp(x));
}

// sigma(beta d) for beta > 0, beta and d possibly infinite.
double SigmoidScaled(double beta, double d) {
    if (std::isinf(beta)) return d > 0.0 ? 1.0 : (d < 0.0 ? 0.0 : 0.5);
    const double x = beta * d;
    if (x == kInf) return 1.0;
    if (x == -kInf) return 0.0;
    return 1.0 / (1.0 + std::exp(-x));
}

// out[i] = SigmoidScaled(beta, d - k) with k = m - 1 - i, for k = 1 .. m - 1 (beta >= 1, d >= 0;
// out[m - 1] is left alone). exp(-beta (d - k)) is formed as exp(-beta d) exp(beta)^k, the
// running product growing with k; where it or a factor is not finite the point takes its own
// exponential.
void FillSigmoidScaled(double beta, double d, int m, double* out) {
    if (std::isinf(beta) || std::isinf(d)) {
        for (int k = 1; k < m; ++k) out[m - 1 - k] = SigmoidScaled(beta, d - k);
        return;
    }
    const double step = std::exp(beta);
    double term = std::exp(-(beta * d));
    for (int k = 1; k < m; ++k) {
        term *= step;
        out[m - 1 - k] = std::isfinite(term) ? 1.0 / (1.0 + term) : SigmoidScaled(beta, d - k);
    }
}

double Logit(double p) {
    if (p <= 0.0) return -kInf;
    if (p >= 1.0) return kInf;
    return std::log(p / (1.0 - p));
}

double Sigmoid(double t) { return 1.0 / (1.0 + std::exp(-t)); }

// 1 / (1 - q): the compact coordinate of a slope 1/b from 1 to infinity.
double SlopeOf(double q) { return q >= 1.0 ? kInf : 1.0 / (1.0 - q); }

// Shape ratio sigma(t - k beta) / sigma(t) of the point k places before the last, t being the
// logit of the last point and beta = 1/b. It grows with t and falls with beta. With
// sigma(x) = 1 / (1 + exp(-x)) the ratio is (1 + exp(-t)) / (1 + exp(k beta - t)), one
// exponential per point once exp(-t) is known; where exp(-t) overflows the logarithmic form is
// used.
class RatioAt {
public:
    explicit RatioAt(double t) : t_(t), lastTerm_(std::exp(-t)) {}
    double operator()(double beta, double k) const {
        if (k == 0.0 || t_ == kInf) return 1.0;
        if (std::isinf(beta)) return 0.0;
        if (std::isinf(lastTerm_)) return std::exp(LogSigmoid(t_ - k * beta) - LogSigmoid(t_));
        return (1.0 + lastTerm_) / (1.0 + std::exp(k * beta - t_));
    }

    // out[i] = the ratio at beta of the point m - 1 - i places before the last, for every point
    // of a window of m (beta >= 0). exp(k beta - t) is formed as exp(-t) exp(beta)^k, two
    // exponentials per window instead of one per point: the running product grows with k, so it
    // leaves the finite range only where the value itself does, and there the point falls back
    // to its own exponential. The product's rounding, some k + 2 units of the last place (about
    // 2e-15 relative for the windows here), stays far below the ratios' widening.
    void Fill(double beta, int m, double* out) const {
        if (m <= 0) return;
        out[m - 1] = 1.0;
        if (t_ == kInf || std::isinf(beta) || std::isinf(lastTerm_)) {
            for (int i = 0; i < m - 1; ++i) out[i] = (*this)(beta, m - 1 - i);
            return;
        }
        const double step = std::exp(beta);
        double term = lastTerm_;
        for (int k = 1; k < m; ++k) {
            term *= step;
            out[m - 1 - k] = std::isfinite(term) ? (1.0 + lastTerm_) / (1.0 + term) : (*this)(beta, k);
        }
    }

private:
    double t_;
    double lastTerm_;
};

// The rising curves (b > 0) with SDM in the window, in three parts of (t, beta):
//   Low:   beta in [0, 1], t >= -1.317 - slack;   x = sigma(t), y = beta
//   Steep: beta >= 1, t in [-1.317 - slack beta, 0]; x = t,        y = 1 - 1/beta
//   Step:  beta >= 1, t > 0 as c = t / beta >= 0;  x = sigma(c), y = 1 - 1/beta
// In the last part the curve tends to a step at c points before the last as beta grows; its
// own coordinate keeps those shapes in boxes of their own.
enum class Part { Low, Steep, Step };

struct Box {
    double x1, x2, y1, y2;
    Part part;
};

struct Points {
    const double* y;
    int m;
};

// Least and greatest ratio of every point over a box.
void BoxRatios(const Box& box, const Points& p, double* lo, double* hi) {
    if (box.part == Part::Step) {
        const double c1 = Logit(box.x1), c2 = Logit(box.x2);
        const double b1 = SlopeOf(box.y1), b2 = SlopeOf(box.y2);
        // sigma(beta (c - k)) grows with c; with beta it grows where c > k and falls where
        // c < k, so its extremes over the box lie at the box's corners. The last point's
        // sigma(beta c) (c >= 0) grows with both.
        const double lastLeast = SigmoidScaled(b1, c1);
        const double lastGreatest = SigmoidScaled(b2, c2);
        std::array<double, kMaxPoints> s11{}, s21{}, s12{}, s22{};
        FillSigmoidScaled(b1, c1, p.m, s11.data());
        FillSigmoidScaled(b2, c1, p.m, s21.data());
        FillSigmoidScaled(b1, c2, p.m, s12.data());
        FillSigmoidScaled(b2, c2, p.m, s22.data());
        for (int i = 0; i < p.m; ++i) {
            if (i == p.m - 1) {
                lo[i] = hi[i] = 1.0;
                continue;
            }
            const auto j = static_cast<std::size_t>(i);
            const double least = std::min(s11[j], s21[j]);
            const double greatest = std::max(s12[j], s22[j]);
            lo[i] = least / lastGreatest * (1.0 - kRatioWidening);
            hi[i] = std::min(1.0, greatest / lastLeast * (1.0 + kRatioWidening));
        }
        return;
    }
    double t1, t2, b1, b2;
    if (box.part == Part::Low) {
        t1 = Logit(box.x1);
        t2 = Logit(box.x2);
        b1 = box.y1;
        b2 = box.y2;
    } else {
        b1 = SlopeOf(box.y1);
        b2 = SlopeOf(box.y2);
        t1 = box.x1 - kSdmSlack * b2;
        t2 = box.x2;
    }
    const RatioAt least(t1), greatest(t2);
    const bool noLeast = std::isinf(b2) || t1 == -kInf;
    if (!noLeast) least.Fill(b2, p.m, lo);
    greatest.Fill(b1, p.m, hi);
    for (int i = 0; i < p.m - 1; ++i) {
        lo[i] = (noLeast ? 0.0 : lo[i]) * (1.0 - kRatioWidening);
        hi[i] = std::min(1.0, hi[i] * (1.0 + kRatioWidening));
    }
    if (p.m > 0) lo[p.m - 1] = hi[p.m - 1] = 1.0;
}

// The ratios of the curve at the centre of a box (a curve of the region).
void CentreRatios(const Box& box, const Points& p, double* u) {
    double t, beta;
    if (box.part == Part::Low) {
        t = Logit(0.5 * (box.x1 + box.x2));
        beta = 0.5 * (box.y1 + box.y2);
    } else if (box.part == Part::Steep) {
        t = 0.5 * (box.x1 + box.x2);
        beta = SlopeOf(0.5 * (box.y1 + box.y2));
    } else {
        beta = SlopeOf(0.5 * (box.y1 + box.y2));
        t = beta * Logit(0.5 * (box.x1 + box.x2));
    }
    RatioAt(t).Fill(beta, p.m, u);
}

// Sum over the points of the squared distance of y to [a lo, a hi] (a >= 0, lo <= hi). A point
// lies below or above its band or in it, never both below and above, so of its two distances
// at most one is positive and the sum of both is the one that counts.
double BandDistance(const Points& p, const double* lo, const double* hi, double a) {
    double sum = 0.0;
    for (int i = 0; i < p.m; ++i) {
        const double d = std::max(0.0, a * lo[i] - p.y[i]) + std::max(0.0, p.y[i] - a * hi[i]);
        sum += d * d;
    }
    return sum;
}

// Half the slope of BandDistance at a (a >= 0), from the right.
double BandSlope(const Points& p, const double* lo, const double* hi, double a) {
    double slope = 0.0;
    for (int i = 0; i < p.m; ++i) {
        slope += lo[i] * std::max(0.0, a * lo[i] - p.y[i]) - hi[i] * std::max(0.0, p.y[i] - a * hi[i]);
    }
    return slope;
}

// Lower bound of the squared residual of every curve a u whose ratios u_i / u_last lie in
// [lo_i, hi_i]: the least band distance over the scale a. For a >= 0 it is a convex function of
// a, a quadratic between the breakpoints where a point enters or leaves its band: the segment
// where its slope turns from negative to positive is found by bisection over the sorted
// breakpoints, and the quadratic's least value there is the minimum. For a < 0 the curve is not
// positive and every positive point counts whole.
double BoxBound(const Points& p, const double* lo, const double* hi) {
    double negative = 0.0;
    std::array<double, 2 * kMaxPoints + 1> breaks{};
    int count = 0;
    breaks[static_cast<std::size_t>(count++)] = 0.0;
    for (int i = 0; i < p.m; ++i) {
        if (p.y[i] > 0.0) {
            negative += p.y[i] * p.y[i];
            if (lo[i] > 0.0) breaks[static_cast<std::size_t>(count++)] = p.y[i] / lo[i];
            if (hi[i] > 0.0) breaks[static_cast<std::size_t>(count++)] = p.y[i] / hi[i];
        }
    }
    std::sort(breaks.begin(), breaks.begin() + count);
    // The last breakpoint whose right-hand slope is negative; the minimum lies right of it, in
    // its segment (the slope is non-decreasing).
    int first = 0, last = count - 1;
    if (BandSlope(p, lo, hi, breaks[0]) >= 0.0) {
        last = -1;
    } else {
        while (first < last) {
            const int middle = (first + last + 1) / 2;
            if (BandSlope(p, lo, hi, breaks[static_cast<std::size_t>(middle)]) < 0.0) {
                first = middle;
            } else {
                last = middle - 1;
            }
        }
    }
    double best = BandDistance(p, lo, hi, 0.0);
    if (last >= 0) {
        const double left = breaks[static_cast<std::size_t>(last)];
        const double right = last + 1 < count ? breaks[static_cast<std::size_t>(last + 1)] : kInf;
        const double probe = std::isinf(right) ? (left > 0.0 ? 2.0 * left : 1.0) : 0.5 * (left + right);
        double squares = 0.0, products = 0.0;
        for (int i = 0; i < p.m; ++i) {
            double slope = 0.0;
            if (probe * lo[i] > p.y[i]) {
                slope = lo[i];
            } else if (probe * hi[i] < p.y[i]) {
                slope = hi[i];
            } else {
                continue;
            }
            squares += slope * slope;
            products += slope * p.y[i];
        }
        const double a = squares > 0.0 ? std::clamp(products / squares, left, right) : left;
        best = std::min({best, BandDistance(p, lo, hi, a), BandDistance(p, lo, hi, left)});
        if (!std::isinf(right)) best = std::min(best, BandDistance(p, lo, hi, right));
    }
    return std::min(best, negative);
}

// Squared residual of the best scaled curve of the given shape (any scale, either sign).
double ShapeResidual(const Points& p, const double* u) {
    double uy = 0.0, uu = 0.0, yy = 0.0;
    for (int i = 0; i < p.m; ++i) {
        uy += u[i] * p.y[i];
        uu += u[i] * u[i];
        yy += p.y[i] * p.y[i];
    }
    return uu > 0.0 ? yy - uy * uy / uu : yy;
}

// Least squared residual over the curves whose SDM is the last point (t = -1.317), searched
// over log beta in [log 0.01, log 10]; an upper estimate of the region's least residual.
double BoundaryResidual(const Points& p) {
    std::array<double, kMaxPoints> u{};
    const RatioAt ratio(-kSdmFactor);
    const auto at = [&](double logBeta) {
        const double beta = std::exp(logBeta);
        ratio.Fill(beta, p.m, u.data());
        return ShapeResidual(p, u.data());
    };
    constexpr double kGolden = 0.6180339887498949;
    double left = std::log(0.01), right = std::log(10.0);
    double x1 = right - kGolden * (right - left), x2 = left + kGolden * (right - left);
    double f1 = at(x1), f2 = at(x2);
    for (int step = 0; step < 30; ++step) {
        if (f1 < f2) {
            right = x2;
            x2 = x1;
            f2 = f1;
            x1 = right - kGolden * (right - left);
            f1 = at(x1);
        } else {
            left = x1;
            x1 = x2;
            f1 = f2;
            x2 = left + kGolden * (right - left);
            f2 = at(x2);
        }
    }
    return std::min(f1, f2);
}

// Lower bound of the squared residual of every falling curve (b < 0), whatever its SDM: a
// non-negative scale gives a non-increasing sequence, so the residual is at least that of the
// antitonic regression of the points (pooling adjacent violators); a negative scale gives a
// curve below zero.
double FallingBound(const Points& p) {
    std::array<double, kMaxPoints> mean{};
    std::array<int, kMaxPoints> size{};
    int blocks = 0;
    double negative = 0.0;
    for (int i = 0; i < p.m; ++i) {
        if (p.y[i] > 0.0) negative += p.y[i] * p.y[i];
        mean[static_cast<std::size_t>(blocks)] = p.y[i];
        size[static_cast<std::size_t>(blocks)] = 1;
        ++blocks;
        while (blocks > 1 && mean[static_cast<std::size_t>(blocks - 2)] < mean[static_cast<std::size_t>(blocks - 1)]) {
            const auto a = static_cast<std::size_t>(blocks - 2), b = static_cast<std::size_t>(blocks - 1);
            const int joined = size[a] + size[b];
            mean[a] = (mean[a] * size[a] + mean[b] * size[b]) / joined;
            size[a] = joined;
            --blocks;
        }
    }
    double residual = 0.0;
    int i = 0;
    for (int block = 0; block < blocks; ++block) {
        for (int j = 0; j < size[static_cast<std::size_t>(block)]; ++j, ++i) {
            const double d = p.y[i] - mean[static_cast<std::size_t>(block)];
            residual += d * d;
        }
    }
    return std::min(residual, negative);
}

}  // namespace

bool ResidualRulesOutChoice(const double* y, int m, double sigma, double residualNorm) {
    if (m < 3 || m > kMaxPoints || !(sigma > 0.0) || !std::isfinite(sigma) || !std::isfinite(residualNorm)) return false;
    double squares = 0.0;
    for (int i = 0; i < m; ++i) {
        if (!std::isfinite(y[i])) return false;
        squares += y[i] * y[i];
    }
    const Points points{y, m};
    const double threshold =
        sigma * sigma * residualNorm * residualNorm * (1.0 + kRelativeMargin) + kAbsoluteMargin * (squares + sigma * sigma);
    const auto above = [&](double bound) { return bound * (1.0 - kAbsoluteMargin) > threshold; };
    if (!above(FallingBound(points))) return false;

    // The best curve of the region is most often one whose SDM is the last point: the least
    // residual along that edge (golden-section search over log beta) ends the attempt at once
    // when it is not above the norm.
    if (BoundaryResidual(points) <= threshold) return false;
    const double lowestLogit = -kSdmFactor - kSdmSlack;
    std::vector<Box> boxes{{Sigmoid(lowestLogit), 1.0, 0.0, 1.0, Part::Low},
                           {-kSdmFactor, 0.0, 0.0, 1.0, Part::Steep},
                           {0.5, 1.0, 0.0, 1.0, Part::Step}};
    std::array<double, kMaxPoints> lo{}, hi{}, centre{};
    int examined = 0;
    while (!boxes.empty()) {
        const Box box = boxes.back();
        boxes.pop_back();
        if (++examined > kMaxBoxes) return false;
        BoxRatios(box, points, lo.data(), hi.data());
        if (above(BoxBound(points, lo.data(), hi.data()))) continue;
        CentreRatios(box, points, centre.data());
        // A curve of the region fits at least this well: no proof at this norm.
        if (ShapeResidual(points, centre.data()) <= threshold) return false;
        const double xm = 0.5 * (box.x1 + box.x2);
        const double ym = 0.5 * (box.y1 + box.y2);
        if (box.x2 - box.x1 > box.y2 - box.y1) {
            boxes.push_back({box.x1, xm, box.y1, box.y2, box.part});
            boxes.push_back({xm, box.x2, box.y1, box.y2, box.part});
        } else {
            boxes.push_back({box.x1, box.x2, box.y1, ym, box.part});
            boxes.push_back({box.x1, box.x2, ym, box.y2, box.part});
        }
    }
    return true;
}

}  // namespace lumora
