// Placeholder until this operation is built.
#include "velocity/velocity.hpp"

namespace tarnix {

void VELDSP(Model&, int) {}

} // namespace tarnix
