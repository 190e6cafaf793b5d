// Fuzz target for the deck reader: the input is the whole of input.dat. Every
// outcome but a clean read or a Stop (a clear message) is a fault.
#include "driver/deck_reader.hpp"
#include "fuzz_model.hpp"
#include "records/stop.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace tarnix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::string sink;
    Model& m = fresh_model(sink, data, size);
    try {
        RDDECK(m);
    } catch (const Stop&) {}
    m.io.listing.flush_quietly();
    return 0;
}
