// A result file of an assay family opened in archive mode through the analysis frame's open
// dialog and analysed by itself, in the interface language of the test; the frame's boxes are
// kept instead of shown.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/zentrivo/main_form.h"
#include "support/family_runs.h"
#include "support/test_support.h"
#include "workspace/ui/analysis_pcr.h"
#include "workspace/ui/result_grid_view.h"

namespace lumora::test {

class ResultPagesFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The main window in archive mode with the run opened and analysed in language `idLang`.
    TAnalysisPCR& Open(const FamilyRun& run, int idLang);

    // What the grid's painter writes into a cell.
    static std::string Painted(const ui::ResultGridView& view, int col, int row);
    static bool PageShown(const TAnalysisPCR& frame, const QWidget* page);

    TempDir dir_;
    std::string file_;
    std::unique_ptr<TMainForm> form_;
    std::vector<std::string> boxes_;
};

}  // namespace lumora::test
