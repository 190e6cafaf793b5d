/*
 * Turns the records of a deck into one JSON text. dump_deck hangs a JsonRecords on the input file
 * as its sink, lets read_whole_deck run to the end of the deck, and only then asks the sink for
 * the finished document. A Stop raised on the way therefore returns its status before dump_deck
 * has printed any JSON.
 */
#include "driver/deck_dump.hpp"

#include "driver/deck_reader.hpp"
#include "driver/whole_deck.hpp"
#include "records/stop.hpp"

#include <charconv>
#include <cstdio>
#include <memory>

namespace tarnix {

void append_json_string(std::string& out, std::string_view s) {
    static const char hex[] = "0123456789abcdef";
    out += '"';
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c >= 0x7f) {
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += char(c);
        }
    }
    out += '"';
}

namespace {

void append_real(std::string& out, double v) {
    char buf[40];
    // the shortest text that reads back to v; what the deck reader returns is finite
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    // to_chars writes no terminating zero, so r.ptr is the only mark of the end.
    out.append(buf, r.ptr);
    // a real stays a real in JSON: 2 is written 2.0
    if (std::string_view(buf, std::size_t(r.ptr - buf)).find_first_of(".e") ==
        std::string_view::npos)
        out += ".0";
}

} // namespace

void JsonRecords::record(const char* name, int first_line, std::initializer_list<In> vars) {
    std::string& out = body_;
    out += body_.empty() ? "\n  {\"record\": " : ",\n  {\"record\": ";
    append_json_string(out, name);
    out += ", \"line\": " + std::to_string(first_line) + ", \"values\": [";
    // The flag spans all of vars, so scalars and arrays join in one flat list and an array of
    // count 0 leaves no stray comma.
    bool first = true;
    for (const In& v : vars) {
        for (int k = 0; k < v.count(); ++k) {
            if (!first) out += ", ";
            first = false;
            switch (v.kind()) {
            case In::Kind::Int:
                out += std::to_string(v.int_at(k));
                break;
            case In::Kind::Real:
                append_real(out, v.real_at(k));
                break;
            case In::Kind::Text:
                append_json_string(out, std::string_view(v.text_at(k), std::size_t(v.text_len())));
                break;
            }
        }
    }
    out += "]}";
}

std::string JsonRecords::text(const std::string& file) const {
    std::string out = "{\"file\": ";
    append_json_string(out, file);
    out += ", \"records\": [" + body_ + "\n]}\n";
    return out;
}

int dump_deck(const std::string& dir) {
    // the sink and the listing outlive the model, whose input and listing still
    // refer to them while it goes
    JsonRecords records;
    std::string listing;
    std::unique_ptr<Model> model = make_model();
    Model& m = *model;
    m.io.dir = dir;
    try {
        m.io.input.open(run_file(m, "input.dat"), "input.dat");
        m.io.input.set_sink(&records);
        read_whole_deck(m, &listing);
    } catch (const Stop& stop) {
        std::fprintf(stderr, "tarnix: %s\n", stop.what());
        return int(stop.status);
    }
    const std::string text = records.text("input.dat");
    // fwrite may only fill the buffer, so a full disk can show up first in fflush; both results
    // decide the status.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
        std::fflush(stdout) != 0) {
        std::fprintf(stderr, "tarnix: cannot write the deck to standard output\n");
        return int(Status::Output);
    }
    return 0;
}

} // namespace tarnix
