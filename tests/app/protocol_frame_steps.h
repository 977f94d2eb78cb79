// Steps of the widget tests on the protocol frame of the main window: a block of tubes placed
// with its own add-test dialog, and what the next run would be started with.
#pragma once

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/zentrivo/main_form.h"
#include "protocol/run_arrays.h"
#include "protocol/ui/add_block_pump_form.h"
#include "protocol/ui/create_protocol.h"

namespace lumora::test {

// A block of the test's tubes placed with the protocol frame's own add-test dialog.
inline void PlaceBlockOf(TMainForm& form, int test) {
    bool placed = false;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<TAddBlockPump_Form*>(w); d && d->isVisible()) {
                const auto it = std::find(d->TestRowMap.begin(), d->TestRowMap.end(), test);
                ASSERT_NE(it, d->TestRowMap.end());
                const int item = static_cast<int>(it - d->TestRowMap.begin());
                d->Box_TestName->setCurrentIndex(item);
                emit d->Box_TestName->activated(item);
                d->Ok_Button->click();
                placed = true;
                if (d->isVisible()) d->Cancel_Button->click();
                return;
            }
    });
    form.Create_Protocol1->Add_Button->click();
    ASSERT_TRUE(placed);
}

// The names of the tests of the next run's tubes, the arrays the run start takes.
inline std::vector<std::string> NextRunTestNames() {
    std::vector<std::string> names;
    for (int w = 0; w < MainForm().TubeCount; ++w) {
        if (!Run_PumpEnable[w]) continue;
        const int t = Run_TypeTest[w];
        names.push_back(t >= 0 && t < Count_Test ? Test_Table[t].Name_Test : "#" + std::to_string(t));
    }
    return names;
}

}  // namespace lumora::test
