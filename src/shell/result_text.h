// The short form of an assay result text that grids, reports and exports show.
#pragma once

#include <string>
#include <string_view>

namespace lumora {

// The invalid-result word of the analysis (its language text "Invalid_str"); the analysis
// frame sets it when it is localised. Empty until then. Safe to call from any thread.
std::string InvalidResultWord();
void SetInvalidResultWord(std::string word);

// `invalidWord` when the text holds it (an empty word never matches); else "?" when the
// text holds "?" or "!"; else the text itself.
std::string SimplifyResultText(std::string_view text, std::string_view invalidWord);
// The same with the program-wide invalid-result word.
std::string SimplifyResultText(std::string_view text);

}  // namespace lumora
