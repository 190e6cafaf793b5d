// The model state of a fuzzing campaign: one for the whole campaign, made fresh in
// place for every input, with every result file collected in memory.
#pragma once

#include "state/model.hpp"

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>

namespace tarnix {

// A fresh model whose result files and reading warnings go to `sink` (emptied)
// and whose input.dat is the fuzzer's input.
inline Model& fresh_model(std::string& sink, const std::uint8_t* data, std::size_t size) {
    static Model* m = new Model();
    m->~Model();
    ::new (m) Model(); // value-initialised: every member zero again
    sink.clear();
    m->io.memory = &sink;
    m->io.input.assign(std::string(reinterpret_cast<const char*>(data), size), "input.dat");
    m->io.input.collect_warnings(&sink); // not on standard error at every input
    m->io.listing.capture(&sink, "tarnix.out");
    return *m;
}

} // namespace tarnix
