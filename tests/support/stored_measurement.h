// One measurement put into the simulated 96-well instrument's store before it starts: block 2,
// cycle 7, Fam and Hex with two exposures (1,948 and 487 units, dark 60 and 55) and every well
// at 1500 (Fam) or 2000 (Hex). Header-only, for the tests that link the simulator's library.
#pragma once

#include <filesystem>
#include <string>

#include "instrument/measurement_store.h"
#include "platform/paths.h"
#include "support/test_support.h"

namespace lumora::test {

inline void KeepOneMeasurement(bool framesKept, const std::string& serial = "L5000001") {
    using namespace instrument;
    MeasurementStore store(PlateKind::Wells96);
    StoredMeasurement m;
    m.block = 2;
    m.cycle = 7;
    m.framesKept = framesKept;
    for (int c = 0; c < 2; ++c) {
        ChannelReadings& ch = m.channels[static_cast<std::size_t>(c)];
        ch.exposures = 2;
        ch.exposureUnits = {1948, 487, 0, 0};
        ch.dark = {60, 55, 0, 0};
        for (int e = 0; e < 2; ++e) ch.values[static_cast<std::size_t>(e)].assign(96, static_cast<std::uint16_t>(1500 + 500 * c));
    }
    store.Add(m);
    const auto bytes = store.Serialize();
    WriteFileBytes(platform::SettingsRoot() / "instruments" / serial / "measurements.dat", std::string(bytes.begin(), bytes.end()));
}

}  // namespace lumora::test
