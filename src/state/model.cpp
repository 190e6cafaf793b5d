#include "state/model.hpp"

#include <cstdlib>
#include <new>

namespace tarnix {

void* Model::operator new(std::size_t bytes) {
    void* p = std::calloc(1, bytes);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

void Model::operator delete(void* p) noexcept {
    std::free(p);
}

// Default-initialisation, not value-initialisation: the members without a
// constructor keep the zeros of the fresh pages instead of being written with
// zeros, and only the members that have a constructor (the files) are touched.
std::unique_ptr<Model> make_model() {
    return std::unique_ptr<Model>(new Model);
}

std::string run_file(const Model& m, const std::string& name) {
    return m.io.dir.empty() ? name : m.io.dir + "/" + name;
}

void open_result_file(Model& m, TextOut& f, const std::string& name) {
    if (m.io.memory)
        f.capture(m.io.memory, name);
    else
        f.open(run_file(m, name), name);
}

} // namespace tarnix
