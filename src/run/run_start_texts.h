// The language keys of the run start and of the tube-block drive that no other table names:
// the result file's default name and save dialog, the progress texts of the memory-card copy
// (section "MainForm_msg") with the names of the blocks a read of it did not get, and the drive
// thread's texts (common messages).
#pragma once

#include <vector>

namespace lumora {

struct RunStartTextKey {
    const char* Form;  // nullptr: the common messages
    const char* Key;
};

const std::vector<RunStartTextKey>& RunStartTextKeys();

}  // namespace lumora
