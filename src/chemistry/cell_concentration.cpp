// Placeholder until this operation is built.
#include "chemistry/chemistry.hpp"

namespace tarnix {

void CELCON(Model&, int) {}

} // namespace tarnix
