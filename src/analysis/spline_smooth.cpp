#include "analysis/spline_smooth.h"

#include <interpolation.h>

namespace lumora {

bool SplineSmooth(double* y, int n) {
    if (n < 2) return true;
    const int basis = n / 2 - 1 < 4 ? 4 : n / 2 - 1;
    alglib::real_1d_array x, values, weights, xc, yc;
    alglib::integer_1d_array dc;
    x.setlength(n);
    values.setlength(n);
    weights.setlength(n);
    for (int i = 0; i < n; ++i) {
        x[i] = i;
        values[i] = y[i];
        weights[i] = 1.0;
    }
    try {
        alglib::ae_int_t info = 0;
        alglib::spline1dinterpolant spline;
        alglib::spline1dfitreport report;
        alglib::spline1dfitcubicwc(x, values, weights, n, xc, yc, dc, 0, basis, info, spline, report);
        if (info <= 0) return true;
        for (int i = 0; i < n; ++i) y[i] = alglib::spline1dcalc(spline, i);
    } catch (const alglib::ap_error&) {
        // A curve the spline cannot fit keeps its values.
    }
    return true;
}

}  // namespace lumora
