/*
 * Checks how a result text is reduced to a single mark or to the invalid-result word, which is
 * either passed in or held program-wide.
 */
#include "shell/result_text.h"

#include <gtest/gtest.h>

namespace lumora {
namespace {

TEST(ResultText, SimplifyResultText) {
    struct Case {
        const char* text;
        const char* word;
        const char* result;
    };
    // The word wins over marks; otherwise ? beats +, and ! also becomes ?. An empty word matches
    // nothing.
    const Case cases[] = {
        {"+", "Invalid", "+"},
        {"+?", "Invalid", "?"},
        {"!", "Invalid", "?"},
        {"Invalid !", "Invalid", "Invalid"},
        {"x Invalid", "Invalid", "Invalid"},
        {"-", "", "-"},
        {"a?", "", "?"},
        {"", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(SimplifyResultText(c.text, c.word), c.result) << c.text;
}

TEST(ResultText, ProgramWideInvalidWord) {
    SetInvalidResultWord("Недостоверно");
    EXPECT_EQ(SimplifyResultText("Недостоверно!"), "Недостоверно");
    EXPECT_EQ(SimplifyResultText("?"), "?");
    // The word outlives the test, so it is cleared here.
    SetInvalidResultWord("");
    EXPECT_EQ(SimplifyResultText("Недостоверно"), "Недостоверно");
}

}  // namespace
}  // namespace lumora
