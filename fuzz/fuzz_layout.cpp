// Fuzz target for the layout interpreter and the free-form reader.
// Input: line 1 a layout text, line 2 the kinds of up to 24 variables (i integer,
// r real, t text of 8 characters), the rest the record text read under the layout,
// written back under it, and read again as free-form records.
#include "records/layout.hpp"
#include "records/stop.hpp"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

using namespace tarnix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string all(reinterpret_cast<const char*>(data), size);
    std::size_t a = all.find('\n');
    if (a == std::string::npos) return 0;
    std::size_t b = all.find('\n', a + 1);
    if (b == std::string::npos) return 0;
    std::string text = all.substr(0, a);
    std::string kinds = all.substr(a + 1, b - a - 1).substr(0, 24);
    std::string records = all.substr(b + 1);

    Layout* layout = nullptr;
    try {
        layout = new Layout(text);
    } catch (const std::invalid_argument&) {
        return 0;
    }
    int iv[24] = {};
    double rv[24] = {};
    char tv[24][8];
    std::vector<In> in;
    std::vector<Out> out;
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        switch (kinds[k]) {
        case 'i':
            in.push_back(In(iv[k]));
            break;
        case 'r':
            in.push_back(In(rv[k]));
            break;
        default:
            in.push_back(In::text(tv[k], 1, 8));
            break;
        }
    }
    TextIn f;
    f.assign(records, "input.dat");
    std::string sink;
    TextOut o;
    o.capture(&sink, "out");
    try {
        // initializer lists are fixed at compile time: read the variables in runs of four
        for (std::size_t k = 0; k < in.size(); k += 4) {
            switch (in.size() - k) {
            case 1:
                read_fixed(f, *layout, "fuzz record", {in[k]});
                break;
            case 2:
                read_fixed(f, *layout, "fuzz record", {in[k], in[k + 1]});
                break;
            case 3:
                read_fixed(f, *layout, "fuzz record", {in[k], in[k + 1], in[k + 2]});
                break;
            default:
                read_fixed(f, *layout, "fuzz record", {in[k], in[k + 1], in[k + 2], in[k + 3]});
            }
        }
    } catch (const Stop&) {
    } catch (const std::logic_error&) {
        // a variable whose kind does not suit its field: a programming error the
        // simulator's own layouts cannot make
    }
    try {
        for (std::size_t k = 0; k < kinds.size(); k += 2) {
            Out x = kinds[k] == 'i'   ? Out(iv[k])
                    : kinds[k] == 'r' ? Out(rv[k])
                                      : Out::text(tv[k], 1, 8);
            write_fixed(o, *layout, {x, Out::reals(rv, 24), Out::ints(iv, 24)});
        }
        write_fixed(o, *layout, {});
    } catch (const std::logic_error&) {}
    TextIn g;
    g.assign(records, "input.dat");
    try {
        for (int k = 0; k < 8; ++k)
            read_free(g, "fuzz record", {In::reals(rv, 5), In::ints(iv, 3)});
    } catch (const Stop&) {}
    delete layout;
    return 0;
}
