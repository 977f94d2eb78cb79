// Small test tables and protocol states for the protocol tests.
#pragma once

#include <string>

#include "protocol/protocol_state.h"
#include "shell/well_names.h"
#include "testdefs/test_info.h"
#include "testdefs/test_kinds.h"

namespace lumora::test {

inline PlateGeometry Plate96() { return {96, 8, 12}; }
inline PlateGeometry Plate384() { return {384, 16, 24}; }
inline PlateGeometry Plate32() { return {32, 4, 8}; }
inline PlateGeometry Plate48() { return {48, 6, 8}; }
inline PlateGeometry Plate192() { return {192, 12, 16}; }

inline TEST_INFO MakeTest(const std::string& name, int32_t kind, int32_t typeFluor = 0x21,
                          int32_t typePump = TypePumpSamples | TypePumpPositive | TypePumpNegative) {
    TEST_INFO t;
    t.Name_Test = name;
    t.Type_Analysis = kind;
    t.Type_Fluor = typeFluor;
    t.Type_Pump = typePump;
    t.Volume_Pump = 25;
    t.Text_Program = "XPRG 0 25 0;XLEV 9500 30 0 0 0 0;XCYC 40;XSAV " + name;
    t.Defined = true;
    return t;
}

// A state of the given plate with the grids sized for it.
inline ProtocolState MakeState(const PlateGeometry& plate) {
    ProtocolState s(plate);
    s.Grid.SetRowCount(plate.TubeCount + 1);
    s.Bio.SetRowCount(plate.TubeCount + 1);
    return s;
}

// Fills `n` ordinary rows: numbers 1.., names "S<i>", test, tube type sample, roles from the word.
inline void FillRows(ProtocolState& s, int n, int test = 0, int typeFluor = 0x21) {
    for (int r = 1; r <= n; ++r) {
        s.Grid.Cell(GridCol::Number, r) = std::to_string(r);
        s.Grid.Cell(GridCol::Name, r) = "S" + std::to_string(r);
        s.Grid.Cell(GridCol::Test, r) = std::to_string(test);
        s.Grid.Cell(GridCol::TubeType, r) = "1";
        s.Grid.Cell(GridCol::Conc, r) = "-";
        for (int c = 0; c < 5; ++c) s.Role(c, r) = ChannelNibble(typeFluor, c);
        s.RowFlags[r - 1] = static_cast<int16_t>((r - 1) & 1);
    }
    s.ProtocolRowCount = n;
}

}  // namespace lumora::test
