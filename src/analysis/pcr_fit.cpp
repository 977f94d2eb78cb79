#include "analysis/pcr_fit.h"

#include <gsl/gsl_blas.h>
#include <gsl/gsl_errno.h>
#include <gsl/gsl_linalg.h>
#include <gsl/gsl_multifit_nlin.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <vector>

namespace lumora {

namespace {

// GSL's default handler aborts the process; the fit reads status codes instead.
void SilenceGslErrors() {
    static std::once_flag once;
    std::call_once(once, [] { gsl_set_error_handler_off(); });
}

// ---------------------------------------------------------------------------------------------
// The linear algebra of GSL's scaled Levenberg-Marquardt solver (lmsder), on the elements
// directly: every sum of the same operands in the same order, every product and quotient of the
// same two values, the library's special cases under the same tests, so that each result is the
// library's to the last bit. The library forms the same arithmetic through a view, a subvector
// and a CBLAS call for every column, reflection and norm, which costs more than the arithmetic on
// the fit's n x 3 matrices. The general functions take matrices by rows (row stride tda); the
// solver's own (QrptDecomposeColumns3, QrQtVecColumns3) keep them by columns.

// The norm as GSL's CBLAS forms it: a running scale and a sum of squares relative to it, one
// element at a time (the square of x / scale equals that of |x| / scale).
struct ScaledSquares {
    double scale = 0.0;
    double ssq = 1.0;
    void Add(double x) {
        if (x != 0.0) {
            const double ax = std::fabs(x);
            if (scale < ax) {
                const double r = scale / ax;
                ssq = 1.0 + ssq * r * r;
                scale = ax;
            } else {
                const double r = ax / scale;
                ssq += r * r;
            }
        }
    }
    double Norm() const { return scale * std::sqrt(ssq); }
};

double Norm2(std::size_t n, const double* x, std::size_t stride) {
    if (n == 0) return 0.0;
    if (n == 1) return std::fabs(x[0]);
    ScaledSquares sum;
    for (std::size_t i = 0; i < n; ++i) sum.Add(x[i * stride]);
    return sum.Norm();
}

// x[i] *= alpha, as the CBLAS scaling.
void Scale(double alpha, std::size_t n, double* x, std::size_t stride) {
    for (std::size_t i = 0; i < n; ++i) x[i * stride] *= alpha;
}

// The Householder reflection that reduces v (n elements, v[0] first) to a multiple of the first
// unit vector; v[1..] becomes the reflection's vector and v[0] the multiple. Returns tau.
double HouseholderTransform(double* v, std::size_t n, std::size_t stride) {
    if (n == 1) return 0.0;
    const double xnorm = Norm2(n - 1, v + stride, stride);
    if (xnorm == 0.0) return 0.0;
    const double alpha = v[0];
    const double beta = (alpha >= 0.0 ? -1.0 : 1.0) * std::hypot(alpha, xnorm);
    const double tau = (beta - alpha) / beta;
    const double s = alpha - beta;
    if (std::fabs(s) > GSL_DBL_MIN) {
        Scale(1.0 / s, n - 1, v + stride, stride);
    } else {
        Scale(GSL_DBL_EPSILON / s, n - 1, v + stride, stride);
        Scale(1.0 / GSL_DBL_EPSILON, n - 1, v + stride, stride);
    }
    v[0] = beta;
    return tau;
}

// A = (I - tau v v^T) A for the rows x columns block at a (row stride tda), v[0] taken as 1.
void HouseholderApply(double tau, const double* v, std::size_t vStride, double* a, std::size_t rows, std::size_t columns,
                      std::size_t tda) {
    if (tau == 0.0) return;
    for (std::size_t j = 0; j < columns; ++j) {
        double* column = a + j;
        double w = column[0];
        for (std::size_t i = 1; i < rows; ++i) w += column[i * tda] * v[i * vStride];
        column[0] = column[0] - tau * w;
        for (std::size_t i = 1; i < rows; ++i) column[i * tda] = column[i * tda] - tau * v[i * vStride] * w;
    }
}

// The norm x of what remains of a column below the row whose element is `top`, after the
// reflection of that row: formed from x where that keeps its accuracy, else again from the count
// remaining elements at rest.
double DowndatedNorm(double x, double top, std::size_t count, const double* rest, std::size_t stride) {
    double y = 0.0;
    const double temp = top / x;
    if (std::fabs(temp) >= 1) {
        y = 0.0;
    } else {
        y = x * std::sqrt(1 - temp * temp);
    }
    if (std::fabs(y / x) < std::sqrt(20.0) * GSL_SQRT_DBL_EPSILON) y = Norm2(count, rest, stride);
    return y;
}

// gsl_linalg_QRPT_decomp on the M x N matrix at a: tau (stride tauStride), the permutation, its
// sign and the column norms (stride ns) as the library leaves them.
void QrptDecompose(double* a, std::size_t M, std::size_t N, std::size_t tda, double* tau, std::size_t tauStride,
                   std::size_t* perm, int* signum, double* norms, std::size_t ns) {
    // Column norms, three at a time side by side (each is still its own sum, element by element):
    // their chains of divisions overlap.
    std::size_t c = 0;
    if (M > 1) {
        for (; c + 3 <= N; c += 3) {
            ScaledSquares s0, s1, s2;
            for (std::size_t r = 0; r < M; ++r) {
                const double* row = a + r * tda + c;
                s0.Add(row[0]);
                s1.Add(row[1]);
                s2.Add(row[2]);
            }
            norms[c * ns] = s0.Norm();
            norms[(c + 1) * ns] = s1.Norm();
            norms[(c + 2) * ns] = s2.Norm();
        }
    }
    for (; c < N; ++c) norms[c * ns] = Norm2(M, a + c, tda);
    *signum = 1;
    for (std::size_t i = 0; i < N; ++i) perm[i] = i;
    const std::size_t steps = std::min(M, N);
    for (std::size_t i = 0; i < steps; ++i) {
        // The column of largest norm into the pivot position.
        double maxNorm = norms[i * ns];
        std::size_t kmax = i;
        for (std::size_t j = i + 1; j < N; ++j) {
            const double x = norms[j * ns];
            if (x > maxNorm) {
                maxNorm = x;
                kmax = j;
            }
        }
        if (kmax != i) {
            for (std::size_t r = 0; r < M; ++r) std::swap(a[r * tda + i], a[r * tda + kmax]);
            std::swap(perm[i], perm[kmax]);
            std::swap(norms[i * ns], norms[kmax * ns]);
            *signum = -*signum;
        }

        double* const pivot = a + i * tda + i;
        const double tauI = HouseholderTransform(pivot, M - i, tda);
        tau[i * tauStride] = tauI;
        if (i + 1 < N) HouseholderApply(tauI, pivot, tda, pivot + 1, M - i, N - (i + 1), tda);

        // The norms of the remaining columns, formed again where the update has lost accuracy.
        if (i + 1 < M) {
            for (std::size_t j = i + 1; j < N; ++j) {
                const double x = norms[j * ns];
                if (x > 0.0) norms[j * ns] = DowndatedNorm(x, a[i * tda + j], M - (i + 1), a + (i + 1) * tda + j, tda);
            }
        }
    }
}

// gsl_linalg_QR_QTvec: v = Q^T v for the decomposition at qr (v with stride vs).
void QrQtVec(const double* qr, std::size_t M, std::size_t N, std::size_t tda, const double* tau, std::size_t tauStride,
             double* v, std::size_t vs) {
    for (std::size_t i = 0; i < std::min(M, N); ++i) {
        // w = (I - tau h h^T) w for the reflection h stored below the diagonal of column i.
        const double t = tau[i * tauStride];
        if (t == 0.0) continue;
        const double* h = qr + i * tda + i;
        double* w = v + i * vs;
        const std::size_t n = M - i;
        const double w0 = w[0];
        double dot = 0.0;
        for (std::size_t k = 1; k < n; ++k) dot += h[k * tda] * w[k * vs];
        const double d = w0 + dot;
        w[0] = w0 - t * d;
        const double alpha = -(t * d);
        if (alpha != 0.0) {
            for (std::size_t k = 1; k < n; ++k) w[k * vs] += alpha * h[k * tda];
        }
    }
}

// The decomposition of an M x 3 matrix stored by columns (element (i, j) at a[j * M + i]) from
// its starting column norms: the steps of QrptDecompose, each on the same elements in the same
// order; the columns are adjacent in memory, so the element-wise updates go through the vector
// unit (each element still gets its own product and difference).
void QrptDecomposeColumns3(double* a, std::size_t M, double* tau, std::size_t* perm, double* norms) {
    constexpr std::size_t N = 3;
    for (std::size_t i = 0; i < N; ++i) perm[i] = i;
    for (std::size_t i = 0; i < N; ++i) {
        double maxNorm = norms[i];
        std::size_t kmax = i;
        for (std::size_t j = i + 1; j < N; ++j) {
            const double x = norms[j];
            if (x > maxNorm) {
                maxNorm = x;
                kmax = j;
            }
        }
        if (kmax != i) {
            std::swap_ranges(a + i * M, a + (i + 1) * M, a + kmax * M);
            std::swap(perm[i], perm[kmax]);
            std::swap(norms[i], norms[kmax]);
        }

        double* const pivot = a + i * M + i;
        const std::size_t rows = M - i;
        const double tauI = HouseholderTransform(pivot, rows, 1);
        tau[i] = tauI;
        // HouseholderApply on the columns right of the pivot.
        if (tauI != 0.0) {
            for (std::size_t j = i + 1; j < N; ++j) {
                double* const column = a + j * M + i;
                double w = column[0];
                for (std::size_t k = 1; k < rows; ++k) w += column[k] * pivot[k];
                column[0] = column[0] - tauI * w;
                for (std::size_t k = 1; k < rows; ++k) column[k] = column[k] - tauI * pivot[k] * w;
            }
        }

        if (i + 1 < M) {
            for (std::size_t j = i + 1; j < N; ++j) {
                const double x = norms[j];
                if (x > 0.0) norms[j] = DowndatedNorm(x, a[j * M + i], M - (i + 1), a + j * M + i + 1, 1);
            }
        }
    }
}

// QrQtVec for the decomposition of QrptDecomposeColumns3 (v adjacent).
void QrQtVecColumns3(const double* qr, std::size_t M, const double* tau, double* v) {
    for (std::size_t i = 0; i < 3; ++i) {
        const double t = tau[i];
        if (t == 0.0) continue;
        const double* h = qr + i * M + i;
        double* w = v + i;
        const std::size_t n = M - i;
        const double w0 = w[0];
        double dot = 0.0;
        for (std::size_t k = 1; k < n; ++k) dot += h[k] * w[k];
        const double d = w0 + dot;
        w[0] = w0 - t * d;
        const double alpha = -(t * d);
        if (alpha != 0.0) {
            for (std::size_t k = 1; k < n; ++k) w[k] += alpha * h[k];
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The model y(x) = a / (1 + exp((x0 - x) / b)) and its residuals (y(x) - y_i) / sigma_i.

struct ModelData {
    const double* y;
    const double* sigma;
    int n;
    int xFirst;
};

// e[i] = exp((x0 - x) / b) of every point, x = xFirst + i. The exponents are formed in one pass
// and checked in a second, so that the divisions go through the vector unit; the first point
// whose exponent cannot be evaluated gives the status, as a point-by-point evaluation would.
int Exponentials(const ModelData& d, const double* q, double* e) {
    const int n = d.n;
    for (int i = 0; i < n; ++i) e[i] = (q[1] - static_cast<double>(d.xFirst + i)) / q[2];
    for (int i = 0; i < n; ++i) {
        if (std::isnan(e[i])) return GSL_EBADFUNC;
        if (e[i] >= 100.0) return GSL_ERANGE;
    }
    for (int i = 0; i < n; ++i) e[i] = std::exp(e[i]);
    return GSL_SUCCESS;
}

// The residuals at q from its exponentials e.
void Residuals(const ModelData& d, const double* q, const double* e, double* f) {
    for (int i = 0; i < d.n; ++i) f[i] = (q[0] / (1.0 + e[i]) - d.y[i]) / d.sigma[i];
}

// The Jacobian (n x 3, stored by columns) at q from its exponentials e, in passes the compiler
// vectorises.
void Jacobian(const ModelData& d, const double* q, const double* e, double* J) {
    const int n = d.n;
    const double a = q[0], x0 = q[1], b = q[2];
    double* const da = J;
    double* const dx0 = J + n;
    double* const db = J + 2 * n;
    for (int i = 0; i < n; ++i) {
        const double x = d.xFirst + i;
        const double s = d.sigma[i];
        const double sq = (1.0 + e[i]) * (1.0 + e[i]);
        da[static_cast<std::size_t>(i)] = 1.0 / ((1.0 + e[i]) * s);
        dx0[static_cast<std::size_t>(i)] = -a * (e[i] / b) / (sq * s);
        db[static_cast<std::size_t>(i)] = a * e[i] * (x0 - x) / (sq * s * b * b);
    }
}

// ---------------------------------------------------------------------------------------------
// GSL's lmsder (multifit/lmset.c, lmiterate.c, lmpar.c, qrsolv.c, lmutil.c) for three
// parameters, step for step: the same arithmetic on the same operands in the same order, the
// same tests and the same status codes, with the model evaluated without the solver's unit
// weights (a product with 1.0 is exact) and the Jacobian of an accepted step formed from the
// exponentials of its residuals. The library reaches every vector through a view and an
// accessor call, norms and copies through CBLAS; here the elements are read directly. The fit's
// tests hold the outcome to the library's own solver loop bit for bit.
class ScaledLevenbergMarquardt {
public:
    static constexpr std::size_t P = 3;

    ScaledLevenbergMarquardt(const ModelData& model, double* buffer)
        : model_(model), n_(static_cast<std::size_t>(model.n)) {
        f_ = buffer;
        fTrial_ = f_ + n_;
        qtf_ = fTrial_ + n_;
        exps_ = qtf_ + n_;
        J_ = exps_ + n_;
        r_ = J_ + P * n_;
    }

    // Doubles of workspace for n points.
    static std::size_t BufferSize(std::size_t n) { return 4 * n + 2 * P * n; }

    // lmset: the residuals, Jacobian, scaling, step bound and QR decomposition at the start.
    int Set(const double* start) {
        for (std::size_t i = 0; i < P; ++i) x_[i] = start[i];
        if (const int status = Exponentials(model_, x_, exps_); status != GSL_SUCCESS) return status;
        Residuals(model_, x_, exps_, f_);
        Jacobian(model_, x_, exps_, J_);
        par_ = 0;
        iter_ = 1;
        fnorm_ = Norm2(n_, f_, 1);
        for (double& v : dx_) v = 0.0;
        // compute_diag: the column norms of the Jacobian (1 for a zero column).
        ColumnNorms();
        for (std::size_t j = 0; j < P; ++j) diag_[j] = work1_[j] == 0 ? 1.0 : work1_[j];
        xnorm_ = ScaledNorm(diag_, x_);
        delta_ = (xnorm_ > 0) ? 100 * xnorm_ : 100;
        Decompose();
        // rptdx and w are as long as the residuals in the library, and zero beyond their first
        // three elements: their norms are those of the three.
        for (double& v : rptdx_) v = 0.0;
        for (double& v : w_) v = 0.0;
        return GSL_SUCCESS;
    }

    // lmiterate.
    int Iterate() {
        constexpr double p1 = 0.1, p25 = 0.25, p5 = 0.5, p75 = 0.75, p0001 = 0.0001;
        if (fnorm_ == 0.0) return GSL_SUCCESS;

        for (std::size_t i = 0; i < n_; ++i) qtf_[i] = f_[i];
        QrQtVecColumns3(r_, n_, tau_, qtf_);

        GradientDirection(gradient_);
        double gnorm = 0.0;
        {
            // gsl_blas_idamax: the first element of largest magnitude.
            double max = 0.0;
            std::size_t iamax = 0;
            for (std::size_t i = 0; i < P; ++i) {
                if (std::fabs(gradient_[i]) > max) {
                    max = std::fabs(gradient_[i]);
                    iamax = i;
                }
            }
            gnorm = std::fabs(gradient_[iamax] / fnorm_);
        }

        for (int iter = 1;; ++iter) {
            Lmpar();
            for (double& v : dx_) v *= -1.0;
            for (std::size_t i = 0; i < P; ++i) xTrial_[i] = x_[i] + dx_[i];
            const double pnorm = ScaledNorm(diag_, dx_);
            if (iter_ == 1 && pnorm < delta_) delta_ = pnorm;

            if (const int status = Exponentials(model_, xTrial_, exps_); status != GSL_SUCCESS) return status;
            Residuals(model_, xTrial_, exps_, fTrial_);
            const double fnorm1 = Norm2(n_, fTrial_, 1);

            double actred = -1;
            if (p1 * fnorm1 < fnorm_) {
                const double u = fnorm1 / fnorm_;
                actred = 1 - u * u;
            }

            // rptdx = R P^T dx.
            for (std::size_t i = 0; i < P; ++i) {
                double sum = 0;
                for (std::size_t j = i; j < P; ++j) sum += R(i, j) * dx_[perm_[j]];
                rptdx_[i] = sum;
            }
            const double fnorm1p = Norm2(P, rptdx_, 1);

            double prered = 0.0, dirder = 0.0;
            {
                const double t1 = fnorm1p / fnorm_;
                const double t2 = (std::sqrt(par_) * pnorm) / fnorm_;
                prered = t1 * t1 + t2 * t2 / p5;
                dirder = -(t1 * t1 + t2 * t2);
            }
            const double ratio = prered > 0 ? actred / prered : 0;

            if (ratio > p25) {
                if (par_ == 0 || ratio >= p75) {
                    delta_ = pnorm / p5;
                    par_ *= p5;
                }
            } else {
                double temp = (actred >= 0) ? p5 : p5 * dirder / (dirder + p5 * actred);
                if (p1 * fnorm1 >= fnorm_ || temp < p1) temp = p1;
                const double bound = pnorm / p1;
                delta_ = temp * (delta_ < bound ? delta_ : bound);
                par_ /= temp;
            }

            if (ratio >= p0001) {
                for (std::size_t i = 0; i < P; ++i) x_[i] = xTrial_[i];
                std::swap(f_, fTrial_);
                Jacobian(model_, x_, exps_, J_);
                xnorm_ = ScaledNorm(diag_, x_);
                fnorm_ = fnorm1;
                ++iter_;
                // update_diag: a column norm only ever raises the scaling.
                ColumnNorms();
                for (std::size_t j = 0; j < P; ++j) {
                    const double norm = work1_[j] == 0 ? 1.0 : work1_[j];
                    diag_[j] = diag_[j] > norm ? diag_[j] : norm;
                }
                Decompose();
                return GSL_SUCCESS;
            }
            if (std::fabs(actred) <= GSL_DBL_EPSILON && prered <= GSL_DBL_EPSILON && p5 * ratio <= 1.0) return GSL_ETOLF;
            if (delta_ <= GSL_DBL_EPSILON * xnorm_) return GSL_ETOLX;
            if (gnorm <= GSL_DBL_EPSILON) return GSL_ETOLG;
            if (iter >= 10) return GSL_ENOPROG;
        }
    }

    // gsl_multifit_test_delta(dx, x, epsabs, epsrel).
    bool Converged(double epsabs, double epsrel) const {
        for (std::size_t i = 0; i < P; ++i) {
            const double tolerance = epsabs + epsrel * std::fabs(x_[i]);
            if (!(std::fabs(dx_[i]) < tolerance)) return false;
        }
        return true;
    }

    // The norm of the residuals (formed when they were evaluated).
    double ResidualNorm() const { return fnorm_; }
    const double* X() const { return x_; }
    const double* J() const { return J_; }

private:
    static double ScaledNorm(const double* d, const double* v) {
        double e2 = 0;
        for (std::size_t i = 0; i < P; ++i) {
            const double u = d[i] * v[i];
            e2 += u * u;
        }
        return std::sqrt(e2);
    }

    // The column norms of the Jacobian, into work1: the scaling reads them, and they are the
    // starting norms the decomposition of the same matrix forms (the same sums of the same
    // elements), so the decomposition starts from them.
    void ColumnNorms() {
        ScaledSquares s0, s1, s2;
        for (std::size_t r = 0; r < n_; ++r) {
            s0.Add(J_[r]);
            s1.Add(J_[n_ + r]);
            s2.Add(J_[2 * n_ + r]);
        }
        work1_[0] = s0.Norm();
        work1_[1] = s1.Norm();
        work1_[2] = s2.Norm();
    }

    // The decomposition of a copy of the Jacobian, from the column norms in work1.
    void Decompose() {
        for (std::size_t i = 0; i < P * n_; ++i) r_[i] = J_[i];
        QrptDecomposeColumns3(r_, n_, tau_, perm_, work1_);
    }

    double R(std::size_t i, std::size_t j) const { return r_[j * n_ + i]; }

    std::size_t CountNonsingular() const {
        std::size_t i = 0;
        for (; i < P; ++i) {
            if (R(i, i) == 0) break;
        }
        return i;
    }

    void GradientDirection(double* g) const {
        for (std::size_t j = 0; j < P; ++j) {
            double sum = 0;
            for (std::size_t i = 0; i <= j; ++i) sum += R(i, j) * qtf_[i];
            g[j] = sum / diag_[perm_[j]];
        }
    }

    void NewtonDirection(double* x) const {
        for (std::size_t i = 0; i < P; ++i) x[i] = qtf_[i];
        const std::size_t nsing = CountNonsingular();
        for (std::size_t i = nsing; i < P; ++i) x[i] = 0.0;
        for (std::size_t j = nsing; j-- > 0;) {
            const double temp = x[j] / R(j, j);
            x[j] = temp;
            for (std::size_t i = 0; i < j; ++i) x[i] = x[i] - R(i, j) * temp;
        }
        // gsl_permute_vector_inverse: element i moves to place perm[i].
        double moved[P];
        for (std::size_t i = 0; i < P; ++i) moved[perm_[i]] = x[i];
        for (std::size_t i = 0; i < P; ++i) x[i] = moved[i];
    }

    void NewtonBound(const double* x, double dxnorm, double* w) const {
        if (CountNonsingular() < P) {
            for (std::size_t i = 0; i < P; ++i) w[i] = 0.0;
            return;
        }
        for (std::size_t i = 0; i < P; ++i) {
            const std::size_t pi = perm_[i];
            const double dpi = diag_[pi];
            w[i] = dpi * (dpi * x[pi] / dxnorm);
        }
        for (std::size_t j = 0; j < P; ++j) {
            double sum = 0;
            for (std::size_t i = 0; i < j; ++i) sum += R(i, j) * w[i];
            w[j] = (w[j] - sum) / R(j, j);
        }
    }

    void NewtonCorrection(const double* x, double dxnorm, double* w) const {
        for (std::size_t i = 0; i < P; ++i) {
            const std::size_t pi = perm_[i];
            const double dpi = diag_[pi];
            w[i] = dpi * (dpi * x[pi]) / dxnorm;
        }
        for (std::size_t j = 0; j < P; ++j) {
            const double tj = w[j] / sdiag_[j];
            w[j] = tj;
            for (std::size_t i = j + 1; i < P; ++i) w[i] = w[i] - R(i, j) * tj;
        }
    }

    // qrsolv: the least-squares solution x of [R P^T x = qtf, lambda D x = 0], S in sdiag and
    // below the diagonal of r (whose diagonal is restored).
    void QrSolve(double lambda, double* x) {
        double* const r = r_;
        double wa[P];
        for (std::size_t j = 0; j < P; ++j) {
            const double rjj = r[j * n_ + j];
            const double qtbj = qtf_[j];
            for (std::size_t i = j + 1; i < P; ++i) r[j * n_ + i] = r[i * n_ + j];
            x[j] = rjj;
            wa[j] = qtbj;
        }
        for (std::size_t j = 0; j < P; ++j) {
            const std::size_t pj = perm_[j];
            const double diagpj = lambda * diag_[pj];
            if (diagpj == 0) continue;
            sdiag_[j] = diagpj;
            for (std::size_t k = j + 1; k < P; ++k) sdiag_[k] = 0.0;
            double qtbpj = 0;
            for (std::size_t k = j; k < P; ++k) {
                double sine = 0.0, cosine = 0.0;
                const double wak = wa[k];
                const double rkk = r[k * n_ + k];
                const double sdiagk = sdiag_[k];
                if (sdiagk == 0) continue;
                if (std::fabs(rkk) < std::fabs(sdiagk)) {
                    const double cotangent = rkk / sdiagk;
                    sine = 0.5 / std::sqrt(0.25 + 0.25 * cotangent * cotangent);
                    cosine = sine * cotangent;
                } else {
                    const double tangent = sdiagk / rkk;
                    cosine = 0.5 / std::sqrt(0.25 + 0.25 * tangent * tangent);
                    sine = cosine * tangent;
                }
                {
                    const double new_rkk = cosine * rkk + sine * sdiagk;
                    const double new_wak = cosine * wak + sine * qtbpj;
                    qtbpj = -sine * wak + cosine * qtbpj;
                    r[k * n_ + k] = new_rkk;
                    wa[k] = new_wak;
                }
                for (std::size_t i = k + 1; i < P; ++i) {
                    const double rik = r[k * n_ + i];
                    const double sdiagi = sdiag_[i];
                    const double new_rik = cosine * rik + sine * sdiagi;
                    const double new_sdiagi = -sine * rik + cosine * sdiagi;
                    r[k * n_ + i] = new_rik;
                    sdiag_[i] = new_sdiagi;
                }
            }
            const double rjj = r[j * n_ + j];
            const double xj = x[j];
            sdiag_[j] = rjj;
            r[j * n_ + j] = xj;
        }
        std::size_t nsing = P;
        for (std::size_t j = 0; j < P; ++j) {
            if (sdiag_[j] == 0) {
                nsing = j;
                break;
            }
        }
        for (std::size_t j = nsing; j < P; ++j) wa[j] = 0.0;
        for (std::size_t k = 0; k < nsing; ++k) {
            double sum = 0;
            const std::size_t j = (nsing - 1) - k;
            for (std::size_t i = j + 1; i < nsing; ++i) sum += r[j * n_ + i] * wa[i];
            wa[j] = (wa[j] - sum) / sdiag_[j];
        }
        for (std::size_t j = 0; j < P; ++j) x[perm_[j]] = wa[j];
    }

    // lmpar: the Levenberg-Marquardt parameter for the step bound delta, the step in dx.
    void Lmpar() {
        const double delta = delta_;
        double par = par_;
        std::size_t iter = 0;
        NewtonDirection(newton_);
        double dxnorm = ScaledNorm(diag_, newton_);
        double fp = dxnorm - delta;
        if (fp <= 0.1 * delta) {
            for (std::size_t i = 0; i < P; ++i) dx_[i] = newton_[i];
            par_ = 0;
            return;
        }
        NewtonBound(newton_, dxnorm, w_);
        double parLower = 0.0;
        {
            const double wnorm = Norm2(P, w_, 1);
            const double phider = wnorm * wnorm;
            parLower = wnorm > 0 ? fp / (delta * phider) : 0.0;
        }
        GradientDirection(gradient_);
        const double gnorm = Norm2(P, gradient_, 1);
        double parUpper = gnorm / delta;
        if (parUpper == 0) parUpper = GSL_DBL_MIN / (delta < 0.1 ? delta : 0.1);
        if (par > parUpper) {
            par = parUpper;
        } else if (par < parLower) {
            par = parLower;
        }
        if (par == 0) par = gnorm / dxnorm;

        for (;;) {
            ++iter;
            if (par == 0) {
                const double low = 0.001 * parUpper;
                par = low > GSL_DBL_MIN ? low : GSL_DBL_MIN;
            }
            QrSolve(std::sqrt(par), dx_);
            dxnorm = ScaledNorm(diag_, dx_);
            const double fpOld = fp;
            fp = dxnorm - delta;
            if (std::fabs(fp) <= 0.1 * delta) break;
            if (parLower == 0 && fp <= fpOld && fpOld < 0) break;
            if (iter == 10) break;
            NewtonCorrection(dx_, dxnorm, w_);
            double parC = 0.0;
            {
                const double wnorm = Norm2(P, w_, 1);
                parC = fp / (delta * wnorm * wnorm);
            }
            if (fp > 0) {
                if (par > parLower) parLower = par;
            } else if (fp < 0) {
                if (par < parUpper) parUpper = par;
            }
            const double next = par + parC;
            par = parLower > next ? parLower : next;
        }
        par_ = par;
    }

    const ModelData& model_;
    std::size_t n_;
    double* f_;
    double* fTrial_;
    double* qtf_;
    double* exps_;
    double* J_;
    double* r_;
    double x_[P] = {};
    double dx_[P] = {};
    double xTrial_[P] = {};
    double tau_[P] = {};
    double diag_[P] = {};
    double newton_[P] = {};
    double gradient_[P] = {};
    double sdiag_[P] = {};
    double rptdx_[P] = {};
    double w_[P] = {};
    double work1_[P] = {};
    std::size_t perm_[P] = {};
    double xnorm_ = 0.0;
    double fnorm_ = 0.0;
    double delta_ = 0.0;
    double par_ = 0.0;
    std::size_t iter_ = 0;
};

// Status codes with which a step reports that it cannot improve on the current point at
// machine precision: the fit has converged as far as it can.
bool IsToleranceLimit(int status) {
    return status == GSL_ETOLF || status == GSL_ETOLX || status == GSL_ETOLG;
}

// The solver's workspace of one thread, grown to the largest point count it has fitted.
std::vector<double>& ThreadBuffer(std::size_t size) {
    thread_local std::vector<double> buffer;
    if (buffer.size() < size) buffer.resize(size);
    return buffer;
}

}  // namespace

PcrFit::PcrFit() { SilenceGslErrors(); }

PcrFit::~PcrFit() = default;

int PcrFit::SetData(int n, const double* y, double sigma, int xFirst) {
    if (n > kMaxPoints || n < 1) return -1;
    for (int i = 0; i < n; ++i) {
        y_[static_cast<std::size_t>(i)] = y[i];
        sigma_[static_cast<std::size_t>(i)] = i <= 12 ? sigma : sigma * (i - 12);
    }
    n_ = n;
    xFirst_ = xFirst;
    return 0;
}

int PcrFit::Fit(double& chi2, double a, double x0, double b, const GiveUpTest* giveUp) {
    chi2 = -1.0;
    iterations_ = 0;
    lastStatus_ = 0;
    if (n_ < 3) return -1;
    const auto n = static_cast<std::size_t>(n_);
    const ModelData data{y_.data(), sigma_.data(), n_, xFirst_};
    std::vector<double>& buffer = ThreadBuffer(ScaledLevenbergMarquardt::BufferSize(n) + 3 * n);
    ScaledLevenbergMarquardt s(data, buffer.data());

    const double start[3] = {a, x0, b};
    lastStatus_ = s.Set(start);
    if (lastStatus_ != GSL_SUCCESS) return -1;

    bool converged = false;
    do {
        ++iterations_;
        lastStatus_ = s.Iterate();
        if (lastStatus_ != GSL_SUCCESS) break;
        converged = s.Converged(0.0, 1e-5);
        if (!converged && giveUp != nullptr && iterations_ % 32 == 0 && (*giveUp)(s.ResidualNorm())) return kGivenUp;
    } while (!converged && iterations_ < 1000);
    if (lastStatus_ != GSL_SUCCESS && !IsToleranceLimit(lastStatus_)) return -1;

    // The covariance as gsl_multifit_covar forms it: QR decomposition with pivoting of a copy of
    // the Jacobian, then the inverse of R^T R.
    double* const jacobian = buffer.data() + ScaledLevenbergMarquardt::BufferSize(n);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < 3; ++j) jacobian[3 * i + j] = s.J()[j * n + i];
    }
    gsl_matrix_view J = gsl_matrix_view_array(jacobian, n, 3);
    gsl_matrix_view covar = gsl_matrix_view_array(covar_.data(), 3, 3);
    double tau[3] = {}, columnNorms[3] = {};
    std::size_t permutation[3] = {};
    gsl_permutation perm{3, permutation};
    int signum = 0;
    QrptDecompose(jacobian, n, 3, 3, tau, 1, permutation, &signum, columnNorms, 1);
    if (gsl_multifit_covar_QRPT(&J.matrix, &perm, 0.0, &covar.matrix) != GSL_SUCCESS) return -1;

    for (std::size_t i = 0; i < 3; ++i) params_[i] = s.X()[i];
    const double norm = s.ResidualNorm();
    chi2 = (n_ != 3 && norm < 10000.0) ? norm * norm / (n_ - 3) : -1.0;
    return 0;
}

double PcrFit::Param(int i) const { return params_[static_cast<std::size_t>(i)]; }

double PcrFit::ParamError(int i) const { return std::sqrt(covar_[static_cast<std::size_t>(i) * 4]); }

}  // namespace lumora

// GSL's pivoted QR decomposition, the product with its Q^T and the Euclidean norm, for the whole
// program: these definitions take the place of the library's (the dynamic linker binds the
// library's own calls to a program's definition of the same exported name), with the arithmetic
// of the fit's own solver above, which is the library's to the last bit (the `GslLinearAlgebra`
// tests compare them with the library's own functions).
extern "C" double gsl_blas_dnrm2(const gsl_vector* x) { return lumora::Norm2(x->size, x->data, x->stride); }

extern "C" int gsl_linalg_QRPT_decomp(gsl_matrix* A, gsl_vector* tau, gsl_permutation* p, int* signum, gsl_vector* norm) {
    const std::size_t M = A->size1;
    const std::size_t N = A->size2;
    if (tau->size != std::min(M, N)) {
        GSL_ERROR("size of tau must be MIN(M,N)", GSL_EBADLEN);
    }
    if (p->size != N) {
        GSL_ERROR("permutation size must be N", GSL_EBADLEN);
    }
    if (norm->size != N) {
        GSL_ERROR("norm size must be N", GSL_EBADLEN);
    }
    lumora::QrptDecompose(A->data, M, N, A->tda, tau->data, tau->stride, p->data, signum, norm->data, norm->stride);
    return GSL_SUCCESS;
}

extern "C" int gsl_linalg_QR_QTvec(const gsl_matrix* QR, const gsl_vector* tau, gsl_vector* v) {
    const std::size_t M = QR->size1;
    const std::size_t N = QR->size2;
    if (tau->size != std::min(M, N)) {
        GSL_ERROR("size of tau must be MIN(M,N)", GSL_EBADLEN);
    }
    if (v->size != M) {
        GSL_ERROR("vector size must be M", GSL_EBADLEN);
    }
    lumora::QrQtVec(QR->data, M, N, QR->tda, tau->data, tau->stride, v->data, v->stride);
    return GSL_SUCCESS;
}
