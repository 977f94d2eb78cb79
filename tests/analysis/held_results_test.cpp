// The results of the benchmark plate held bit for bit: work that makes the analysis cheaper
// (how the fits are spread over threads, what is skipped) must leave every result as it is.
// The digest covers every result the analysis writes; the sample shows which values moved.
#include "analysis/analysis_driver.h"
#include "analysis/support/synthetic_run.h"

#include <gtest/gtest.h>

#include <bit>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>

namespace lumora {
namespace {

std::uint64_t Bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// One expected row of the sample. The rows are filled by position, so the order of the fields
// here, the values in kHeld and the arguments in Describe must change together.
struct HeldCurve {
    // Index into the 5 * 96 = 480 curves of the frame, used directly as the subscript of the
    // result arrays.
    int Curve;
    int Validity;
    // Bit patterns of doubles. Start is compared with the frame's CtEstimate, Ct and Cp with its
    // CtValue and CpValue, and the other five with RunFitParameters.
    std::uint64_t Ct, Cp, Start, A, X0, B, Chi2, RelErr;
};

// Digest and sample (every 23rd curve: Ct, Cp, start, a, x0, b, chi2, relative error as bits)
// taken before the fits were spread over threads one candidate at a time.
constexpr std::uint64_t kPlateDigest = 0x5f6970a2c904c59eULL;
// The 21 rows run from curve 0 to curve 460 in steps of 23. Since 23 and 96 share no factor, the
// rows fall on 21 different positions within the groups of 96. Two consecutive rows therefore
// never repeat a position, which a step such as 24 would do after four rows.
constexpr HeldCurve kHeld[] = {
    {0, 0, 0x402cc0d39cbe7e02ULL, 0x402aeb3453ef77e0ULL, 0x4024000000000000ULL, 0x40b3e8a6e151829aULL, 0x402fed0b3d289ecfULL, 0x3ff2c0f491a33635ULL, 0x4005ff7046a8cd26ULL, 0x3f712232383627e5ULL},
    {23, -1, 0xbff0000000000000ULL, 0x0000000000000000ULL, 0x0000000000000000ULL, 0x0000000000000000ULL, 0x3ff0000000000000ULL, 0x3ff0000000000000ULL, 0x0000000000000000ULL, 0x0000000000000000ULL},
    {46, 0, 0x403c617b6aded3c4ULL, 0x403b70fdf1b4c8b1ULL, 0x403a000000000000ULL, 0x4092311e1c3f9bbdULL, 0x403e04cbd322bdd9ULL, 0x3ff34fddeb15534bULL, 0x3feff51377507fd1ULL, 0x3f820c120e997f28ULL},
    {69, 0, 0x4036c6150930e990ULL, 0x4035d51586c8f10aULL, 0x4033000000000000ULL, 0x40939cc7387bd685ULL, 0x4038d785f2570d66ULL, 0x3ff68aa5d9b4fc92ULL, 0x40111aeacdf39858ULL, 0x3f83451085d1da14ULL},
    {92, 0, 0x40323096dabe9a90ULL, 0x40313b24959f324eULL, 0x402c000000000000ULL, 0x4096d5e5a1ec75b1ULL, 0x4033f30214cc8816ULL, 0x3ff45e824607bbf7ULL, 0x400297d10a603fa1ULL, 0x3f70c7fdda519d76ULL},
    {115, 0, 0x402c89b1c627c12bULL, 0x402aad6eb5a01712ULL, 0x4024000000000000ULL, 0x40b3da6524c11a38ULL, 0x402fea4aa03edf39ULL, 0x3ff3a0b509269e36ULL, 0x4007f223f62020e5ULL, 0x3f6d39b6d9fb0fa3ULL},
    {138, -1, 0xbff0000000000000ULL, 0x0000000000000000ULL, 0x0000000000000000ULL, 0x0000000000000000ULL, 0x3ff0000000000000ULL, 0x3ff0000000000000ULL, 0x0000000000000000ULL, 0x0000000000000000ULL},
    {161, 0, 0x403c362c7bdedb93ULL, 0x403b427795d6032aULL, 0x4038000000000000ULL, 0x409254621304b139ULL, 0x403df8fb89b3a89aULL, 0x3ff453e87d43d971ULL, 0x401142aaacb08e66ULL, 0x3f7aa57e4d3af30dULL},
    {184, 0, 0x4036ab7ab5151ff5ULL, 0x4035bfe5f8e20b46ULL, 0x4033000000000000ULL, 0x409372cef1dc69cfULL, 0x4038d0ccc40f637eULL, 0x3ff6f98b62f6059fULL, 0x400d2af478710600ULL, 0x3f82c99cc9f600f3ULL},
    {207, 0, 0x4032f3324036c04aULL, 0x4031f781d8c48087ULL, 0x4030000000000000ULL, 0x4098246df6949a1bULL, 0x4034ef46c6045d7cULL, 0x3ff63a6818d6772cULL, 0x3ff83145fe132cd7ULL, 0x3f87df87599a82b3ULL},
    {230, 0, 0x402c6d5a33275628ULL, 0x402a8b4a62767d40ULL, 0x4024000000000000ULL, 0x40b4122ff491f856ULL, 0x402fff4abf9bbe3eULL, 0x3ff46ceae6bee947ULL, 0x3ff771ff1bed2263ULL, 0x3f687edeb9a803f6ULL},
    {253, -1, 0xbff0000000000000ULL, 0x0000000000000000ULL, 0x0000000000000000ULL, 0x0000000000000000ULL, 0x3ff0000000000000ULL, 0x3ff0000000000000ULL, 0x0000000000000000ULL, 0x0000000000000000ULL},
    {276, 0, 0x403c24cc4aa132e6ULL, 0x403b2e24885d89ddULL, 0x4039000000000000ULL, 0x40925611e4d92424ULL, 0x403dfbf4281a713dULL, 0x3ff5025f12a6942fULL, 0x40009c5dc98f9829ULL, 0x3f8161f8838a114cULL},
    {299, 0, 0x40383c7ff25df6f5ULL, 0x40374ea7d02f602eULL, 0x4035000000000000ULL, 0x4096e56af7ac39d0ULL, 0x403a017b72586341ULL, 0x3ff437f526c2a370ULL, 0x3ffd175e61f7283fULL, 0x3f76f3a85c3e08aaULL},
    {322, 0, 0x40329b5beb49e89cULL, 0x4031abd7006d9b49ULL, 0x402a000000000000ULL, 0x4097cae9ad1291acULL, 0x4034cbaab88d5e36ULL, 0x3ff7689ab50de11fULL, 0x3ff091f90eec9649ULL, 0x3f7f367332d0c1c6ULL},
    {345, 0, 0x402c5bdf37812322ULL, 0x402a77dd9e3203b0ULL, 0x4026000000000000ULL, 0x40b36cd34727b7ddULL, 0x402fed94bb0d011dULL, 0x3ff470f69aacd487ULL, 0x4013a7ddf30d5c68ULL, 0x3f813d3ce746674eULL},
    {368, -1, 0xbff0000000000000ULL, 0x0000000000000000ULL, 0x0000000000000000ULL, 0x0000000000000000ULL, 0x3ff0000000000000ULL, 0x3ff0000000000000ULL, 0x0000000000000000ULL, 0x0000000000000000ULL},
    {391, 0, 0x403d05aa633b0c9eULL, 0x403c026465c03a05ULL, 0x403b000000000000ULL, 0x40932f0ae13928cfULL, 0x403efed7efb30225ULL, 0x3ff65fe1162121d9ULL, 0x3ff0d11d58729922ULL, 0x3f955cdf7c392339ULL},
    {414, 0, 0x40383bf2bb62ee62ULL, 0x40374a04b0141f7bULL, 0x4036000000000000ULL, 0x40965d8f4633b607ULL, 0x403a046c7d8ab2ddULL, 0x3ff471906daaaa97ULL, 0x3feff9a7d6b5ffaeULL, 0x3f8905981214ab3fULL},
    {437, 0, 0x4032c42155b544d8ULL, 0x4031c8f7d0c027f6ULL, 0x4030000000000000ULL, 0x4097dfff4134b9bbULL, 0x4034ef1e82ef23abULL, 0x3ff794b1c5b7458dULL, 0x40062bb993648ccaULL, 0x3f8ccf4745a8a687ULL},
    {460, 0, 0x402c18fb1f03a7f0ULL, 0x402a22a264419b61ULL, 0x4024000000000000ULL, 0x40b3c2d91965a0b7ULL, 0x402fed38ecf397e2ULL, 0x3ff5b1ddb867c8ffULL, 0x3ff9878f1e10f4a8ULL, 0x3f75eb676041fa9eULL},
};

// Formats the present results of curve i as a row in the syntax of kHeld, so a failure message can
// be compared with the table character by character. The frame must already be analysed and i must
// lie within its curves.
std::string Describe(const AnalysisFrameData& frame, int i) {
    const FitParameterBlock& p = frame.RunFitParameters;
    const auto c = static_cast<std::size_t>(i);
    // A row needs well under 400 characters: the eight patterns take 23 each with prefix, suffix
    // and separator, 184 together, plus two integers and the braces. snprintf would cut a longer
    // row, not overrun the buffer.
    char line[400];
    // The PRIx64 macros supply the right length modifier for a 64-bit integer on each platform.
    // The padding to 16 digits keeps leading zeros, so zero is printed at full width as in the
    // table.
    std::snprintf(line, sizeof line,
                  "{%d, %d, 0x%016" PRIx64 "ULL, 0x%016" PRIx64 "ULL, 0x%016" PRIx64 "ULL, 0x%016" PRIx64 "ULL, 0x%016" PRIx64
                  "ULL, 0x%016" PRIx64 "ULL, 0x%016" PRIx64 "ULL, 0x%016" PRIx64 "ULL},",
                  i, frame.CurveValidity[c], Bits(frame.CtValue[c]), Bits(frame.CpValue[c]), Bits(frame.CtEstimate[c]),
                  Bits(p.a[c]), Bits(p.x0[c]), Bits(p.b[c]), Bits(p.chi2[c]), Bits(p.relErr[c]));
    return line;
}

TEST(HeldResults, BenchmarkPlateGivesTheResultsItGaveBeforeBitForBit) {
    // Both thread counts are held to the same constants, so the test also shows that one thread
    // and four agree with each other. A result that depended on the order in which fits finish
    // could pass with one thread and fail with four.
    for (int threads : {1, 4}) {
        // The run is built anew for each thread count because the analysis writes into the frame;
        // reusing it would let the second pass start from the results of the first. The comparison
        // relies on the synthetic run being the same each time.
        auto run = test::MakeSyntheticRun(test::PlateAmplificationSpec(96));
        test::ConvertSyntheticRun(run);
        AnalysisRequest request;
        request.Settings.Threads = threads;
        // 96 tubes in 8 rows of 12. These settings are part of what the constants stand for, so
        // changing one of them calls for new expected values.
        request.Settings.Plate = {96, 8, 12};
        request.Settings.UseDSignal = true;
        request.Settings.DeltaPercent = 20;
        request.Tests.resize(1);
        // An analysis that did not run leaves nothing worth comparing, so the assertion ends the
        // test here instead of reporting a mismatch for each row.
        ASSERT_TRUE(Make_Analysis(*run.Frame, run.Buffers, nullptr, request).Ran);
        const AnalysisFrameData& frame = *run.Frame;
        for (const HeldCurve& held : kHeld) {
            const auto c = static_cast<std::size_t>(held.Curve);
            const FitParameterBlock& p = frame.RunFitParameters;
            // All nine comparisons are joined into one flag so that a moved curve gives one
            // message with its complete new row, not a separate failure per field.
            const bool same = frame.CurveValidity[c] == held.Validity && Bits(frame.CtValue[c]) == held.Ct &&
                              Bits(frame.CpValue[c]) == held.Cp && Bits(frame.CtEstimate[c]) == held.Start &&
                              Bits(p.a[c]) == held.A && Bits(p.x0[c]) == held.X0 && Bits(p.b[c]) == held.B &&
                              Bits(p.chi2[c]) == held.Chi2 && Bits(p.relErr[c]) == held.RelErr;
            EXPECT_TRUE(same) << threads << " threads, now " << Describe(frame, held.Curve);
        }
        // The sample looks at 21 of 480 curves, so a change elsewhere shows up here alone. The
        // digest in turn cannot tell which value moved, which is why both are kept.
        EXPECT_EQ(test::AmplificationDigest(frame, run.Buffers), kPlateDigest) << threads << " threads";
        // HasFailure covers the whole test so far. A failure with one thread therefore also prints
        // the rows of the pass with four, even if that pass matches.
        if (HasFailure()) {
            // Uses the same step as the table: the last index below 480 is 460, which gives the
            // same 21 curves in the same order.
            for (int i = 0; i < 5 * 96; i += 23) std::printf("%s\n", Describe(frame, i).c_str());
        }
    }
}

}  // namespace
}  // namespace lumora
