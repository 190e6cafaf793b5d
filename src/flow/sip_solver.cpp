// Placeholder until this operation is built.
#include "flow/flow.hpp"

namespace tarnix {

void SIPFLO(Model&) {}

} // namespace tarnix
