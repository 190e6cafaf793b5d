// Placeholder until this operation is built.
#include "flow/flow.hpp"

namespace tarnix {

void HEDOUT(Model&) {}

} // namespace tarnix
