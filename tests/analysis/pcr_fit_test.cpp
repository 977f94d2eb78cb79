/*
 * Checks a three-parameter sigmoid fit in two ways: against known curve parameters, and against a
 * reference fit written here with plain GSL calls. Both fits get the same noisy points, sigma and
 * start values, and their step counts, statuses, parameters, errors and residuals must agree
 * exactly. The last tests go one level down and compare the program's own QR decomposition, Q^T
 * product and norm with the GSL functions of the same names, looked up at run time. In each fit
 * SetData comes before Fit, and the results are read after it.
 */
#include "analysis/pcr_fit.h"

#include <gsl/gsl_blas.h>
#include <gsl/gsl_errno.h>
#include <gsl/gsl_linalg.h>
#include <gsl/gsl_matrix.h>
#include <gsl/gsl_vector.h>
#include <gsl/gsl_multifit_nlin.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace lumora {
namespace {

// Samples a / (1 + exp((x0 - x) / b)) at n whole x values starting at first. The value at x = x0
// is a / 2, and a negative b gives a falling curve. Sigmoid(1000, 22, 1.6, 15, 9) covers x = 15 to
// 23 and reaches 500 at index 7.
std::vector<double> Sigmoid(double a, double x0, double b, int first, int n) {
    std::vector<double> y;
    for (int i = 0; i < n; ++i) y.push_back(a / (1.0 + std::exp((x0 - (first + i)) / b)));
    return y;
}

TEST(PcrFit, RecoversParametersOfANoiselessSigmoid) {
    // The window ends at x = 23, where the curve has reached only about 651 of 1000, so the
    // plateau has to be inferred from the rise.
    const auto y = Sigmoid(1000.0, 22.0, 1.6, 15, 9);
    PcrFit fit;
    ASSERT_EQ(fit.SetData(9, y.data(), 0.5, 15), 0);
    double chi2 = 0.0;
    ASSERT_EQ(fit.Fit(chi2, 900.0, 21.0, 1.4), 0);
    EXPECT_NEAR(fit.Param(0), 1000.0, 1e-3);
    EXPECT_NEAR(fit.Param(1), 22.0, 1e-5);
    EXPECT_NEAR(fit.Param(2), 1.6, 1e-6);
    EXPECT_GE(chi2, 0.0);
    EXPECT_LT(chi2, 1e-6);
    // The covariance comes from the Jacobian weighted by the point sigmas (not rescaled by the
    // residual), so the standard errors grow in proportion to sigma.
    PcrFit wider;
    ASSERT_EQ(wider.SetData(9, y.data(), 1.0, 15), 0);
    ASSERT_EQ(wider.Fit(chi2, 900.0, 21.0, 1.4), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_GT(fit.ParamError(i), 0.0);
        // Jacobian rows are divided by sigma, so the covariance grows with its square and the
        // standard errors with sigma itself: going from 0.5 to 1.0 doubles them. The tolerance is
        // relative to the error being compared.
        EXPECT_NEAR(wider.ParamError(i), 2.0 * fit.ParamError(i), 1e-6 * wider.ParamError(i));
    }
}

// The fit written the plain way: the model point by point, the solver set up without weights
// and left as GSL sets it, the covariance from gsl_multifit_covar.
struct PlainModel {
    std::vector<double> y;
    // One entry per point, so it must be as long as y; the callbacks divide by it.
    std::vector<double> sigma;
    int xFirst = 0;
};

// GSL callback for the weighted residuals (model - y) / sigma. A non-zero return tells the solver
// that the model cannot be evaluated at these parameters; f may then be only partly filled. Large
// negative z needs no limit, since exp(z) goes to 0 and the model to a.
int PlainResiduals(const gsl_vector* p, void* data, gsl_vector* f) {
    const auto& m = *static_cast<const PlainModel*>(data);
    const double a = gsl_vector_get(p, 0), x0 = gsl_vector_get(p, 1), b = gsl_vector_get(p, 2);
    for (std::size_t i = 0; i < m.y.size(); ++i) {
        const double z = (x0 - static_cast<double>(m.xFirst + static_cast<int>(i))) / b;
        // NaN needs its own test because z >= 100.0 is false for it. It arises, for example, from
        // 0 / 0 when b is 0 and x equals x0.
        if (std::isnan(z)) return GSL_EBADFUNC;
        if (z >= 100.0) return GSL_ERANGE;
        gsl_vector_set(f, i, (a / (1.0 + std::exp(z)) - m.y[i]) / m.sigma[i]);
    }
    return GSL_SUCCESS;
}

// Derivatives of the weighted residuals by a, x0 and b, one column each. At x = x0, where e is 1,
// a row is 1 / (2s), -a / (4bs) and 0. The grouping of the products matters as well: another order
// may round differently, and the results are compared exactly.
int PlainJacobian(const gsl_vector* p, void* data, gsl_matrix* J) {
    const auto& m = *static_cast<const PlainModel*>(data);
    const double a = gsl_vector_get(p, 0), x0 = gsl_vector_get(p, 1), b = gsl_vector_get(p, 2);
    for (std::size_t i = 0; i < m.y.size(); ++i) {
        const double x = m.xFirst + static_cast<int>(i);
        const double z = (x0 - x) / b;
        if (std::isnan(z)) return GSL_EBADFUNC;
        // The limits must match those in PlainResiduals, so that both callbacks accept the same
        // parameters.
        if (z >= 100.0) return GSL_ERANGE;
        const double e = std::exp(z);
        const double s = m.sigma[i];
        const double sq = (1.0 + e) * (1.0 + e);
        gsl_matrix_set(J, i, 0, 1.0 / ((1.0 + e) * s));
        gsl_matrix_set(J, i, 1, -a * (e / b) / (sq * s));
        gsl_matrix_set(J, i, 2, a * e * (x0 - x) / (sq * s * b * b));
    }
    return GSL_SUCCESS;
}

// The defaults describe a failed fit, so PlainFit can return early results without filling in
// parameters, errors or chi2.
struct PlainResult {
    int status = -1;
    int last = 0;  // status of the set-up or of the last step
    int iterations = 0;
    double chi2 = -1.0;
    double params[3] = {};
    double errors[3] = {};
};

// Reference fit: sets up the GSL solver, steps it until the parameters settle, then derives errors
// and chi2 from the final Jacobian and residuals. The start values and the weighting must be those
// of PcrFit, or the exact comparison has no meaning.
PlainResult PlainFit(const std::vector<double>& y, double sigma, int xFirst, double a, double x0, double b) {
    // GSL's default error handler aborts the program; with it off, failures come back as status
    // codes that can be compared.
    gsl_set_error_handler_off();
    PlainModel model{y, {}, xFirst};
    // Points after index 12 get a growing sigma and so less weight: index 13 has a factor of 1,
    // index 14 of 2 and index 39 of 27.
    for (std::size_t i = 0; i < y.size(); ++i) model.sigma.push_back(i <= 12 ? sigma : sigma * (static_cast<double>(i) - 12));
    const std::size_t n = y.size();
    gsl_multifit_function_fdf fdf{};
    fdf.f = &PlainResiduals;
    fdf.df = &PlainJacobian;
    fdf.n = n;
    fdf.p = 3;
    fdf.params = &model;
    // The solver needs at least as many points as parameters, so three points are the minimum.
    gsl_multifit_fdfsolver* s = gsl_multifit_fdfsolver_alloc(gsl_multifit_fdfsolver_lmsder, n, 3);
    double start[3] = {a, x0, b};
    gsl_vector_view startView = gsl_vector_view_array(start, 3);
    PlainResult r;
    // Setting the solver evaluates the model at the start values. If they are out of range the
    // loop is skipped, leaving zero iterations and status -1.
    int last = gsl_multifit_fdfsolver_set(s, &fdf, &startView.vector);
    r.last = last;
    if (last == GSL_SUCCESS) {
        int status = GSL_CONTINUE;
        do {
            // Counted before the step is made, so a step that fails is included.
            ++r.iterations;
            last = gsl_multifit_fdfsolver_iterate(s);
            if (last != GSL_SUCCESS) break;
            // Stops when each parameter moved by less than 1e-5 of its own size, for example by
            // less than 0.01 for a = 1000.
            status = gsl_multifit_test_delta(s->dx, s->x, 0.0, 1e-5);
        } while (status == GSL_CONTINUE && r.iterations < 1000);
        r.last = last;
        // A fit stopped by the iteration limit also passes, because its last step succeeded. The
        // three tolerance codes mean that no further progress is possible at machine precision, so
        // the parameters are still usable. Any other code keeps status -1.
        if (last == GSL_SUCCESS || last == GSL_ETOLF || last == GSL_ETOLX || last == GSL_ETOLG) {
            gsl_matrix* J = gsl_matrix_alloc(n, 3);
            gsl_matrix* covar = gsl_matrix_alloc(3, 3);
            if (gsl_multifit_fdfsolver_jac(s, J) == GSL_SUCCESS && gsl_multifit_covar(J, 0.0, covar) == GSL_SUCCESS) {
                r.status = 0;
                for (std::size_t i = 0; i < 3; ++i) {
                    r.params[i] = gsl_vector_get(s->x, i);
                    r.errors[i] = std::sqrt(gsl_matrix_get(covar, i, i));
                }
                const double norm = gsl_blas_dnrm2(s->f);
                // Residual sum of squares per degree of freedom: 9 points leave 6. Three points
                // would divide by zero, so they give -1, as does a residual norm of 10000 or more.
                r.chi2 = (n != 3 && norm < 10000.0) ? norm * norm / (static_cast<double>(n) - 3) : -1.0;
            }
            gsl_matrix_free(covar);
            gsl_matrix_free(J);
        }
    }
    gsl_multifit_fdfsolver_free(s);
    return r;
}

// The fit engine does the library solver's arithmetic itself (its steps, its linear algebra, the
// model in vectorised passes without unit weights, the covariance on its own workspace); none of
// that may change a single bit, nor a step count or a status. The windows cover fits that
// converge, drift to the iteration limit, stop at machine precision or leave the model's range
// during a step, for 3 to 40 points.
TEST(PcrFit, GivesTheResultsOfThePlainSolverLoopBitForBit) {
    // One generator with a fixed seed serves all cases in turn, so inserting a case or a round
    // changes the noise of those after it.
    std::mt19937 random(17);
    struct Case {
        double a, x0, b;  // the curve
        int first, n;
        double sigma;
        double noise;
        double startB;
    };
    const Case cases[] = {
        {1000.0, 22.0, 1.6, 15, 9, 0.5, 2.0, 1.4},   {1500.0, 25.0, 1.4, 18, 9, 2.0, 2.0, 1.4},
        {900.0, 30.0, 1.8, 21, 8, 1.0, 2.0, 1.4},    {1200.0, 24.0, 1.5, 0, 40, 1.5, 2.0, 1.4},
        // Only the exponential start of the curve in the window.
        {800.0, 40.0, 1.5, 20, 9, 0.5, 2.0, 1.4},    {3000.0, 38.0, 1.3, 22, 9, 1.0, 2.0, 1.4},
        // Few points, noise alone, a falling curve, a steep start.
        {500.0, 20.0, 2.0, 18, 3, 1.0, 0.5, 1.4},    {700.0, 21.0, 1.7, 17, 5, 1.0, 2.0, 1.4},
        {2.0, 30.0, 1.5, 10, 9, 1.0, 3.0, 1.4},      {600.0, 25.0, -1.5, 20, 9, 1.0, 2.0, 1.4},
        {1000.0, 22.0, 1.6, 15, 9, 0.5, 2.0, 0.05},  {1000.0, 30.0, 0.3, 24, 12, 0.5, 5.0, 1.4},
        {100.0, 26.0, 1.2, 20, 16, 0.5, 20.0, 1.4},
    };
    // Counts how the fits ended, so that the checks after the loop can prove that each kind of
    // ending really occurred.
    int limited = 0, rangeErrors = 0, precisionStops = 0, converged = 0;
    for (const Case& c : cases) {
        std::normal_distribution<double> noise(0.0, c.noise);
        for (int round = 0; round < 6; ++round) {
            SCOPED_TRACE(::testing::Message() << "curve x0 " << c.x0 << ", " << c.n << " points, round " << round);
            auto y = Sigmoid(c.a, c.x0, c.b, c.first, c.n);
            for (double& v : y) v += noise(random);
            const double a = y.back();
            // The start midpoint is the last x of the window. For the steep start this gives (23 -
            // 15) / 0.05 = 160 at the first point, above the limit of 100, so that fit fails
            // during set-up.
            const double x0 = c.first + c.n - 1;
            PcrFit fit;
            ASSERT_EQ(fit.SetData(c.n, y.data(), c.sigma, c.first), 0);
            double chi2 = 0.0;
            const int status = fit.Fit(chi2, a, x0, c.startB);
            const PlainResult plain = PlainFit(y, c.sigma, c.first, a, x0, c.startB);
            ASSERT_EQ(status, plain.status);
            EXPECT_EQ(fit.Iterations(), plain.iterations);
            EXPECT_EQ(fit.LastStatus(), plain.last);
            limited += plain.iterations == 1000 ? 1 : 0;
            rangeErrors += plain.last == GSL_ERANGE ? 1 : 0;
            precisionStops += plain.last == GSL_ETOLF || plain.last == GSL_ETOLX || plain.last == GSL_ETOLG ? 1 : 0;
            // A fit that settles exactly on step 1000 is counted as limited, not as converged.
            converged += plain.last == GSL_SUCCESS && plain.iterations < 1000 ? 1 : 0;
            // A failed fit has no parameters or errors to compare; its iterations and status were
            // checked above.
            if (status != 0) continue;
            EXPECT_EQ(chi2, plain.chi2);
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(fit.Param(i), plain.params[i]) << i;
                EXPECT_EQ(fit.ParamError(i), plain.errors[i]) << i;
            }
        }
    }
    // Fits that run to the iteration limit follow the longest chain of steps.
    EXPECT_GT(limited, 0);
    EXPECT_GT(rangeErrors, 0);
    EXPECT_GT(precisionStops, 0);
    EXPECT_GT(converged, 0);
}

// Three points determine three parameters, leaving no degree of freedom. The fit itself still
// succeeds, and only chi2 reports -1.
TEST(PcrFit, ThreePointsGiveNoUsableResidual) {
    const auto y = Sigmoid(500.0, 20.0, 2.0, 18, 3);
    PcrFit fit;
    ASSERT_EQ(fit.SetData(3, y.data(), 1.0, 18), 0);
    double chi2 = 0.0;
    EXPECT_EQ(fit.Fit(chi2, 400.0, 19.0, 1.4), 0);
    EXPECT_EQ(chi2, -1.0);
}

TEST(PcrFit, RangeErrorOfTheModelIsAFailedFit) {
    // (x0 - x) / b >= 100 at the first point: the model cannot be evaluated.
    const auto y = Sigmoid(500.0, 20.0, 2.0, 10, 9);
    PcrFit fit;
    ASSERT_EQ(fit.SetData(9, y.data(), 1.0, 10), 0);
    double chi2 = 0.0;
    // With x0 = 200 and b = 1 the first point gives (200 - 10) / 1 = 190, so the start values are
    // already out of range.
    EXPECT_EQ(fit.Fit(chi2, 500.0, 200.0, 1.0), -1);
    EXPECT_NE(fit.LastStatus(), 0);
}

TEST(PcrFit, RefusesMoreThan1024Points) {
    std::vector<double> y(1025, 1.0);
    PcrFit fit;
    EXPECT_EQ(fit.SetData(1025, y.data(), 1.0, 0), -1);
    // The limit itself is accepted, and the same object can be filled after a refusal.
    EXPECT_EQ(fit.SetData(1024, y.data(), 1.0, 0), 0);
}

// The program's QR decomposition, Q^T product and norm (the arithmetic of the fit's own solver)
// against the library's own functions, found behind them with dlsym: every output must be the
// same bits.
template <typename F>
F Library(const char* name) {
    // RTLD_NEXT searches only the objects loaded after this one, so it skips the program's own
    // definition of the same name and finds the library's.
    void* symbol = dlsym(RTLD_NEXT, name);
    // A fatal assertion cannot be used in a function that returns a value, so the callers check
    // for null themselves.
    EXPECT_NE(symbol, nullptr) << name;
    return reinterpret_cast<F>(symbol);
}

::testing::AssertionResult SameBits(const std::vector<double>& ours, const std::vector<double>& library) {
    if (ours.size() != library.size()) return ::testing::AssertionFailure() << "sizes differ";
    for (std::size_t i = 0; i < ours.size(); ++i) {
        // Comparing the bit patterns tells 0.0 from -0.0 and accepts a NaN with the same bits,
        // neither of which == would do.
        if (std::bit_cast<std::uint64_t>(ours[i]) != std::bit_cast<std::uint64_t>(library[i])) {
            return ::testing::AssertionFailure() << "element " << i << ": " << ours[i] << " against " << library[i];
        }
    }
    return ::testing::AssertionSuccess();
}

struct QrCase {
    std::string name;
    // tda is the distance between row starts in elements. It must be at least columns; a larger
    // value leaves unused cells at the end of each row.
    std::size_t rows, columns, tda;
    std::function<double(std::size_t, std::size_t)> element;
};

TEST(GslLinearAlgebra, QrDecompositionAndQtProductAreTheLibrarysBitForBit) {
    using Decomp = int (*)(gsl_matrix*, gsl_vector*, gsl_permutation*, int*, gsl_vector*);
    using QtVec = int (*)(const gsl_matrix*, const gsl_vector*, gsl_vector*);
    const auto libraryDecomp = Library<Decomp>("gsl_linalg_QRPT_decomp");
    const auto libraryQtVec = Library<QtVec>("gsl_linalg_QR_QTvec");
    ASSERT_NE(libraryDecomp, nullptr);
    ASSERT_NE(libraryQtVec, nullptr);
    // If both addresses were equal, the library would be compared with itself and the test would
    // prove nothing.
    ASSERT_NE(reinterpret_cast<void*>(libraryDecomp), reinterpret_cast<void*>(&gsl_linalg_QRPT_decomp));

    std::mt19937_64 random(17);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    // The element functions below index this table directly and must stay below 64; the highest
    // index used is 52, in the one-row case.
    std::vector<double> noise(64);
    for (double& x : noise) x = uniform(random);
    // Jacobian of the curve a = 1000, x0 = 22, b = 1.6 from x = 15 with unit sigma, so one case
    // has the shape and magnitudes of a real fit.
    const auto sigmoidJacobian = [](std::size_t r, std::size_t c) {
        const double e = std::exp((22.0 - (15.0 + static_cast<double>(r))) / 1.6);
        if (c == 0) return 1.0 / (1.0 + e);
        if (c == 1) return -1000.0 * (e / 1.6) / ((1.0 + e) * (1.0 + e));
        return 1000.0 * e * (22.0 - (15.0 + static_cast<double>(r))) / ((1.0 + e) * (1.0 + e) * 1.6 * 1.6);
    };
    const std::vector<QrCase> cases = {
        {"fit Jacobian 9 x 3", 9, 3, 3, sigmoidJacobian},
        {"random 7 x 4 inside a wider matrix", 7, 4, 6, [&](std::size_t r, std::size_t c) { return noise[r * 4 + c] * 100.0; }},
        {"square 3 x 3", 3, 3, 3, [&](std::size_t r, std::size_t c) { return noise[r * 3 + c + 30]; }},
        {"wide 2 x 4", 2, 4, 4, [&](std::size_t r, std::size_t c) { return noise[r * 4 + c + 40]; }},
        {"one row", 1, 3, 3, [&](std::size_t, std::size_t c) { return noise[c + 50]; }},
        {"one column", 6, 1, 1, [&](std::size_t r, std::size_t) { return noise[r + 20]; }},
        // The second column is the first within rounding: its norm is formed again after the
        // first reflection.
        {"nearly dependent columns", 8, 3, 3,
         [&](std::size_t r, std::size_t c) { return c == 2 ? noise[r] : (1.0 + static_cast<double>(r)) * (c == 1 ? 1.0 + 1e-13 * noise[r + 8] : 1.0); }},
        {"zero column and zero elements", 6, 3, 3,
         [&](std::size_t r, std::size_t c) { return c == 1 || (c == 0 && r % 2 == 1) ? 0.0 : noise[r * 3 + c]; }},
        // Elements so small that the reflection's divisor is below the smallest normal number.
        {"subnormal column", 5, 2, 2, [&](std::size_t r, std::size_t c) { return c == 0 ? 1e-310 * (1.0 + static_cast<double>(r)) : noise[r]; }},
        {"magnitudes far apart", 6, 3, 3, [&](std::size_t r, std::size_t c) { return noise[r * 3 + c] * std::pow(10.0, 60.0 * static_cast<double>(c) - 5.0 * static_cast<double>(r)); }},
    };
    gsl_error_handler_t* const previous = gsl_set_error_handler_off();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // There is one reflection per step, so tau has min(rows, columns) elements: 3 for 9 x 3
        // and 2 for 2 x 4.
        const std::size_t steps = std::min(k.rows, k.columns);
        // The filler -7.0 remains in cells beyond the columns. Whole buffers are compared later,
        // so a write outside the matrix would show up too.
        std::vector<double> ours(k.rows * k.tda, -7.0);
        for (std::size_t r = 0; r < k.rows; ++r) {
            for (std::size_t c = 0; c < k.columns; ++c) ours[r * k.tda + c] = k.element(r, c);
        }
        // The decomposition overwrites its input, so the copy has to be made before either call.
        std::vector<double> library = ours;
        std::vector<double> oursTau(steps), libraryTau(steps), oursNorm(k.columns), libraryNorm(k.columns);
        gsl_matrix_view a = gsl_matrix_view_array_with_tda(ours.data(), k.rows, k.columns, k.tda);
        gsl_matrix_view b = gsl_matrix_view_array_with_tda(library.data(), k.rows, k.columns, k.tda);
        gsl_vector_view tauA = gsl_vector_view_array(oursTau.data(), steps);
        gsl_vector_view tauB = gsl_vector_view_array(libraryTau.data(), steps);
        gsl_vector_view normA = gsl_vector_view_array(oursNorm.data(), k.columns);
        gsl_vector_view normB = gsl_vector_view_array(libraryNorm.data(), k.columns);
        gsl_permutation* pA = gsl_permutation_alloc(k.columns);
        gsl_permutation* pB = gsl_permutation_alloc(k.columns);
        int signA = 0, signB = 0;
        ASSERT_EQ(gsl_linalg_QRPT_decomp(&a.matrix, &tauA.vector, pA, &signA, &normA.vector), GSL_SUCCESS);
        ASSERT_EQ(libraryDecomp(&b.matrix, &tauB.vector, pB, &signB, &normB.vector), GSL_SUCCESS);
        EXPECT_TRUE(SameBits(ours, library));
        EXPECT_TRUE(SameBits(oursTau, libraryTau));
        EXPECT_TRUE(SameBits(oursNorm, libraryNorm));
        EXPECT_EQ(signA, signB);
        for (std::size_t c = 0; c < k.columns; ++c) EXPECT_EQ(pA->data[c], pB->data[c]);
        gsl_permutation_free(pA);
        gsl_permutation_free(pB);

        // Q^T on a vector whose elements are not adjacent.
        std::vector<double> vA(2 * k.rows), vB;
        // Only the even positions belong to the vector of stride 2. The odd ones are shifted by
        // 50, so reading or changing a neighbour becomes visible in the comparison.
        for (std::size_t i = 0; i < vA.size(); ++i) vA[i] = noise[i % noise.size()] * 3.0 + (i % 2 == 1 ? 50.0 : 0.0);
        vB = vA;
        gsl_vector_view wA = gsl_vector_view_array_with_stride(vA.data(), 2, k.rows);
        gsl_vector_view wB = gsl_vector_view_array_with_stride(vB.data(), 2, k.rows);
        // Works on the factors and tau left by the decomposition above, so it has to follow it.
        ASSERT_EQ(gsl_linalg_QR_QTvec(&a.matrix, &tauA.vector, &wA.vector), GSL_SUCCESS);
        ASSERT_EQ(libraryQtVec(&b.matrix, &tauB.vector, &wB.vector), GSL_SUCCESS);
        EXPECT_TRUE(SameBits(vA, vB));
    }

    // Sizes that do not fit are refused as the library refuses them.
    std::vector<double> m(9, 1.0), t(2), n(3);
    gsl_matrix_view a = gsl_matrix_view_array(m.data(), 3, 3);
    gsl_vector_view shortTau = gsl_vector_view_array(t.data(), 2);
    gsl_vector_view norm = gsl_vector_view_array(n.data(), 3);
    gsl_permutation* p = gsl_permutation_alloc(3);
    int sign = 0;
    // A 3 x 3 matrix needs three tau elements and gets two.
    EXPECT_EQ(gsl_linalg_QRPT_decomp(&a.matrix, &shortTau.vector, p, &sign, &norm.vector), GSL_EBADLEN);
    gsl_vector_view v = gsl_vector_view_array(t.data(), 2);
    gsl_vector_view tau = gsl_vector_view_array(n.data(), 3);
    EXPECT_EQ(gsl_linalg_QR_QTvec(&a.matrix, &tau.vector, &v.vector), GSL_EBADLEN);
    gsl_permutation_free(p);
    // The handler is global to the process, so the previous one is put back for whatever runs
    // next.
    gsl_set_error_handler(previous);
}

TEST(GslLinearAlgebra, NormIsTheLibrarysBitForBit) {
    using Norm = double (*)(const gsl_vector*);
    const auto libraryNorm = Library<Norm>("gsl_blas_dnrm2");
    ASSERT_NE(libraryNorm, nullptr);
    ASSERT_NE(reinterpret_cast<void*>(libraryNorm), reinterpret_cast<void*>(&gsl_blas_dnrm2));
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> uniform(-2.0, 2.0);
    const std::vector<std::vector<double>> vectors = {
        {},
        {-3.5},
        {0.0, 0.0, 0.0},
        {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0},
        {9.0, -8.0, 7.0, 0.0, -5.0, 4.0, 3.0, 2.0, 1.0},
        {1e-300, 3e-310, -2e-300, 1e300, 0.0, 7.0},
        {0.1, 0.2, 0.30000000000000004, -0.1, 1e-17},
    };
    std::vector<std::vector<double>> all = vectors;
    // A rounding slip in the rescaling shows in a few percent of such vectors only: many of them.
    for (int n = 2; n <= 40 * 20; n += 3) {
        // Lengths run from 2 to 41. The step of 3 shares no factor with 40, so every length in
        // that range occurs.
        std::vector<double> x(static_cast<std::size_t>(2 + n % 40));
        // The power of ten lies between -6 and 6, so elements of one vector differ widely in size
        // and the largest so far changes often.
        for (double& e : x) e = uniform(random) * std::pow(10.0, 3.0 * uniform(random));
        all.push_back(x);
        // Every element a new largest one: the sum is rescaled at each step.
        std::sort(x.begin(), x.end(), [](double p, double q) { return std::fabs(p) < std::fabs(q); });
        all.push_back(x);
    }
    for (const auto& x : all) {
        // The header is filled by hand so that the empty vector takes the same path. It borrows
        // the storage of x and owns nothing, so there is nothing to free.
        gsl_vector v0{};
        v0.size = x.size();
        v0.stride = 1;
        v0.data = const_cast<double*>(x.data());
        const gsl_vector* v = &v0;
        EXPECT_TRUE(SameBits({gsl_blas_dnrm2(v)}, {libraryNorm(v)})) << x.size() << " elements";
        if (x.size() >= 4) {
            // Uses elements 0, 3, 6 and so on: nine elements give a vector of three. The size
            // check above keeps its length at one or more.
            const gsl_vector_const_view strided = gsl_vector_const_view_array_with_stride(x.data(), 3, x.size() / 3);
            EXPECT_TRUE(SameBits({gsl_blas_dnrm2(&strided.vector)}, {libraryNorm(&strided.vector)})) << x.size() << " elements, stride 3";
        }
    }
}

}  // namespace
}  // namespace lumora
