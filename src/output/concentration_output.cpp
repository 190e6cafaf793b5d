// Placeholder until this operation is built.
#include "output/output.hpp"

namespace tarnix {

void CONOUT(Model&) {}

} // namespace tarnix
