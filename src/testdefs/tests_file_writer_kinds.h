// The keys of a single test's kind as the writer produces them: polymorphism and melting
// blocks, standards, correction coefficients, biocenosis keys and the family packages.
#pragma once

#include "testdefs/test_info.h"
#include "testdefs/tests_file_context.h"
#include "testdefs/tests_file_image.h"

namespace lumora {

void WriteKindKeys(const TEST_INFO& test, const TestsFileContext& context, TestsFileImage& image);

}  // namespace lumora
