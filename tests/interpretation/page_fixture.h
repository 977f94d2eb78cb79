// A small run for the result pages: a frame of a few tubes with their names, tests, channel
// roles and results set by the test, the grids the pages write and the records they leave.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "interpretation/result_table.h"

namespace lumora::test {

// Builds an eight-tube input whose values all start as absent, lets a test set the ones it needs,
// and passes it with five grids and the records to FillResultTable. The input points at the frame
// and the test table owned by the fixture, so edits made through the helpers are seen by the next
// Fill. A derived fixture has to run this SetUp before its own, since the frame and the table do
// not exist earlier.
inline const NumberSeparators kDot{".", ""};

class PageFixture : public ::testing::Test {
protected:
    void SetUp() override {
        frame = std::make_unique<AnalysisFrameData>();
        frame->TubeCount = 8;
        // -1 means no value, so a tube counts as risen only where a test sets a cycle.
        frame->CtValue.fill(-1.0);
        frame->CpValue.fill(-1.0);
        frame->ConcValue.fill(-1.0);
        for (int t = 0; t < 8; ++t) {
            frame->TubeName[static_cast<std::size_t>(t)] = "S" + std::to_string(t + 1);
            frame->Tube_Selected[static_cast<std::size_t>(t)] = 1;
            frame->TubeTest[static_cast<std::size_t>(t)] = 0;
        }
        for (ResultGrid* g : {&result, &additional, &mc, &bk, &pr}) {
            // Row 0 is the heading and tube t is written to row t + 1, hence nine rows for eight
            // tubes.
            g->Resize(9, 7);
            for (int r = 1; r <= 8; ++r) g->SetRowHeight(r, kResultRowHeight);
        }
        tests = std::make_unique<TestTable>();
        count = 1;
        input.Frame = frame.get();
        input.Tests = tests.get();
        input.CountTest = count;
        input.Channels = {0, 1};
        // Two rows of four wells: A1 to A4 are tubes 0 to 3, B1 to B4 are tubes 4 to 7.
        input.Plate = {8, 2, 4};
        input.Texts.Invalid = "INVALID";
        input.Texts.MultiLangValue = "ВК,IC\r\nКВМ,SCC\r\nМаркер,Marker\r\nОБМ,TBM";
        input.Separators = kDot;
    }

    std::vector<TestSettingsProblem> Fill(int type) {
        input.CurrentAnalysis = type;
        // Copied again here because a test may raise count after SetUp has run.
        input.CountTest = count;
        return FillResultTable(ResultGrids{&result, &additional, &mc, &bk, &pr}, *records, input);
    }

    std::size_t Cell(int channel, int tube) const { return static_cast<std::size_t>(frame->Cell(channel, tube)); }
    // The cycle is stored even when valid is false; only the flag differs.
    void SetCt(int channel, int tube, double ct, bool valid = true) {
        frame->CtValue[Cell(channel, tube)] = ct;
        frame->ChannelValid[Cell(channel, tube)] = valid ? 1 : 0;
    }
    // Sample groups in order: the comma-separated wells and the sample name of each.
    void SetGroups(const std::vector<std::pair<std::string, std::string>>& groups) {
        ReplicateGroupTables& g = frame->Replicates;
        // Must match the length of both lists, which are parallel: entry i of each describes group
        // i.
        g.ReplicateGroupCount = static_cast<int>(groups.size());
        g.ReplicateGroupWells.clear();
        g.ReplicateGroupSample.clear();
        for (const auto& [wells, name] : groups) {
            g.ReplicateGroupWells.push_back(wells);
            g.ReplicateGroupSample.push_back(name);
        }
    }
    // The index is the one TubeTest holds for a tube.
    TEST_INFO& Test(int i = 0) { return (*tests)[i]; }
    const BIOCENOSE_ANALYSIS& Record(int tube) const { return records->TubeResults[static_cast<std::size_t>(tube)]; }

    std::unique_ptr<AnalysisFrameData> frame;
    std::unique_ptr<TestTable> tests;
    int count = 1;
    ResultGrid result, additional, mc, bk, pr;
    std::unique_ptr<ResultRecords> records = std::make_unique<ResultRecords>();
    ResultTableInput input;
};

}  // namespace lumora::test
