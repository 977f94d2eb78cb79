// SVD smoothing of melting-curve derivatives and their match against reference curves: the
// algorithms behind the Skelvane library's one export.
#pragma once

#include <utility>
#include <vector>

namespace lumora::svd {

inline constexpr int kWindow = 12;

// First left singular vector of the trajectory matrix X[i][j] = y[i + j] (n - L + 1 rows, L
// columns), oriented so that a curve whose largest magnitude is negative and lies after index
// 10 is turned over. Empty for fewer than L + 1 values.
//
// The vector is computed from the L x L Gram matrix; where that leaves the orientation or the
// accuracy open (a near-degenerate top singular value, or an extreme within the first eleven
// values), the full decomposition of X decides. Both give the same result within 1e-9.
std::vector<double> SmoothBySvd(const std::vector<double>& y, int window = kWindow);

// The same through the full singular value decomposition of X only (the reference the fast
// path is checked against).
std::vector<double> SmoothBySvdFull(const std::vector<double>& y, int window = kWindow);

// Mean and sample standard deviation; out = (x - mean) / sd when sd > 0, else out unchanged.
void StandardiseVector(const std::vector<double>& in, std::vector<double>& out);

// Arc-length centroid of the polyline (x_i, y_i), each segment weighted at its start point;
// (0, 0) when the polyline has no length.
std::pair<double, double> Centroid(const std::vector<double>& x, const std::vector<double>& y);

// The overlapping parts of two curves that start at different abscissas: see MatchCurve.
std::pair<std::vector<double>, std::vector<double>> Overlap(const std::vector<double>& xa, const std::vector<double>& ya,
                                                            const std::vector<double>& xb, const std::vector<double>& yb);

// Pearson correlation of u and v (v taken at the length of u, padded with 0); 0 when either
// has no spread.
double Correlation(const std::vector<double>& u, std::vector<double> v);

struct MatchResult {
    double match = 0.0;      // best cubed correlation over the trial shifts
    double distance = 0.0;   // distance of the centroids
    std::pair<double, double> tubeCentroid;
    std::pair<double, double> referenceCentroid;
};

// Compares the tube's standardised curve r with a standardised reference s over the common
// standardised abscissa t.
MatchResult MatchCurve(const std::vector<double>& t, const std::vector<double>& r, const std::vector<double>& s);

// The whole comparison of the tube's curve c0 with the references c1, c2, c3.
void MainSvd(const std::vector<double>& c0, const std::vector<double>& c1, const std::vector<double>& c2,
             const std::vector<double>& c3, double* resA, double* resB, double* resC);

}  // namespace lumora::svd
