#include "analysis/pcr_fit.h"

#include <gsl/gsl_blas.h>
#include <gsl/gsl_errno.h>
#include <gsl/gsl_multifit_nlin.h>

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

Parameters Read(const gsl_vector* p) { return {gsl_vector_get(p, 0), gsl_vector_get(p, 1), gsl_vector_get(p, 2)}; }

// exp((x0 - x) / b) of point i; a status other than success when it cannot be evaluated.
int Exponential(const ModelData& d, const Parameters& q, int i, double& x, double& e) {
    x = d.xFirst + i;
    const double z = (q.x0 - x) / q.b;
    if (std::isnan(z)) return GSL_EBADFUNC;
    if (z >= 100.0) return GSL_ERANGE;
    e = std::exp(z);
    return GSL_SUCCESS;
}

int Residuals(const gsl_vector* p, void* data, gsl_vector* f) {
    auto& d = *static_cast<ModelData*>(data);
    const Parameters q = Read(p);
    d.cached = false;
    for (int i = 0; i < d.n; ++i) {
        double x = 0.0, e = 0.0;
        if (const int status = Exponential(d, q, i, x, e); status != GSL_SUCCESS) return status;
        (*d.exps)[static_cast<std::size_t>(i)] = e;
        f->data[static_cast<std::size_t>(i) * f->stride] = (q.a / (1.0 + e) - d.y[i]) / d.sigma[i];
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
    for (int i = 0; i < d.n; ++i) {
        double x = d.xFirst + i, e = 0.0;
        if (reuse) {
            e = (*d.exps)[static_cast<std::size_t>(i)];
        } else if (const int status = Exponential(d, q, i, x, e); status != GSL_SUCCESS) {
            return status;
        }
        const double s = d.sigma[i];
        const double sq = (1.0 + e) * (1.0 + e);
        const auto row = static_cast<std::size_t>(i);
        double* out = J->data + row * J->tda;
        out[0] = 1.0 / ((1.0 + e) * s);
        out[1] = -q.a * (e / q.b) / (sq * s);
        out[2] = q.a * e * (q.x0 - x) / (sq * s * q.b * q.b);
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

private:
    std::array<gsl_multifit_fdfsolver*, kKept + 1> solvers_{};
    std::array<gsl_matrix*, kKept + 1> jacobians_{};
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

int PcrFit::Fit(double& chi2, double a, double x0, double b) {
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

    int status = GSL_CONTINUE;
    do {
        ++iterations_;
        lastStatus_ = gsl_multifit_fdfsolver_iterate(s);
        if (lastStatus_ != GSL_SUCCESS) break;
        status = gsl_multifit_test_delta(s->dx, s->x, 0.0, 1e-5);
    } while (status == GSL_CONTINUE && iterations_ < 1000);
    if (lastStatus_ != GSL_SUCCESS && !IsToleranceLimit(lastStatus_)) return -1;

    gsl_matrix* J = solver_->jacobian;
    gsl_matrix_view covar = gsl_matrix_view_array(covar_.data(), 3, 3);
    const int jacStatus = gsl_multifit_fdfsolver_jac(s, J);
    const int covStatus = jacStatus == GSL_SUCCESS ? gsl_multifit_covar(J, 0.0, &covar.matrix) : jacStatus;
    if (covStatus != GSL_SUCCESS) return -1;

    for (std::size_t i = 0; i < 3; ++i) params_[i] = gsl_vector_get(s->x, i);
    const double norm = gsl_blas_dnrm2(s->f);
    chi2 = (n_ != 3 && norm < 10000.0) ? norm * norm / (n_ - 3) : -1.0;
    return 0;
}

double PcrFit::Param(int i) const { return params_[static_cast<std::size_t>(i)]; }

double PcrFit::ParamError(int i) const { return std::sqrt(covar_[static_cast<std::size_t>(i) * 4]); }

}  // namespace lumora
