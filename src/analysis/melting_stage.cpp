/*
 * Turns raw melting fluorescence into spline slopes and then into genotype verdicts, with the work
 * split over a thread pool by curve or by tube. Smoothing has to come first, because both calling
 * steps read the fine derivative it stores in the frame. Tests of kind 768 are judged from the
 * tube's curve and the test itself, while those of kind 784 are compared with three standards
 * through a library loaded at run time. That comparison can run twice: the best matching tubes of
 * the first pass supply new standards for the second. A worker writes results just to the slots of
 * its own curve or tube, which is why they take no lock.
 */
#include "analysis/melting_stage.h"

#include "analysis/melting_genotype.h"
#include "analysis/run_random.h"
#include "analysis/spline_smooth.h"
#include "analysis/svd_library.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

namespace lumora {

namespace {

constexpr const char* kLibraryMissing = "Impossible load Skelvane.dll!";
constexpr const char* kEntryMissing = "Impossible load main_svd function!";

// Built-in text of the message shown when a run has too few melting points for the spline fit.
constexpr const char* kTooFewPointsKey = "MeltingPointsTooFew_str";
constexpr const char* kTooFewPointsText =
    "Слишком мало точек кривой плавления для анализа (нужно не меньше 4); кривые плавления не анализировались.";

// A setting above 10 is replaced by the fallback and a negative one becomes 0: with a fallback of
// 5, 12 gives 5, 7 stays 7 and -3 gives 0.
int AreaCount(int value, int aboveTen) { return value > 10 ? aboveTen : std::max(0, value); }

// Sets the first `first` points to point `first` and the last `last` points to point
// n - 1 - last, each times its own factor 1 + scale x (10 - (r mod 20)).
void TreatEnds(double* y, int n, int first, int last, double scale, RunRandom& random) {
    // Point `first` must exist to be copied from, so an area covering the whole curve leaves the
    // front as it is. With scale 0.001 and a remainder of 3 the factor is 1 + 0.001 x 7 = 1.007.
    if (first > 0 && first < n) {
        for (int j = 0; j < first; ++j) y[j] = y[first] * (1.0 + scale * (10 - random.Next() % 20));
    }
    // For n = 50 and last = 1 the source is point 48 and only point 49 is rewritten. The front is
    // treated before the tail, so swapping the blocks would hand the random numbers to different
    // points.
    const int from = n - 1 - last;
    if (last > 0 && from >= 0) {
        for (int j = n - last; j < n; ++j) y[j] = y[from] * (1.0 + scale * (10 - random.Next() % 20));
    }
}

// Returns null when the tube's test index lies outside the list. The pointer refers into `tests`,
// so that vector must not change while it is used.
const AnalysisTest* TestOfTube(const AnalysisFrameData& frame, const std::vector<AnalysisTest>& tests, int tube) {
    const int test = frame.TubeTest[static_cast<std::size_t>(tube)];
    return test >= 0 && test < static_cast<int>(tests.size()) ? &tests[static_cast<std::size_t>(test)] : nullptr;
}

class MeltingStages {
public:
    MeltingStages(AnalysisFrameData& frame, RunBuffers& run, const AnalysisSettings& settings,
                  const std::vector<AnalysisTest>& tests, WorkerPool& pool, const AnalysisProgress& progress)
        : frame_(frame), run_(run), settings_(settings), tests_(tests), pool_(pool), progress_(progress),
          N_(frame.TubeCount), M_(frame.McPointsCount) {}

    // The size checks come before any stage because Smooth reads temp[1] and whole rows of five
    // channels by N_ tubes without further tests. On failure the frame is left untouched and the
    // warning is returned.
    MeltingStageOutput Run() {
        if (M_ < 4 || run_.McTemp.size() < static_cast<std::size_t>(M_) ||
            run_.McFluor.size() < static_cast<std::size_t>(5) * N_ * M_) {
            output_.Messages.push_back({AnalysisMessage::Kind::Warning, kTooFewPointsKey, kTooFewPointsText, -1});
            return output_;
        }
        Smooth();
        AutoGenotypes();
        StandardGenotypes();
        return output_;
    }

private:
    // Workers call this concurrently, so the lock keeps the callback from running twice at once.
    // The counter is raised before the lock is taken, so counts can arrive out of order.
    void Report(AnalysisStage stage, int done, int total) {
        if (!progress_) return;
        std::lock_guard lock(progressMutex_);
        progress_(stage, done, total);
    }
    // Curves are stored channel by channel, tube by tube. With 96 tubes and 50 points, channel 1
    // and tube 2 give row 98, which starts at 98 x 150 = 14700.
    const double* FineDerivative(int channel, int tube) const {
        return frame_.McFineDerivative.data() + (static_cast<std::size_t>(channel) * N_ + tube) * (3 * M_);
    }

    void Smooth();
    void AutoGenotypes();
    void StandardGenotypes();
    void StandardPass(const std::vector<AnalysisTest>& tests, MainSvdFunction mainSvd);
    std::vector<StandardRefinement> RefineStandards(const std::vector<int>& singleChannelTests,
                                                    const std::vector<AnalysisTest>& tests) const;

    AnalysisFrameData& frame_;
    RunBuffers& run_;
    const AnalysisSettings& settings_;
    const std::vector<AnalysisTest>& tests_;
    WorkerPool& pool_;
    const AnalysisProgress& progress_;
    std::mutex progressMutex_;
    int N_;
    int M_;
    MeltingStageOutput output_;
};

// Fills the fine grids in the frame and the derivatives in the run buffers. McDerivative and
// McDerivativeFiltered must already have room for M_ values per curve, since they are written in
// place.
void MeltingStages::Smooth() {
    const int curves = 5 * N_;
    const int fine = 3 * M_;
    const int basis = std::min(20, M_);
    const int first = AreaCount(settings_.McFirstArea, 5);
    const int last = AreaCount(settings_.McLastArea, 1);
    const double* temp = run_.McTemp.data();

    frame_.McFinePointsCount = fine;
    frame_.McFineTemp.assign(static_cast<std::size_t>(fine), 0.0);
    frame_.McFineFluor.assign(static_cast<std::size_t>(curves) * fine, 0.0);
    frame_.McFineDerivative.assign(static_cast<std::size_t>(curves) * fine, 0.0);
    // The fine step is a third of the first temperature interval, so the grid assumes evenly
    // spaced measurements. For 50 points from 60.0 in steps of 0.5 it ends at 60 + 149 / 6 =
    // 84.83, two fine steps past the last measured 84.5.
    const double h = (temp[1] - temp[0]) / 3.0;
    for (int j = 0; j < fine; ++j) frame_.McFineTemp[static_cast<std::size_t>(j)] = temp[0] + j * h;

    // One fit on the run's temperatures serves every curve: values and derivatives at the
    // measured temperatures and on the fine grid are fixed combinations of the curve's points.
    std::vector<double> points(temp, temp + M_);
    // The measured temperatures come first and the fine ones after them; the copies below split
    // the results at M_ and depend on this order.
    points.insert(points.end(), frame_.McFineTemp.begin(), frame_.McFineTemp.end());
    SplineSmoother smoother;
    smoother.Build(std::vector<double>(temp, temp + M_), basis, points);

    std::atomic<int> done{0};
    pool_.ParallelFor(static_cast<std::size_t>(curves), [&](std::size_t idx) {
        const int i = static_cast<int>(idx);
        // The generator is local to the curve and built from its index, so workers do not draw
        // from a common one.
        RunRandom random(RunRandom::kMeltingEdgeStream, i);
        const double* source = run_.McFluor.data() + static_cast<std::size_t>(i) * M_;
        // The end treatment changes points in place, so it works on a copy and the run's
        // fluorescence stays as measured.
        std::vector<double> y(source, source + M_);
        if (settings_.FirstPointMC) TreatEnds(y.data(), M_, first, last, 0.001, random);

        double* derivative = run_.McDerivative.data() + static_cast<std::size_t>(i) * M_;
        double* filtered = run_.McDerivativeFiltered.data() + static_cast<std::size_t>(i) * M_;
        double* fineFluor = frame_.McFineFluor.data() + static_cast<std::size_t>(i) * fine;
        double* fineDerivative = frame_.McFineDerivative.data() + static_cast<std::size_t>(i) * fine;
        if (smoother.Ready()) {
            std::vector<double> value(points.size());
            std::vector<double> slope(points.size());
            smoother.Apply(y.data(), value.data(), slope.data());
            std::copy(slope.begin(), slope.begin() + M_, derivative);
            // Both buffers start with the same slopes, but the end treatment below changes just
            // `derivative`; the filtered copy keeps the plain spline slope.
            std::copy(slope.begin(), slope.begin() + M_, filtered);
            std::copy(value.begin() + M_, value.end(), fineFluor);
            std::copy(slope.begin() + M_, slope.end(), fineDerivative);
        } else {
            // Without a usable fit the slopes are set to 0. The fine arrays need nothing here, as
            // they were zeroed when assigned.
            std::fill(derivative, derivative + M_, 0.0);
            std::fill(filtered, filtered + M_, 0.0);
        }
        if (settings_.FirstPointMC) {
            TreatEnds(derivative, M_, first, last, 0.01, random);
            // A measured point corresponds to three fine ones, so an area of 5 points covers 15
            // here.
            TreatEnds(fineDerivative, fine, 3 * first, 3 * last, 0.01, random);
        }
        Report(AnalysisStage::MeltingSmoothing, ++done, curves);
    });
}

// Verdicts of all tubes are cleared before the kind is checked, so a tube without a kind 768 test
// leaves this stage with empty texts instead of those of an earlier run.
void MeltingStages::AutoGenotypes() {
    const int fine = frame_.McFinePointsCount;
    std::atomic<int> done{0};
    pool_.ParallelFor(static_cast<std::size_t>(N_), [&](std::size_t idx) {
        const int t = static_cast<int>(idx);
        frame_.McAutoGenotype[idx].clear();
        frame_.McGenotype[idx].clear();
        const AnalysisTest* test = TestOfTube(frame_, tests_, t);
        if (test == nullptr || test->TestKind != 768) return;
        // The frame holds five channel blocks, so a setting outside 0 to 4 is pulled to the
        // nearest one rather than indexing past the data.
        const int channel = std::clamp(test->MeltCurve_auto.Channel, 0, 4);
        const AutoGenotypeResult result = AutoGenotype(FineDerivative(channel, t), frame_.McFineTemp.data(), fine, *test);
        frame_.McAutoGenotype[idx] = AutoGenotypeVerdict(result.code);
        frame_.McGenotype[idx] = frame_.McAutoGenotype[idx];
        Report(AnalysisStage::MeltingAutoGenotype, ++done, N_);
    });
}

// Compares each tube of kind 784 with the standards in `tests` and overwrites its verdict and
// match values, so a second call with refined standards fully replaces the first. Match values of
// other tubes are set to 0.
void MeltingStages::StandardPass(const std::vector<AnalysisTest>& tests, MainSvdFunction mainSvd) {
    const int fine = frame_.McFinePointsCount;
    std::atomic<int> done{0};
    pool_.ParallelFor(static_cast<std::size_t>(N_), [&](std::size_t idx) {
        const int t = static_cast<int>(idx);
        frame_.McStdMatch[idx].fill(0.0);
        const AnalysisTest* test = TestOfTube(frame_, tests, t);
        if (test == nullptr || test->TestKind != 784) return;
        frame_.McAutoGenotype[idx].clear();
        frame_.McGenotype[idx].clear();
        // Each channel owns three values in resA and resB and eight in resC; a channel missing
        // from the mask leaves its part at 0.
        double resA[6] = {0, 0, 0, 0, 0, 0};
        double resB[6] = {0, 0, 0, 0, 0, 0};
        double resC[16] = {};
        const int mask = test->MeltCurve_auto.ChannelMask;
        for (int ch = 0; ch < 2; ++ch) {
            if ((mask & (1 << ch)) == 0) continue;
            const double* curve = FineDerivative(ch, t);
            std::vector<double> c0(curve, curve + fine);
            auto standards = LoadStandardCurves(ch, *test);
            // The tube's curve and the first standard set the common length: the longer of the
            // two is cut, the other curves are cut or padded with 0 to it.
            if (standards[0].size() != c0.size()) {
                // With a tube curve of 150 points, a first standard of 140 and a second of 130,
                // all become 140 long and the second gains ten zeros.
                const std::size_t length = std::min(c0.size(), standards[0].size());
                c0.resize(length, 0.0);
                for (auto& s : standards) s.resize(length, 0.0);
            }
            // The library compares four equally long curves: a second or third standard of
            // another length still cuts all four to the shortest.
            std::size_t length = c0.size();
            // This matters when the first standard already fits: curves of 150, 150, 150 and 120
            // points are all cut to 120. After the branch above the lengths are equal and nothing
            // changes.
            for (const auto& s : standards) length = std::min(length, s.size());
            c0.resize(length);
            for (auto& s : standards) s.resize(length);
            mainSvd(&c0, &standards[0], &standards[1], &standards[2], resA + 3 * ch, resB + 3 * ch, resC + 8 * ch);
        }
        const int code = mask == 3 ? GenotypeTwoChannels(resA, resB, *test) : GenotypeOneChannel(resA, resB, *test);
        frame_.McAutoGenotype[idx] = StandardGenotypeVerdict(code);
        frame_.McGenotype[idx] = frame_.McAutoGenotype[idx];
        for (int j = 0; j < 6; ++j) {
            // Values 0 to 5 hold resA and 6 to 11 resB, both by channel and then standard.
            // RefineStandards reads them by the same offsets.
            frame_.McStdMatch[idx][static_cast<std::size_t>(j)] = resA[j];
            frame_.McStdMatch[idx][static_cast<std::size_t>(6 + j)] = resB[j];
        }
        std::copy(resC, resC + 16, frame_.McStdPoints[idx].begin());
        Report(AnalysisStage::MeltingStandards, ++done, N_);
    });
}

// For each test and verdict group, picks the tube with the highest resA / (resB + 1) and turns its
// fine derivative into the text of a new standard. It relies on the verdicts and match values of
// the pass just finished.
std::vector<StandardRefinement> MeltingStages::RefineStandards(const std::vector<int>& singleChannelTests,
                                                               const std::vector<AnalysisTest>& tests) const {
    std::vector<StandardRefinement> refinements;
    // The position in this list is also the standard's number within a channel, so the order
    // cannot be changed alone.
    const char* groups[3] = {"+-", "+", "-"};
    const int fine = frame_.McFinePointsCount;
    for (int testIndex : singleChannelTests) {
        const AnalysisTest& test = tests[static_cast<std::size_t>(testIndex)];
        // Tests with mask 3 are left out by the caller, so one channel is enough here.
        const int ch = test.MeltCurve_auto.ChannelMask == 1 ? 0 : 1;
        for (int g = 0; g < 3; ++g) {
            int members = 0;
            int bestTube = -1;
            double bestRatio = 0.0;
            for (int t = 0; t < N_; ++t) {
                if (frame_.TubeTest[static_cast<std::size_t>(t)] != testIndex || frame_.McAutoGenotype[static_cast<std::size_t>(t)] != groups[g]) {
                    continue;
                }
                ++members;
                const auto& match = frame_.McStdMatch[static_cast<std::size_t>(t)];
                const double ratio = match[static_cast<std::size_t>(3 * ch + g)] / (match[static_cast<std::size_t>(6 + 3 * ch + g)] + 1.0);
                // The first member is taken whatever its ratio, and a tie keeps the lower tube.
                // Values 0.9 and 0.5 give 0.6, which loses to 0.8 and 0 with 0.8.
                if (bestTube < 0 || ratio > bestRatio) {
                    bestTube = t;
                    bestRatio = ratio;
                }
            }
            // A group needs two tubes before it replaces a standard. This also stops an empty
            // group, whose bestTube is still -1, from reaching FineDerivative.
            if (members <= 1) continue;
            refinements.push_back({testIndex, 3 * ch + g, bestTube, FormatStandardText(FineDerivative(ch, bestTube), fine)});
        }
    }
    return refinements;
}

void MeltingStages::StandardGenotypes() {
    for (int t = 0; t < N_; ++t) frame_.McStdPoints[static_cast<std::size_t>(t)].fill(0.0);
    bool any = false;
    for (int t = 0; t < N_ && !any; ++t) {
        const AnalysisTest* test = TestOfTube(frame_, tests_, t);
        any = test != nullptr && test->TestKind == 784;
    }
    // The library is looked for only when some tube needs it, so other runs get no message about
    // its absence.
    if (!any) return;

    const auto path = settings_.SvdLibraryPath.empty() ? DefaultSvdLibraryPath() : settings_.SvdLibraryPath;
    SvdLibrary library(path);
    if (library.State() == SvdLibrary::Status::LibraryMissing) {
        // The tubes of kind 784 keep the empty verdicts that AutoGenotypes left.
        output_.Messages.push_back({AnalysisMessage::Kind::Error, "", kLibraryMissing, -1});
        return;
    }
    if (library.State() == SvdLibrary::Status::EntryMissing) {
        output_.Messages.push_back({AnalysisMessage::Kind::Error, "", kEntryMissing, -1});
        return;
    }

    // Declared outside the loop because `tests` points to it during the second pass.
    std::vector<AnalysisTest> refined;
    const std::vector<AnalysisTest>* tests = &tests_;
    for (int pass = 0; pass < 2; ++pass) {
        StandardPass(*tests, library.MainSvd());
        if (pass == 1) break;
        std::vector<int> singleChannel;
        for (int t = 0; t < N_; ++t) {
            const AnalysisTest* test = TestOfTube(frame_, *tests, t);
            if (test == nullptr || test->TestKind != 784 || test->MeltCurve_auto.ChannelMask == 3) continue;
            const int index = frame_.TubeTest[static_cast<std::size_t>(t)];
            // Many tubes can share a test; listing it once keeps its refinements from being added
            // repeatedly.
            if (std::find(singleChannel.begin(), singleChannel.end(), index) == singleChannel.end()) singleChannel.push_back(index);
        }
        auto refinements = RefineStandards(singleChannel, *tests);
        // With unchanged standards a second pass would only repeat the first.
        if (refinements.empty()) break;
        // Refinements go into a copy, so the caller's tests keep their own standards; the caller
        // receives the changes through the output.
        refined = tests_;
        ApplyRefinements(refined, refinements);
        tests = &refined;
        output_.Refinements = std::move(refinements);
    }
}

}  // namespace

MeltingStageOutput RunMeltingStages(AnalysisFrameData& frame, RunBuffers& run, const AnalysisSettings& settings,
                                    const std::vector<AnalysisTest>& tests, WorkerPool& pool,
                                    const AnalysisProgress& progress) {
    MeltingStages stages(frame, run, settings, tests, pool, progress);
    return stages.Run();
}

// Entries whose test or standard number is out of range are skipped. If two name the same
// standard, the later one stays.
void ApplyRefinements(std::vector<AnalysisTest>& tests, const std::vector<StandardRefinement>& refinements) {
    for (const auto& r : refinements) {
        if (r.Test < 0 || r.Test >= static_cast<int>(tests.size()) || r.Standard < 0 || r.Standard > 5) continue;
        tests[static_cast<std::size_t>(r.Test)].MeltCurve_auto.Texts[static_cast<std::size_t>(r.Standard)] = r.Text;
    }
}

}  // namespace lumora
