// What a main window of an earlier test leaves in the program-wide tables of the test process,
// set back to what a fresh start of the program finds (the program runs one main window per
// process; a test binary run whole makes many).
#pragma once

#include <new>

#include "analysedrun/run_buffers.h"
#include "device/instrument_state.h"
#include "optics/crosstalk_tables.h"
#include "optics/optical_parameters.h"
#include "protocol/protocol_state.h"
#include "protocol/run_arrays.h"
#include "resultfile/load_procedure.h"
#include "run/run_start.h"
#include "shell/main_state.h"
#include "testdefs/held_tests.h"
#include "testdefs/test_info.h"

namespace lumora::test {

inline void ResetProgramState() {
    ResetMainForm();
    NextRunArrays = ProtocolArrays();
    ImportedPlateCode.clear();
    NextRunMedicInfo.clear();
    Test_Table = TestTable();
    Count_Test = 0;
    KeptTests() = TestsAside{};
    LoadedRun() = LoadedRunState{};
    FreeRunBuffers(LoadedRunBuffers());
    FreeRunBuffers(AddRunBuffers());
    CrossTalkData() = CrossTalkTables{};
    Optics() = OpticsTables{};
    RunStart() = RunStartValues{};
    // The instrument's state holds atomics and is not assignable: it is made anew in place (no
    // window, and so no thread of one, is left to use it between tests).
    InstrumentState& instrument = Instrument();
    instrument.~InstrumentState();
    new (&instrument) InstrumentState();
}

}  // namespace lumora::test
