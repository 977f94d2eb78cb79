/*
 * Keeps the member names of a multi-test and the ticks of its candidate list in step.
 * MultiTestCandidates derives ticks from the names, KeepCheckedMembers drops names without a
 * ticked candidate, and ApplyCandidateTicks carries tick changes back into the list and its
 * selected line. Candidates refer to tests by index into the working table, so they must be
 * rebuilt when its entries move.
 */
#include "testdefs/test_editor_multi.h"

#include <algorithm>

#include "platform/codepage.h"
#include "testdefs/test_kinds.h"

namespace lumora {

int32_t MultiTestAnalysisKind(int k, int32_t current) {
    switch (k) {
        case 0: return TestKind::SnpMeltingEarly;
        case 1: return TestKind::Qualitative;
        case 2: return TestKind::CpAll;
        default: return current;
    }
}

// This is wider than the kind MultiTestAnalysisKind returns: k 0 takes three melting kinds, and k
// 1 takes Relative1 beside Qualitative.
bool IsEligibleMemberKind(int k, int32_t memberKind) {
    switch (k) {
        case 0:
            return memberKind == TestKind::SnpMeltingEarly || memberKind == TestKind::SnpMeltingStandards ||
                   memberKind == TestKind::SnpMelting;
        case 1: return memberKind == TestKind::Qualitative || memberKind == TestKind::Relative1;
        case 2: return memberKind == TestKind::CpAll;
        default: return false;
    }
}

std::vector<MultiTestCandidate> MultiTestCandidates(const TestTable& working, int entries, int k,
                                                    const std::vector<std::string>& members) {
    std::vector<MultiTestCandidate> candidates;
    for (int i = 0; i < entries && i < MaxTests; ++i) {
        const TEST_INFO& t = working[i];
        // Skipping multi-tests makes a candidate's position differ from its table index, so look
        // tests up through Entry.
        if (t.Multi_Test) continue;
        MultiTestCandidate c;
        c.Entry = i;
        c.Enabled = IsEligibleMemberKind(k, t.Type_Analysis);
        // A member of an unsuitable kind is left unticked, and KeepCheckedMembers then removes it
        // from the list.
        c.Checked = c.Enabled && std::find(members.begin(), members.end(), t.Name_Test) != members.end();
        candidates.push_back(c);
    }
    return candidates;
}

std::vector<std::string> KeepCheckedMembers(const std::vector<std::string>& members,
                                            const std::vector<MultiTestCandidate>& candidates,
                                            const TestTable& working) {
    std::vector<std::string> kept;
    for (const auto& name : members) {
        const auto first = std::find_if(candidates.begin(), candidates.end(), [&](const MultiTestCandidate& c) {
            return platform::EqualNoCaseUtf8(working[c.Entry].Name_Test, name);
        });
        if (first != candidates.end() && first->Checked) kept.push_back(name);
    }
    return kept;
}

void ApplyCandidateTicks(std::vector<std::string>& members, int& selected,
                         const std::vector<MultiTestCandidate>& candidates, const TestTable& working) {
    for (const MultiTestCandidate& c : candidates) {
        // Disabled candidates are passed over, so a member of an unsuitable kind stays in the list
        // here.
        if (!c.Enabled) continue;
        const std::string& name = working[c.Entry].Name_Test;
        const auto at = std::find_if(members.begin(), members.end(),
                                     [&](const std::string& m) { return platform::EqualNoCaseUtf8(m, name); });
        if (c.Checked && at == members.end()) {
            members.push_back(name);
            selected = static_cast<int>(members.size()) - 1;
        } else if (!c.Checked && at != members.end()) {
            const int p = static_cast<int>(at - members.begin());
            members.erase(at);
            if (selected == p) selected = -1;
            else if (selected > p) --selected;
            if (selected < 0 && !members.empty()) selected = 0;
        }
    }
    // Removing the last member leaves no line to select, whatever value came in.
    if (members.empty()) selected = -1;
}

std::string MemberListText(const std::vector<std::string>& members) {
    std::string text;
    for (const auto& m : members) text += m + "\r\n";
    return text;
}

bool TestsHaveSameProgram(const std::vector<std::string>& names, const TestTable& table, int count) {
    std::string reference;
    for (size_t i = 0; i < names.size(); ++i) {
        const TEST_INFO* found = nullptr;
        for (int j = 0; j < count && j < MaxTests && !found; ++j)
            if (table[j].Name_Test == names[i]) found = &table[j];
        // A name without an entry is skipped and does not count as a difference.
        if (!found) continue;
        if (i == 0) reference = found->Text_Program;
        else if (found->Text_Program != reference) return false;
    }
    return true;
}

}  // namespace lumora
