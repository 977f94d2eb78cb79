/*
 * Creates the single shared instrument state on first call, thread-safely by language rules.
 */
#include "device/instrument_state.h"

namespace lumora {

InstrumentState& Instrument() {
    static InstrumentState state;
    return state;
}

}  // namespace lumora
