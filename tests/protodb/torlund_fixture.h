// Test fixture of the library's tests: each test works in a fresh current directory, where
// the library writes Torlund.log, and reads that log back as messages.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace lumora::test {

class TorlundTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The message part of each log line (after the time and the source place).
    std::vector<std::string> LogMessages() const;
    std::string LogText() const;
    bool LogHas(const std::string& message) const;
    // Empties the log, so that a check sees only what follows.
    void ClearLog() const;

    TempDir dir_;
    std::filesystem::path previous_;
};

}  // namespace lumora::test
