// The multi-test page of the test editor without its window: the kind of a multi-test and the
// member kinds it takes, the candidate tests with their ticks, the member list kept in step
// with them, and the check that the members share one amplification program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "testdefs/test_info.h"

namespace lumora {

// Multi-test kind k (0 melting polymorphisms, 1 qualitative, 2 CpAll): the TestKind of the
// multi-test; `current` for any other k.
int32_t MultiTestAnalysisKind(int k, int32_t current);
// Whether a test of memberKind may be a member of a multi-test of kind k.
bool IsEligibleMemberKind(int k, int32_t memberKind);

// One item of the candidate list: the working-table entry (the item's text is its index).
struct MultiTestCandidate {
    int Entry = 0;
    bool Enabled = false;
    bool Checked = false;
};
// Every entry below `entries` that is not a multi-test; those of an eligible kind enabled and
// checked when the member list names them (exact names, as the list stores them).
std::vector<MultiTestCandidate> MultiTestCandidates(const TestTable& working, int entries, int k,
                                                    const std::vector<std::string>& members);
// The member list without the names that no candidate bears, or whose first candidate of that
// name (letter case ignored) is not checked.
std::vector<std::string> KeepCheckedMembers(const std::vector<std::string>& members,
                                            const std::vector<MultiTestCandidate>& candidates,
                                            const TestTable& working);
// A tick change applied to the member list: a checked candidate not yet a member is appended
// (and becomes the selected line), an unchecked one that is a member is removed (the selection
// falling back to line 0 when it was lost); the order of the others is kept.
void ApplyCandidateTicks(std::vector<std::string>& members, int& selected,
                         const std::vector<MultiTestCandidate>& candidates, const TestTable& working);
// Multi_Text of a member list: every name followed by CR-LF.
std::string MemberListText(const std::vector<std::string>& members);

// True when every name that some entry among the first count bears (the first entry of that
// exact name) has the program of the first name's entry; an empty list is true.
bool TestsHaveSameProgram(const std::vector<std::string>& names, const TestTable& table, int count);

}  // namespace lumora
