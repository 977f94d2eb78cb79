// Logistic fit engine: fits y(x) = a / (1 + exp((x0 - x) / b)) to a short run of points by
// weighted non-linear least squares: the steps of GSL's scaled Levenberg-Marquardt solver
// (lmsder), bit for bit, on the elements directly.
#pragma once

#include <array>
#include <functional>

namespace lumora {

class PcrFit {
public:
    static constexpr int kMaxPoints = 1024;

    PcrFit();
    ~PcrFit();
    PcrFit(const PcrFit&) = delete;
    PcrFit& operator=(const PcrFit&) = delete;

    // Loads n points y[0..n-1] at abscissas xFirst, xFirst + 1, ...; point i gets the sigma
    // `sigma` up to i = 12 and sigma x (i - 12) beyond (far points are trusted less).
    // Returns -1 when n exceeds kMaxPoints or is below 1, else 0.
    int SetData(int n, const double* y, double sigma, int xFirst);

    // Fits from the start values (a, x0, b). Returns 0 when the solver ran to convergence or
    // to its iteration limit, -1 when the fit failed: no data, a solver that cannot be set
    // up, or a step that ended on an error status (a range error of the model, no progress).
    // Steps that stop because the tolerance has reached machine precision count as converged.
    // chi2 receives norm(residual)^2 / (n - 3), or -1.0 when n is 3 or the norm is 10000 or
    // more (no usable residual; the caller treats that as a failed fit).
    //
    // A caller that needs the outcome only when it can matter may pass giveUp: it is asked with
    // the residual norm reached after every 32nd step (fits that converge are almost all done
    // after 32), and when it answers true the fit stops and Fit returns kGivenUp.
    using GiveUpTest = std::function<bool(double residualNorm)>;
    static constexpr int kGivenUp = 1;
    int Fit(double& chi2, double a, double x0, double b, const GiveUpTest* giveUp = nullptr);

    // Fitted parameter i (0 a, 1 x0, 2 b) and its standard error from the covariance matrix.
    double Param(int i) const;
    double ParamError(int i) const;

    // GSL status of the last solver step (0 when the last step succeeded).
    int LastStatus() const { return lastStatus_; }
    int Iterations() const { return iterations_; }

private:
    // Only the first n_ entries are ever read.
    std::array<double, kMaxPoints> y_;
    std::array<double, kMaxPoints> sigma_;
    int n_ = 0;
    int xFirst_ = 0;
    std::array<double, 3> params_{};
    std::array<double, 9> covar_{};
    int lastStatus_ = 0;
    int iterations_ = 0;
};

}  // namespace lumora
