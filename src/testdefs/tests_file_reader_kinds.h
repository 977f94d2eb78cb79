// The keys of one test kind inside a single-test section: melting and polymorphism keys,
// standards, biocenosis keys and the family packages (the last step of reading a section).
#pragma once

#include <string>

#include "testdefs/test_info.h"
#include "testdefs/test_kinds.h"
#include "testdefs/tests_file_values.h"

namespace lumora {

// Reads the kind-specific keys into the test whose common keys were just read. Throws
// TestsFileError naming the section and the key for a value the program cannot hold (a
// tube count outside 0..384).
void ReadKindKeys(const IniSectionView& section, const std::string& sectionName, const ProtocolTexts& texts,
                  TEST_INFO& test);

// Key of a border row of the biocenosis table ("Biocenose_BorderColor_№" + row, in 1251).
std::string BorderRowKey(int row);

}  // namespace lumora
