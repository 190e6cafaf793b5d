#include "state/model.hpp"

namespace tarnix {

// Value-initialisation zero-fills every member that has no constructor of its own.
std::unique_ptr<Model> make_model() {
    return std::unique_ptr<Model>(new Model());
}

} // namespace tarnix
