// Placeholder until this operation is built.
#include "transport/transport.hpp"

namespace tarnix {

void GENPT(Model&, int) {}

} // namespace tarnix
