// The test list dialog and the new-name dialog without their windows: the dialog's working
// table, the order its list keeps, deleting a test (and its place in multi-tests), the version
// of a new test and the record a new test or a copy starts from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "testdefs/test_info.h"
#include "testdefs/tests_file_context.h"

namespace lumora {

// The test list dialog's working copy of the test table; list entry i is always entry i.
extern TestTable EditTest_Test_Table;

// Multi-tests among the first count entries (other than entry `except`) whose member list
// holds the name (letter case ignored), in list order.
std::vector<int> MultiTestsWithMember(const TestTable& working, int count, const std::string& name, int except);
// The member list of a multi-test without the name (every line equal to it, letter case
// ignored), each remaining line followed by CR-LF.
std::string MemberListWithout(const std::string& multiText, const std::string& name);
// A multi-test names its members without their versions and finds each in the first entry of
// that name (letter case ignored): true when a member `name` means entry `entry`, whose name
// is or was `name` (no entry before it bears the name).
bool MembersOfNameMean(const TestTable& working, int count, const std::string& name, int entry);
// A test renamed from `from` to `to`: when the multi-tests' members of the old name meant it,
// every multi-test among the first count entries (other than entry `except`) lists it by its new
// name (lines equal to the old one, letter case ignored); members that meant another version of
// the old name keep it.
void RenameMultiTestMember(TestTable& working, int count, const std::string& from, const std::string& to, int except);
// Entry `index` removed: the entries after it move down one place (the last slot keeps what it
// held).
void RemoveTestEntry(TestTable& working, int count, int index);

// A name taken by an entry among the first count. Names compare as the file's section names
// do (letter case and surrounding blanks ignored): "a v1.0" and "A v1.0" would be one section.
bool TestNameTaken(const TestTable& working, int count, const std::string& name);
// Version text of a new test of that name: "v1.0" for a name not yet used, else one tenth
// above the highest version of the name (names compared as TestNameTaken does) (at least 1.1; a version that holds no number after
// its first character counts as 10.0), written "v%3.1lf".
std::string NextTestVersion(const TestTable& working, int count, const std::string& name);
// Where the list places a new test: before the first entry whose section name ("name
// version") sorts after the new one, as the reader orders the file's sections.
int PlaceOfNewTest(const TestTable& working, int count, const std::string& name, const std::string& version);
// Room at `index`: entries index..count-1 move up one place (count < 384).
void MakeRoomForTest(TestTable& working, int count, int index);

// A new test: the record the file reader makes of a section with the name alone, then the
// values of a new test (a qualitative test of channels Fam and Hex, or an empty multi-test),
// the analysis preferences of the program, name, version and "..." as its description.
TEST_INFO NewTestRecord(const std::string& name, const std::string& version, bool multiTest,
                        const TestsFileContext& context);
// A copy of a test under a new name and version: every field the source's (its signature
// included) but the melting temperatures (0.0) and the allele names (empty).
TEST_INFO CopiedTestRecord(const TEST_INFO& source, const std::string& name, const std::string& version);

}  // namespace lumora
