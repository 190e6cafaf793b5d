// Placeholder until this operation is built.
#include "driver/deck_reader.hpp"

namespace tarnix {

void RDDECK(Model&) {}

} // namespace tarnix
