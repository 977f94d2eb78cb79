/*
 * Cuts an assay result text down to its short form, using a program-wide invalid-result word that
 * a mutex guards.
 */
#include "shell/result_text.h"

#include <mutex>

namespace lumora {
namespace {

struct WordStore {
    std::mutex Mutex;
    std::string Word;
};

// Built on first use, which C++ makes thread-safe, so callers need no set-up step.
WordStore& Store() {
    static WordStore store;
    return store;
}

}  // namespace

std::string InvalidResultWord() {
    auto& store = Store();
    std::lock_guard lock(store.Mutex);
    return store.Word;
}

void SetInvalidResultWord(std::string word) {
    auto& store = Store();
    std::lock_guard lock(store.Mutex);
    store.Word = std::move(word);
}

std::string SimplifyResultText(std::string_view text, std::string_view invalidWord) {
    // Tested first, so a text with both the word and "?" gives the word.
    if (!invalidWord.empty() && text.find(invalidWord) != std::string_view::npos) return std::string(invalidWord);
    if (text.find_first_of("?!") != std::string_view::npos) return "?";
    return std::string(text);
}

std::string SimplifyResultText(std::string_view text) { return SimplifyResultText(text, InvalidResultWord()); }

}  // namespace lumora
