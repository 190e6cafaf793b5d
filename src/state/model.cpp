#include "state/model.hpp"

namespace tarnix {

// Value-initialisation zero-fills every member that has no constructor of its own.
std::unique_ptr<Model> make_model() {
    return std::unique_ptr<Model>(new Model());
}

std::string run_file(const Model& m, const char* name) {
    return m.io.dir.empty() ? std::string(name) : m.io.dir + "/" + name;
}

void open_result_file(Model& m, TextOut& f, const char* name) {
    if (m.io.memory)
        f.capture(m.io.memory, name);
    else
        f.open(run_file(m, name), name);
}

} // namespace tarnix
