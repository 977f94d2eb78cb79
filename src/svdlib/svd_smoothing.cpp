/*
 * Reduces each of four curves to the dominant component of its sliding-window matrix, then scores
 * the first against the other three. MainSvd drives the sequence: SmoothBySvd tries a small
 * eigenproblem and falls back to SmoothBySvdFull, StandardiseVector scales the curves and their
 * common abscissa, and MatchCurve slides each reference using Centroid, Overlap and Correlation.
 * The functions share no state. A curve that is too short, or whose decomposition does not
 * converge, travels on as an empty vector and ends as a match of 0, not as an error.
 */
#include "svdlib/svd_smoothing.h"

#include <linalg.h>

#include <algorithm>
#include <cmath>

namespace lumora::svd {

namespace {

// Turns the vector over when its largest magnitude is a negative value after index 10.
void Orient(std::vector<double>& v) {
    if (v.empty()) return;
    const auto maxIt = std::max_element(v.begin(), v.end());
    const auto minIt = std::min_element(v.begin(), v.end());
    // A tie between the extremes leaves the vector as it is. With a top of 0.3 and a low of -0.5
    // at index 20 the signs flip and the peak becomes 0.5; the same low at index 5 changes
    // nothing.
    if (std::fabs(*minIt) > std::fabs(*maxIt) && (minIt - v.begin()) > 10) {
        for (double& x : v) x = -x;
    }
}

// True when Orient gives the same vector whichever sign v comes with: the largest magnitude
// is clearly one value (no near tie with the opposite extreme or with an early value of the
// same size) and lies after index 10.
bool OrientationIsSettled(const std::vector<double>& v) {
    // The extremes are dereferenced, so v must not be empty; the length check in SmoothBySvd gives
    // it at least two values.
    const double hi = *std::max_element(v.begin(), v.end());
    const double lo = *std::min_element(v.begin(), v.end());
    const double scale = std::max(std::fabs(hi), std::fabs(lo));
    if (scale == 0.0) return false;
    const double tol = 1e-7 * scale;
    if (std::fabs(std::fabs(hi) - std::fabs(lo)) <= tol) return false;
    const double extreme = std::fabs(hi) > std::fabs(lo) ? hi : lo;
    // Orient does not flip an extreme at index 10 or earlier, so its sign would depend on the
    // solver. A vector of eleven values or fewer lies wholly in this range, which sends curves of
    // up to 22 values to the full decomposition at a window of 12.
    for (std::size_t i = 0; i <= 10 && i < v.size(); ++i) {
        if (std::fabs(v[i] - extreme) <= tol) return false;
    }
    return true;
}

// Eigenvectors of the Gram matrix are the right singular vectors of X, and X times the top one
// gives the left vector, so the solver works on window x window instead of m rows. The window must
// be at least 2, as the two largest eigenvalues are compared. On false u is left untouched.
bool FirstLeftVectorFromGram(const std::vector<double>& y, int window, std::vector<double>& u) {
    const int m = static_cast<int>(y.size()) - window + 1;
    alglib::real_2d_array gram;
    gram.setlength(window, window);
    for (int j = 0; j < window; ++j) {
        // The matrix is symmetric, so one half is summed and mirrored. For y = 1, 2, 3 and a
        // window of 2 the rows are (1, 2) and (2, 3), which gives 5, 8, 8, 13.
        for (int k = j; k < window; ++k) {
            double s = 0.0;
            for (int i = 0; i < m; ++i) s += y[static_cast<std::size_t>(i + j)] * y[static_cast<std::size_t>(i + k)];
            gram[j][k] = s;
            gram[k][j] = s;
        }
    }
    alglib::real_1d_array eigenvalues;
    alglib::real_2d_array eigenvectors;
    if (!alglib::smatrixevd(gram, window, 1, true, eigenvalues, eigenvectors)) return false;
    // smatrixevd returns the eigenvalues in ascending order with the vectors in columns, so the
    // last column belongs to the largest.
    const double top = eigenvalues[window - 1];
    const double next = eigenvalues[window - 2];
    // A top singular value too close to the next leaves the vector ill-determined.
    if (!(top > 0.0) || (top - next) / top < 1e-6) return false;
    // The eigenvalue is the squared singular value; dividing by its root gives u unit length.
    const double sigma = std::sqrt(top);
    u.assign(static_cast<std::size_t>(m), 0.0);
    for (int i = 0; i < m; ++i) {
        double s = 0.0;
        for (int j = 0; j < window; ++j) s += y[static_cast<std::size_t>(i + j)] * eigenvectors[j][window - 1];
        u[static_cast<std::size_t>(i)] = s / sigma;
    }
    return true;
}

}  // namespace

std::vector<double> SmoothBySvdFull(const std::vector<double>& y, int window) {
    const int n = static_cast<int>(y.size());
    if (n < window + 1) return {};
    const int m = n - window + 1;
    alglib::real_2d_array x;
    x.setlength(m, window);
    for (int i = 0; i < m; ++i) {
        for (int j = 0; j < window; ++j) x[i][j] = y[static_cast<std::size_t>(i + j)];
    }
    alglib::real_1d_array w;
    alglib::real_2d_array u;
    alglib::real_2d_array vt;
    if (!alglib::rmatrixsvd(x, m, window, 1, 0, 2, w, u, vt)) return {};
    std::vector<double> result(static_cast<std::size_t>(m));
    // Singular values come in descending order, so column 0 is the dominant component.
    for (int i = 0; i < m; ++i) result[static_cast<std::size_t>(i)] = u[i][0];
    Orient(result);
    return result;
}

std::vector<double> SmoothBySvd(const std::vector<double>& y, int window) {
    const int n = static_cast<int>(y.size());
    if (n < window + 1) return {};
    std::vector<double> u;
    if (!FirstLeftVectorFromGram(y, window, u) || !OrientationIsSettled(u)) return SmoothBySvdFull(y, window);
    Orient(u);
    return u;
}

void StandardiseVector(const std::vector<double>& in, std::vector<double>& out) {
    const std::size_t n = in.size();
    double mean = 0.0;
    for (double x : in) mean += x;
    if (n > 0) mean /= static_cast<double>(n);
    double sd = 0.0;
    if (n >= 2) {
        double ss = 0.0;
        for (double x : in) ss += (x - mean) * (x - mean);
        sd = std::sqrt(ss / static_cast<double>(n - 1));
    }
    // A constant or single-value input has no spread and leaves out alone. MainSvd passes empty
    // outputs, so such a curve goes on as an empty one. The values 1, 2, 3 become -1, 0, 1.
    if (sd > 0.0) {
        out.resize(n);
        for (std::size_t i = 0; i < n; ++i) out[i] = (in[i] - mean) / sd;
    }
}

std::pair<double, double> Centroid(const std::vector<double>& x, const std::vector<double>& y) {
    const std::size_t n = std::min(x.size(), y.size());
    double length = 0.0, sx = 0.0, sy = 0.0;
    // Writing i + 1 < n keeps an empty input from wrapping the unsigned bound. Points (0, 0), (3,
    // 4), (3, 10) have segments of 5 and 6, so the centroid is (18/11, 24/11); the last point only
    // ends a segment.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const double dx = x[i + 1] - x[i];
        const double dy = y[i + 1] - y[i];
        const double s = std::sqrt(dx * dx + dy * dy);
        length += s;
        sx += x[i] * s;
        sy += y[i] * s;
    }
    if (length == 0.0) return {0.0, 0.0};
    return {sx / length, sy / length};
}

std::pair<std::vector<double>, std::vector<double>> Overlap(const std::vector<double>& xa, const std::vector<double>& ya,
                                                            const std::vector<double>& xb, const std::vector<double>& yb) {
    if (xa.empty() || xb.empty()) return {ya, yb};
    // The curve that starts later becomes a and is returned first, whichever argument it was. If a
    // starts at 3 and b runs 1 to 5, c is 2: a loses its last two values, b its first two, and the
    // rest pair up by index.
    const bool swap = xa[0] < xb[0];
    const auto& ax = swap ? xb : xa;
    const auto& ay = swap ? yb : ya;
    const auto& bx = swap ? xa : xb;
    const auto& by = swap ? ya : yb;
    std::size_t c = 0;
    while (c < bx.size() && bx[c] < ax[0]) ++c;
    std::vector<double> first(ay.begin(), ay.end() - static_cast<std::ptrdiff_t>(std::min(c, ay.size())));
    std::vector<double> second(by.begin() + static_cast<std::ptrdiff_t>(std::min(c, by.size())), by.end());
    return {std::move(first), std::move(second)};
}

double Correlation(const std::vector<double>& u, std::vector<double> v) {
    const std::size_t n = u.size();
    // v is taken by value because it is cut or padded here, leaving the caller's vector alone.
    v.resize(n, 0.0);
    if (n == 0) return 0.0;
    double mu = 0.0, mv = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        mu += u[i];
        mv += v[i];
    }
    mu /= static_cast<double>(n);
    mv /= static_cast<double>(n);
    double suv = 0.0, suu = 0.0, svv = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double a = u[i] - mu;
        const double b = v[i] - mv;
        suv += a * b;
        suu += a * a;
        svv += b * b;
    }
    if (suu <= 0.0 || svv <= 0.0) return 0.0;
    return suv / (std::sqrt(suu) * std::sqrt(svv));
}

MatchResult MatchCurve(const std::vector<double>& t, const std::vector<double>& r, const std::vector<double>& s) {
    MatchResult result;
    const auto pr = Centroid(t, r);
    const auto ps = Centroid(t, s);
    result.tubeCentroid = pr;
    result.referenceCentroid = ps;
    const double dx = pr.first - ps.first;
    const double dy = pr.second - ps.second;
    const double distance = std::sqrt(dx * dx + dy * dy);
    result.distance = distance;

    // Shifts a copy of the reference against the centroid difference; a negative factor brings it
    // towards the tube's curve.
    auto moved = [&](double factor) {
        std::pair<std::vector<double>, std::vector<double>> copy{t, s};
        for (double& x : copy.first) x -= factor * dx;
        for (double& y : copy.second) y -= factor * dy;
        return copy;
    };
    double step = 0.1;
    {
        const auto trial = moved(0.1);
        const auto pc = Centroid(trial.first, trial.second);
        const double tx = pc.first - pr.first;
        const double ty = pc.second - pr.second;
        // The trial finds the sign that closes the gap. With dx = 1 and dy = 0, a factor of 0.1
        // puts the reference 1.1 away instead of 1, so the step becomes -0.1.
        if (std::sqrt(tx * tx + ty * ty) > distance) step = -0.1;
    }
    double best = 0.0;
    for (int h = 0; h < 10; ++h) {
        const auto copy = moved(h * step);
        const auto parts = Overlap(t, r, copy.first, copy.second);
        const double rho = Correlation(parts.first, parts.second);
        const double cubed = rho * rho * rho;
        // The first pass, unshifted, seeds best, so a negative match can be returned: a
        // correlation of -0.5 gives -0.125. Cubing keeps the sign and the ranking while lowering
        // weak matches, 0.9 to 0.729.
        if (h == 0 || cubed > best) best = cubed;
    }
    result.match = best;
    return result;
}

void MainSvd(const std::vector<double>& c0, const std::vector<double>& c1, const std::vector<double>& c2,
             const std::vector<double>& c3, double* resA, double* resB, double* resC) {
    const std::vector<double>* curves[4] = {&c0, &c1, &c2, &c3};
    std::vector<double> smoothed[4];
    for (int k = 0; k < 4; ++k) smoothed[k] = SmoothBySvd(*curves[k]);
    const std::size_t m = smoothed[0].size();
    std::vector<double> t(m);
    for (std::size_t i = 0; i < m; ++i) t[i] = static_cast<double>(i + 1);

    std::vector<double> ts;
    std::vector<double> standard[4];
    StandardiseVector(t, ts);
    for (int k = 0; k < 4; ++k) StandardiseVector(smoothed[k], standard[k]);

    for (int k = 1; k <= 3; ++k) {
        const MatchResult match = MatchCurve(ts, standard[0], standard[k]);
        resA[k - 1] = match.match;
        resB[k - 1] = match.distance;
        // Consecutive references overlap by two slots, so k must ascend: each pass overwrites the
        // tube centroid left by the one before. At the end slots 0 to 5 hold the three reference
        // centroids and 6 to 7 the tube's, so resC needs room for eight values.
        double* c = resC + 2 * (k - 1);
        c[0] = match.referenceCentroid.first;
        c[1] = match.referenceCentroid.second;
        c[2] = match.tubeCentroid.first;
        c[3] = match.tubeCentroid.second;
    }
}

}  // namespace lumora::svd
