// Text edits of the protocol grids: the clipboard commands of the identifier column, the
// identifier of a biocenosis block written into its duplicates, and the protocol number's
// up-down step.
#pragma once

#include <string>
#include <string_view>

#include "protocol/protocol_state.h"

namespace lumora {

// Copy_Item: the identifier of row `row` of the ordinary grid.
std::string CopyIdentifier(const ProtocolState& state, int row);
// CopyBlock_Item: the identifiers from row `row` down to the first row whose identifier is
// empty, each followed by CR LF (empty when row `row` has none).
std::string CopyIdentifierBlock(const ProtocolState& state, int row);
// Paste_Item: line k of the text (already in the program's code page) into the identifier of
// row + k while rows are used; the duplicates of a pasted block take its identifier. A text
// with a tab or another control character inside a line would put several columns into one
// cell: it is refused whole (false, nothing changed). An empty text pastes nothing (true).
bool PasteIdentifiers(ProtocolState& state, int row, std::string_view text);

// The identifier of ordinary biocenosis row `row` written into the duplicate rows that follow
// it (Biocenose_ProtocolSetEditText); true when a row changed.
bool CopyBiocenoseNameToDuplicates(ProtocolState& state, int row);

// UpDown_NumProtocol: the last run of decimal digits of the number counted up (direction > 0)
// or down (not below 0), written without leading zeros; an empty text counts as "0" and a
// text without digits is returned unchanged. "A-09" up gives "A-10", "12B" down "11B".
std::string StepProtocolNumber(std::string_view text, int direction);

}  // namespace lumora
