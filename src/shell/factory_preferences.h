// The factory values of the preferences: what "load standard settings" restores and what
// a first start writes into an empty store.
#pragma once

#include <string>

#include "shell/preferences.h"

namespace lumora {

// Sets the factory values into the record; every preference without one keeps its value.
// applicationDir is the program folder (result folder and protocol of automatic runs).
void SetFactoryValues(PreferenceValues& values, const std::string& applicationDir);

// The protocol file of automatic runs in a program folder: folder + "\auto_Template.t96".
std::string AutoRunTemplatePath(const std::string& applicationDir);

}  // namespace lumora
