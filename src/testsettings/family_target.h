// Where a family settings dialog writes on Apply: with tag 1 into the test editor's record,
// with tag 2 into the held copies of the analysis-parameters dialog; any other tag writes
// nothing.
#pragma once

#include "testdefs/test_info.h"
#include "testsettings/held_settings.h"

namespace lumora {

namespace FamilyTag {
inline constexpr int Editor = 1;
inline constexpr int Parameters = 2;
}  // namespace FamilyTag

struct FamilyTarget {
    int Tag = 0;
    TEST_INFO* EditorTest = nullptr;  // tag 1: the editor copy's record TestIndex
    HeldSettings* Held = nullptr;     // tag 2
    // The record the tag writes into (the held copy of the test with tag 2); nullptr for any
    // other tag or a target not given.
    TEST_INFO* Record() const {
        if (Tag == FamilyTag::Editor) return EditorTest;
        if (Tag == FamilyTag::Parameters && Held) return &Held->Test;
        return nullptr;
    }
};

}  // namespace lumora
