// The Skelvane library's single export. The caller owns all seven buffers; the library only
// reads the four curves and writes the three result arrays.
#include "svdlib/svd_smoothing.h"

#include <vector>

extern "C" __attribute__((visibility("default"))) void _main_svd(const std::vector<double>* c0,
                                                                 const std::vector<double>* c1,
                                                                 const std::vector<double>* c2,
                                                                 const std::vector<double>* c3, double* resA,
                                                                 double* resB, double* resC) {
    if (c0 == nullptr || c1 == nullptr || c2 == nullptr || c3 == nullptr || resA == nullptr || resB == nullptr ||
        resC == nullptr) {
        return;
    }
    try {
        lumora::svd::MainSvd(*c0, *c1, *c2, *c3, resA, resB, resC);
    } catch (...) {
        // Nothing crosses the boundary; the caller cleared the results before the call.
    }
}
