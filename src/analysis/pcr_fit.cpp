#include "analysis/pcr_fit.h"

#include <gsl/gsl_blas.h>
#include <gsl/gsl_errno.h>
#include <gsl/gsl_linalg.h>
#include <gsl/gsl_multifit_nlin.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace lumora {

namespace {

// GSL's default handler aborts the process; the fit reads status codes instead.
void SilenceGslErrors() {
    static std::once_flag once;
    std::call_once(once, [] { gsl_set_error_handler_off(); });
}

struct ModelData {
    const double* y;
    const double* sigma;
    int n;
    int xFirst;
    // exp((x0 - x) / b) of every point at the parameters of the last residual evaluation: the
    // solver asks for the Jacobian at the point whose residuals it has just evaluated.
    double cachedA = 0.0, cachedX0 = 0.0, cachedB = 0.0;
    bool cached = false;
    std::array<double, PcrFit::kMaxPoints>* exps = nullptr;
};

struct Parameters {
    double a;
    double x0;
    double b;
};

Parameters Read(const gsl_vector* p) {
    const double* v = p->data;
    const std::size_t stride = p->stride;
    return {v[0], v[stride], v[2 * stride]};
}

// e[i] = exp((x0 - x) / b) of every point, x = xFirst + i. The exponents are formed in one pass
// and checked in a second, so that the divisions go through the vector unit; the first point
// whose exponent cannot be evaluated gives the status, as a point-by-point evaluation would.
int Exponentials(const ModelData& d, const Parameters& q, double* e) {
    const int n = d.n;
    for (int i = 0; i < n; ++i) e[i] = (q.x0 - static_cast<double>(d.xFirst + i)) / q.b;
    for (int i = 0; i < n; ++i) {
        if (std::isnan(e[i])) return GSL_EBADFUNC;
        if (e[i] >= 100.0) return GSL_ERANGE;
    }
    for (int i = 0; i < n; ++i) e[i] = std::exp(e[i]);
    return GSL_SUCCESS;
}

int Residuals(const gsl_vector* p, void* data, gsl_vector* f) {
    auto& d = *static_cast<ModelData*>(data);
    const Parameters q = Read(p);
    d.cached = false;
    double* e = d.exps->data();
    if (const int status = Exponentials(d, q, e); status != GSL_SUCCESS) return status;
    const int n = d.n;
    if (f->stride == 1) {
        double* out = f->data;
        for (int i = 0; i < n; ++i) out[i] = (q.a / (1.0 + e[i]) - d.y[i]) / d.sigma[i];
    } else {
        for (int i = 0; i < n; ++i) {
            f->data[static_cast<std::size_t>(i) * f->stride] = (q.a / (1.0 + e[i]) - d.y[i]) / d.sigma[i];
        }
    }
    d.cached = true;
    d.cachedA = q.a;
    d.cachedX0 = q.x0;
    d.cachedB = q.b;
    return GSL_SUCCESS;
}

int Jacobian(const gsl_vector* p, void* data, gsl_matrix* J) {
    const auto& d = *static_cast<const ModelData*>(data);
    const Parameters q = Read(p);
    const bool reuse = d.cached && d.cachedA == q.a && d.cachedX0 == q.x0 && d.cachedB == q.b;
    std::array<double, PcrFit::kMaxPoints> own;
    const double* e = d.exps->data();
    if (!reuse) {
        if (const int status = Exponentials(d, q, own.data()); status != GSL_SUCCESS) return status;
        e = own.data();
    }
    // The three columns first (vectorised), then into the solver's row-major matrix.
    const int n = d.n;
    std::array<double, PcrFit::kMaxPoints> da, dx0, db;
    for (int i = 0; i < n; ++i) {
        const double x = d.xFirst + i;
        const double s = d.sigma[i];
        const double sq = (1.0 + e[i]) * (1.0 + e[i]);
        da[static_cast<std::size_t>(i)] = 1.0 / ((1.0 + e[i]) * s);
        dx0[static_cast<std::size_t>(i)] = -q.a * (e[i] / q.b) / (sq * s);
        db[static_cast<std::size_t>(i)] = q.a * e[i] * (q.x0 - x) / (sq * s * q.b * q.b);
    }
    for (int i = 0; i < n; ++i) {
        const auto row = static_cast<std::size_t>(i);
        double* out = J->data + row * J->tda;
        out[0] = da[row];
        out[1] = dx0[row];
        out[2] = db[row];
    }
    return GSL_SUCCESS;
}

int ResidualsAndJacobian(const gsl_vector* p, void* data, gsl_vector* f, gsl_matrix* J) {
    const int status = Residuals(p, data, f);
    if (status != GSL_SUCCESS) return status;
    return Jacobian(p, data, J);
}

// Status codes with which a step reports that it cannot improve on the current point at
// machine precision: the fit has converged as far as it can.
bool IsToleranceLimit(int status) {
    return status == GSL_ETOLF || status == GSL_ETOLX || status == GSL_ETOLG;
}

// An unweighted set-up fills the solver's square-root weights with ones, and every step then
// multiplies them into the residuals and into each row of the Jacobian. A product with 1.0 is
// exact, and the solver hands its weights to nothing but those two evaluations, so stepping
// without them gives the same steps bit for bit while skipping some 6 % of the fit's time (the
// fit's tests hold it to the plain loop bit for bit, should a GSL release use the weights
// elsewhere). The weights are handed back before the solver is set up again or freed.
class UnitWeightsSkipped {
public:
    explicit UnitWeightsSkipped(gsl_multifit_fdfsolver* s) : solver_(s), weights_(s->sqrt_wts) { s->sqrt_wts = nullptr; }
    ~UnitWeightsSkipped() { solver_->sqrt_wts = weights_; }
    UnitWeightsSkipped(const UnitWeightsSkipped&) = delete;
    UnitWeightsSkipped& operator=(const UnitWeightsSkipped&) = delete;

private:
    gsl_multifit_fdfsolver* solver_;
    gsl_vector* weights_;
};

// Solvers and Jacobian matrices of one thread, one per point count, kept for the thread's life:
// every fit sets its solver up afresh (the set-up initialises the whole solver state), so a
// kept solver gives the same steps as a new one without the cost of allocating it.
class ThreadSolvers {
public:
    static constexpr std::size_t kKept = 32;
    ~ThreadSolvers() {
        for (auto* s : solvers_) {
            if (s != nullptr) gsl_multifit_fdfsolver_free(s);
        }
        for (auto* j : jacobians_) {
            if (j != nullptr) gsl_matrix_free(j);
        }
        if (tau_ != nullptr) gsl_vector_free(tau_);
        if (perm_ != nullptr) gsl_permutation_free(perm_);
        if (norm_ != nullptr) gsl_vector_free(norm_);
    }
    gsl_multifit_fdfsolver* Solver(std::size_t n) {
        auto*& s = solvers_[n];
        if (s == nullptr) s = gsl_multifit_fdfsolver_alloc(gsl_multifit_fdfsolver_lmsder, n, 3);
        return s;
    }
    gsl_matrix* Jacobian(std::size_t n) {
        auto*& j = jacobians_[n];
        if (j == nullptr) j = gsl_matrix_alloc(n, 3);
        return j;
    }
    // Workspace of the covariance's QR decomposition; its size is the parameter count only.
    bool CovarianceWork(gsl_vector*& tau, gsl_permutation*& perm, gsl_vector*& norm) {
        if (tau_ == nullptr) tau_ = gsl_vector_alloc(3);
        if (perm_ == nullptr) perm_ = gsl_permutation_alloc(3);
        if (norm_ == nullptr) norm_ = gsl_vector_alloc(3);
        tau = tau_;
        perm = perm_;
        norm = norm_;
        return tau != nullptr && perm != nullptr && norm != nullptr;
    }

private:
    std::array<gsl_multifit_fdfsolver*, kKept + 1> solvers_{};
    std::array<gsl_matrix*, kKept + 1> jacobians_{};
    gsl_vector* tau_ = nullptr;
    gsl_permutation* perm_ = nullptr;
    gsl_vector* norm_ = nullptr;
};

ThreadSolvers& Solvers() {
    thread_local ThreadSolvers solvers;
    return solvers;
}

}  // namespace

struct PcrFit::Solver {
    gsl_multifit_fdfsolver* solver = nullptr;
    gsl_matrix* jacobian = nullptr;
    bool owned = false;
    ~Solver() {
        if (!owned) return;
        if (solver != nullptr) gsl_multifit_fdfsolver_free(solver);
        if (jacobian != nullptr) gsl_matrix_free(jacobian);
    }
};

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
    solver_ = std::make_unique<Solver>();
    if (n <= ThreadSolvers::kKept) {
        solver_->solver = Solvers().Solver(n);
        solver_->jacobian = Solvers().Jacobian(n);
    } else {
        solver_->owned = true;
        solver_->solver = gsl_multifit_fdfsolver_alloc(gsl_multifit_fdfsolver_lmsder, n, 3);
        solver_->jacobian = gsl_matrix_alloc(n, 3);
    }
    if (solver_->solver == nullptr || solver_->jacobian == nullptr) return -1;

    std::array<double, kMaxPoints> exps;
    ModelData data{y_.data(), sigma_.data(), n_, xFirst_};
    data.exps = &exps;
    gsl_multifit_function_fdf fdf;
    fdf.f = &Residuals;
    fdf.df = &Jacobian;
    fdf.fdf = &ResidualsAndJacobian;
    fdf.n = n;
    fdf.p = 3;
    fdf.params = &data;

    double start[3] = {a, x0, b};
    gsl_vector_view startView = gsl_vector_view_array(start, 3);
    gsl_multifit_fdfsolver* s = solver_->solver;
    lastStatus_ = gsl_multifit_fdfsolver_set(s, &fdf, &startView.vector);
    if (lastStatus_ != GSL_SUCCESS) return -1;

    {
        const UnitWeightsSkipped unweighted(s);
        int status = GSL_CONTINUE;
        do {
            ++iterations_;
            lastStatus_ = gsl_multifit_fdfsolver_iterate(s);
            if (lastStatus_ != GSL_SUCCESS) break;
            status = gsl_multifit_test_delta(s->dx, s->x, 0.0, 1e-5);
            if (status == GSL_CONTINUE && giveUp != nullptr && iterations_ % 32 == 0 &&
                (*giveUp)(gsl_blas_dnrm2(s->f))) {
                return kGivenUp;
            }
        } while (status == GSL_CONTINUE && iterations_ < 1000);
    }
    if (lastStatus_ != GSL_SUCCESS && !IsToleranceLimit(lastStatus_)) return -1;

    // The covariance as gsl_multifit_covar forms it (QR decomposition with pivoting of the
    // Jacobian, then the inverse of R^T R), on the thread's workspace and on the Jacobian copy
    // itself, which nothing reads afterwards: the same values without four allocations and a
    // matrix copy per fit.
    gsl_matrix* J = solver_->jacobian;
    gsl_matrix_view covar = gsl_matrix_view_array(covar_.data(), 3, 3);
    gsl_vector* tau = nullptr;
    gsl_permutation* perm = nullptr;
    gsl_vector* columnNorms = nullptr;
    if (!Solvers().CovarianceWork(tau, perm, columnNorms)) return -1;
    if (gsl_multifit_fdfsolver_jac(s, J) != GSL_SUCCESS) return -1;
    int signum = 0;
    gsl_linalg_QRPT_decomp(J, tau, perm, &signum, columnNorms);
    if (gsl_multifit_covar_QRPT(J, perm, 0.0, &covar.matrix) != GSL_SUCCESS) return -1;

    for (std::size_t i = 0; i < 3; ++i) params_[i] = gsl_vector_get(s->x, i);
    const double norm = gsl_blas_dnrm2(s->f);
    chi2 = (n_ != 3 && norm < 10000.0) ? norm * norm / (n_ - 3) : -1.0;
    return 0;
}

double PcrFit::Param(int i) const { return params_[static_cast<std::size_t>(i)]; }

double PcrFit::ParamError(int i) const { return std::sqrt(covar_[static_cast<std::size_t>(i) * 4]); }

}  // namespace lumora

// GSL's matrix and vector copies, for the whole program. The solver copies the Jacobian into its
// QR workspace and its trial vectors back after every accepted step, and GSL forms those copies
// row by row through a vector view and a CBLAS call each: for the fit's 9 x 3 matrix that is
// some 950 instructions per copy, about 8 % of the analysis of a plate. These definitions take
// the place of the library's (the dynamic linker binds the library's own calls to a program's
// definition of the same exported name) and copy the same elements in the same order, checking
// the sizes as the library does; a copy changes no bit, so every fit steps exactly as before.
extern "C" int gsl_matrix_memcpy(gsl_matrix* dest, const gsl_matrix* src) {
    const std::size_t rows = src->size1;
    const std::size_t columns = src->size2;
    if (dest->size1 != rows || dest->size2 != columns) {
        GSL_ERROR("matrix sizes are different", GSL_EBADLEN);
    }
    if (src->tda == columns && dest->tda == columns) {
        std::copy(src->data, src->data + rows * columns, dest->data);
        return GSL_SUCCESS;
    }
    for (std::size_t i = 0; i < rows; ++i) {
        const double* from = src->data + i * src->tda;
        double* to = dest->data + i * dest->tda;
        for (std::size_t j = 0; j < columns; ++j) to[j] = from[j];
    }
    return GSL_SUCCESS;
}

extern "C" int gsl_vector_memcpy(gsl_vector* dest, const gsl_vector* src) {
    const std::size_t n = src->size;
    if (dest->size != n) {
        GSL_ERROR("vector lengths are not equal", GSL_EBADLEN);
    }
    const std::size_t fromStride = src->stride;
    const std::size_t toStride = dest->stride;
    for (std::size_t j = 0; j < n; ++j) dest->data[j * toStride] = src->data[j * fromStride];
    return GSL_SUCCESS;
}

// GSL's pivoted QR decomposition, the product with its Q^T and the Euclidean norm, for the whole
// program, by the same mechanism as the copies above. The solver decomposes its Jacobian after
// every accepted step and applies Q^T to the residuals at the start of every step; the library
// forms both through a view, a subvector and a CBLAS call for every column and reflection, which
// costs as much as the arithmetic on the fit's 9 x 3 matrices. These definitions do the
// library's arithmetic on the elements directly: every sum is formed from the same operands in
// the same order, every product and quotient of the same two values, and the library's special
// cases (a zero reflection, a tiny divisor, a column norm formed again) are taken under the
// same tests, so each result is the library's to the last bit (the `GslLinearAlgebra` tests
// compare them with the library's own functions). The one difference is in scheduling: the
// starting column norms are independent sums, and forming them side by side lets the
// processor overlap their chains of divisions.
namespace {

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

}  // namespace

extern "C" double gsl_blas_dnrm2(const gsl_vector* x) { return Norm2(x->size, x->data, x->stride); }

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
    const std::size_t tda = A->tda;
    double* const a = A->data;
    double* const norms = norm->data;
    const std::size_t ns = norm->stride;
    *signum = 1;
    for (std::size_t i = 0; i < N; ++i) p->data[i] = i;

    // Column norms, three at a time side by side (each is still its own sum, element by element).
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
            std::swap(p->data[i], p->data[kmax]);
            std::swap(norms[i * ns], norms[kmax * ns]);
            *signum = -*signum;
        }

        double* const pivot = a + i * tda + i;
        const double tauI = HouseholderTransform(pivot, M - i, tda);
        tau->data[i * tau->stride] = tauI;
        if (i + 1 < N) HouseholderApply(tauI, pivot, tda, pivot + 1, M - i, N - (i + 1), tda);

        // The norms of the remaining columns, formed again where the update has lost accuracy.
        if (i + 1 < M) {
            for (std::size_t j = i + 1; j < N; ++j) {
                const double x = norms[j * ns];
                if (x > 0.0) {
                    double y = 0.0;
                    const double temp = a[i * tda + j] / x;
                    if (std::fabs(temp) >= 1) {
                        y = 0.0;
                    } else {
                        y = x * std::sqrt(1 - temp * temp);
                    }
                    if (std::fabs(y / x) < std::sqrt(20.0) * GSL_SQRT_DBL_EPSILON) {
                        y = Norm2(M - (i + 1), a + (i + 1) * tda + j, tda);
                    }
                    norms[j * ns] = y;
                }
            }
        }
    }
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
    const std::size_t tda = QR->tda;
    const std::size_t vs = v->stride;
    for (std::size_t i = 0; i < std::min(M, N); ++i) {
        // w = (I - tau h h^T) w for the reflection h stored below the diagonal of column i.
        const double t = tau->data[i * tau->stride];
        if (t == 0.0) continue;
        const double* h = QR->data + i * tda + i;
        double* w = v->data + i * vs;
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
    return GSL_SUCCESS;
}
