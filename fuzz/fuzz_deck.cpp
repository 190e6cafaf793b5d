// Fuzz target for the deck reader: the input is the whole of input.dat. Every
// outcome but a clean read or a Stop (a clear message) is a fault.
#include "driver/deck_reader.hpp"
#include "records/stop.hpp"

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>

using namespace tarnix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::string sink;
    sink.clear();
    // one model for the whole campaign, made fresh in place for every input
    static Model* m = new Model();
    m->~Model();
    new (m) Model();
    m->io.memory = &sink;
    m->io.input.assign(std::string(reinterpret_cast<const char*>(data), size), "input.dat");
    m->io.listing.capture(&sink, "tarnix.out");
    try {
        RDDECK(*m);
    } catch (const Stop&) {
    }
    m->io.listing.flush_quietly();
    return 0;
}
