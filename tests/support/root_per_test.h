// A settings root of its own for every test of a test process, for the test mains.
#pragma once

namespace lumora::test {

// Called by the test mains after MakeFreshRoot and after GoogleTest has read its options:
// every test then runs in a fresh folder inside the process's root, pointed at by LUMORA_ROOT
// and removed after the test with the device servers started there, so that a test finds no
// program folder, registry or log that a test before it in the same process left. What a test
// suite sets up for all its tests (before the first of them) lives in the process's root; the
// runtime folder (message windows, simulated instruments) stays the process's, so that such a
// suite's programs are found by its tests. A process sharing another test's root keeps that
// root for every test.
void UseFreshRootPerTest();

}  // namespace lumora::test
