// What a build is: its version, the commit it was built from, the compiler and the
// OpenMP version, as --version prints them (quality-assurance records keep them).
#pragma once

#include <string>

namespace tarnix {

// The text of --version of the program `name`, lines ending in '\n'.
std::string version_text(const char* name);

// The user's manual, in the sources the program was built from.
const char* manual_path();

} // namespace tarnix
