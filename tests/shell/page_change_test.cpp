/*
 * Checks when leaving a page asks about an unapplied protocol and what each answer leads to.
 * PageControl1Changing gets its state and a set of actions; here the actions are a recorder that
 * returns preset answers, so both the verdict and the order of calls can be compared.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/page_change.h"

namespace lumora {
namespace {

// The fields answer and applies are the preset replies, while calls collects what was invoked, in
// order.
class RecordingPageActions : public PageChangingActions {
public:
    CloseAnswer answer = CloseAnswer::Yes;
    bool applies = true;
    std::vector<std::string> calls;

    CloseAnswer AskProtocolChange() override {
        calls.push_back("ask");
        return answer;
    }
    bool ApplyProtocol() override {
        calls.push_back("apply");
        return applies;
    }
    void ReloadProtocol(bool nextRun) override { calls.push_back(nextRun ? "reload next run" : "reload analysis"); }
};

TEST(PageChange, TheAnswersToTheProtocolQuestion) {
    struct Case {
        PageChangingState state;
        CloseAnswer answer;
        bool applies;
        bool changes;
        std::vector<std::string> calls;
    };
    // The first two rows preset Cancel, which would block the change if the question were asked,
    // so their success shows that it is skipped. After No, the third state field selects the
    // reload: 2 for the next run, 3 for the analysis.
    const std::vector<Case> cases = {
        {{false, false, 1}, CloseAnswer::Cancel, true, true, {}},           // nothing unapplied
        {{true, true, 1}, CloseAnswer::Cancel, true, true, {}},             // pointer over the protocol tab
        {{true, false, 1}, CloseAnswer::Cancel, true, false, {"ask"}},
        {{true, false, 1}, CloseAnswer::Yes, true, true, {"ask", "apply"}},
        {{true, false, 1}, CloseAnswer::Yes, false, false, {"ask", "apply"}},  // refused: the page stays
        {{true, false, 2}, CloseAnswer::No, true, true, {"ask", "reload next run"}},
        {{true, false, 3}, CloseAnswer::No, true, true, {"ask", "reload analysis"}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        RecordingPageActions actions;
        actions.answer = c.answer;
        actions.applies = c.applies;
        EXPECT_EQ(PageControl1Changing(c.state, actions), c.changes) << "case " << i;
        EXPECT_EQ(actions.calls, c.calls) << "case " << i;
    }
}

}  // namespace
}  // namespace lumora
