// Placeholder until this operation is built.
#include "transport/transport.hpp"

namespace tarnix {

void MOVPTS(Model&) {}

} // namespace tarnix
