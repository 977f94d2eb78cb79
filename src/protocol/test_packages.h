// What the protocol reads of a test's family package: the kind sets that choose the grid and
// the tubes per sample, the tube list and the colour list of a package.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "testdefs/test_info.h"
#include "testdefs/test_kinds.h"

namespace lumora {

// The multi-test pseudo-kind the add-test dialog gives a multi-test of Type_MultiTest 2.
inline constexpr int32_t kMultiTestCpAllKind = 0x20001;

// Family kinds: their blocks go to the biocenosis grid and a sample takes N rows.
bool IsFamilyKind(int32_t kind);
// Package kinds: the tube's probe combination is a line of the package's Tube_Names.
bool IsPackageTubeKind(int32_t kind);
// Family kinds whose controls take N rows (all but RhD and gender).
bool IsControlKindWithTubes(int32_t kind);
bool IsHlaKind(int32_t kind);

// The package's colour text (hexadecimal numbers separated by blanks), empty for other kinds.
std::string PackageColorText(const TEST_INFO& test);
// Count_tubes of the package (CpAll package for a CpAll test); 0 for other kinds.
int PackageTubeCount(const TEST_INFO& test);
// Item n (from 0) of a colour text read as hexadecimal; kNoTubeColor when missing or unreadable.
int32_t PackageColor(const std::string& colorText, int n);

// The names of line `line` of a tube list split at ";" (a last empty item after a closing
// ";" dropped); empty when the list has no such line.
std::vector<std::string> TubeLineNames(const std::string& tubeNames, int line);

// Tubes per sample of a family test as the add-test dialog counts them: Count_tubes of its
// package, for a biocenosis test 4, 8, 24 or 16 by Num_Biocenose; 0 for any other kind.
int FamilyTubesPerSample(const TEST_INFO& test);

}  // namespace lumora
