// Compiled apart from the simulator, with the header the build writes, so that a
// new commit rebuilds this file only.
#include "driver/build_info.hpp"

#include "tarnix_build_info.h"

namespace tarnix {

std::string version_text(const char* name) {
    return std::string(name) + " " + TARNIX_VERSION + "\n" + "commit " + TARNIX_COMMIT + "\n" +
           "compiler " + TARNIX_COMPILER + ", C++20, " + TARNIX_BUILD_TYPE + " build\n" +
           TARNIX_OPENMP + "\n";
}

const char* manual_path() {
    return TARNIX_MANUAL;
}

} // namespace tarnix
