// Placeholder until this operation is built.
#include "chemistry/chemistry.hpp"

namespace tarnix {

void BIOMUL(Model&, double, const SoluteReal&) {}
void BIOMIN(Model&, double, const SoluteReal&) {}

} // namespace tarnix
