// The recent-program file "My_Program.dat" of the program folder as the main window loads it at
// start and saves it at close, with the built-in example that replaces an empty list.
#pragma once

#include <string>
#include <vector>

namespace lumora {

// The ten lines of the built-in example program "EXAMPLE_1".
const std::vector<std::string>& ExampleProgramLines();

// The lines of "\My_Program.dat" (code page 1251). When the file is missing, unreadable or
// blank, the example is written to "\EXAMPLE_1.lma" and the list becomes its header line
// "%PROGRAM%name=EXAMPLE_1%path=" + that path followed by the example's lines.
std::vector<std::string> LoadMyProgramList(const std::string& applicationDir);

// Writes the list to "\My_Program.dat" (CR-LF, code page 1251); false when it failed.
bool SaveMyProgramList(const std::string& applicationDir, const std::vector<std::string>& lines);

}  // namespace lumora
