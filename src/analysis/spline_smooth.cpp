/*
 * Smooths curves with spline fits prepared in advance. SplineSmooth takes a smoother for the
 * curve's length from a shared cache; its Build has run one ALGLIB fit per sample position, and
 * Apply reduces each curve to matrix products. When no smoother could be built, SplineSmoothDirect
 * fits the curve itself.
 */
#include "analysis/spline_smooth.h"

#include <interpolation.h>

#include <map>
#include <memory>
#include <mutex>

namespace lumora {

namespace {

// Four is the smallest basis ALGLIB accepts for a cubic fit. 45 points give 22 - 1 = 21 functions;
// 9 points would give 3 and are raised to 4.
int SmoothingBasis(int n) { return n / 2 - 1 < 4 ? 4 : n / 2 - 1; }

// ALGLIB reports failure either by a non-positive info or by throwing; both become false, so
// callers have one case to handle.
bool FitSpline(const double* x, const double* y, int n, int basis, alglib::spline1dinterpolant& spline) {
    try {
        alglib::real_1d_array xs, ys, ws, xc, yc;
        alglib::integer_1d_array dc;
        xs.setcontent(n, x);
        ys.setcontent(n, y);
        ws.setlength(n);
        for (int i = 0; i < n; ++i) ws[i] = 1.0;
        alglib::ae_int_t info = 0;
        alglib::spline1dfitreport report;
        // The constraint arrays are empty and their count is 0, so the fit is unconstrained.
        alglib::spline1dfitcubicwc(xs, ys, ws, n, xc, yc, dc, 0, basis, info, spline, report);
        return info > 0;
    } catch (const alglib::ap_error&) {
        return false;
    }
}

std::vector<double> Indexes(int n) {
    std::vector<double> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) x[static_cast<std::size_t>(i)] = i;
    return x;
}

// One smoother per curve length, built on first use and shared by every thread.
const SplineSmoother* IndexSmoother(int n) {
    static std::mutex mutex;
    static std::map<int, std::unique_ptr<SplineSmoother>> smoothers;
    // The lock covers the build as well, so two threads cannot build the same length twice.
    // Entries are never erased, so the returned pointer stays valid after the lock is released,
    // and Apply is const and needs no lock. A failed build also keeps its slot: later calls get
    // null without trying again.
    std::lock_guard lock(mutex);
    auto& slot = smoothers[n];
    if (!slot) {
        slot = std::make_unique<SplineSmoother>();
        const auto x = Indexes(n);
        slot->Build(x, SmoothingBasis(n), x);
    }
    return slot->Ready() ? slot.get() : nullptr;
}

}  // namespace

bool SplineSmoothDirect(double* y, int n) {
    if (n < 2) return true;
    const auto x = Indexes(n);
    alglib::spline1dinterpolant spline;
    if (!FitSpline(x.data(), y, n, SmoothingBasis(n), spline)) return true;
    for (int i = 0; i < n; ++i) y[i] = alglib::spline1dcalc(spline, i);
    return true;
}

bool SplineSmooth(double* y, int n) {
    if (n < 2) return true;
    const SplineSmoother* smoother = IndexSmoother(n);
    if (smoother == nullptr) return SplineSmoothDirect(y, n);
    // Each output needs the whole input curve, so the result is collected separately before y is
    // overwritten.
    std::vector<double> value(static_cast<std::size_t>(n));
    smoother->Apply(y, value.data(), nullptr);
    std::copy(value.begin(), value.end(), y);
    return true;
}

bool SplineSmoother::Build(const std::vector<double>& abscissas, int basis, const std::vector<double>& points) {
    // Cleared first, so a rebuild that fails midway does not leave the smoother marked ready with
    // partial matrices.
    ready_ = false;
    n_ = abscissas.size();
    points_ = points.size();
    if (n_ < 2 || basis < 4) return false;
    value_.assign(points_ * n_, 0.0);
    derivative_.assign(points_ * n_, 0.0);
    std::vector<double> unit(n_, 0.0);
    // Round j fits a curve that is 1 at sample j and 0 elsewhere, which gives column j of both
    // matrices. By linearity, the spline of any curve is the sum of these columns weighted by its
    // samples.
    for (std::size_t j = 0; j < n_; ++j) {
        unit[j] = 1.0;
        alglib::spline1dinterpolant spline;
        const bool fitted = FitSpline(abscissas.data(), unit.data(), static_cast<int>(n_), basis, spline);
        // Reset before the failure check, so the next round again starts from all zeros.
        unit[j] = 0.0;
        if (!fitted) return false;
        for (std::size_t k = 0; k < points_; ++k) {
            double s = 0.0, ds = 0.0, d2s = 0.0;
            alglib::spline1ddiff(spline, points[k], s, ds, d2s);
            // Row k belongs to point k, so Apply walks through contiguous memory. With 3 samples,
            // point 1 and sample 2 land at index 5.
            value_[k * n_ + j] = s;
            derivative_[k * n_ + j] = ds;
        }
    }
    ready_ = true;
    return true;
}

void SplineSmoother::Apply(const double* y, double* value, double* derivative) const {
    // Smoothing needs no derivatives, so this path leaves the second matrix unread. In both paths
    // y must hold n_ values and must not overlap an output.
    if (derivative == nullptr) {
        for (std::size_t k = 0; k < points_; ++k) {
            const double* v = value_.data() + k * n_;
            double sv = 0.0;
            for (std::size_t j = 0; j < n_; ++j) sv += v[j] * y[j];
            if (value != nullptr) value[k] = sv;
        }
        return;
    }
    for (std::size_t k = 0; k < points_; ++k) {
        const double* v = value_.data() + k * n_;
        const double* d = derivative_.data() + k * n_;
        double sv = 0.0, sd = 0.0;
        for (std::size_t j = 0; j < n_; ++j) {
            sv += v[j] * y[j];
            sd += d[j] * y[j];
        }
        if (value != nullptr) value[k] = sv;
        if (derivative != nullptr) derivative[k] = sd;
    }
}

}  // namespace lumora
