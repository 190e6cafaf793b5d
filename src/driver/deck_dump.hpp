// The deck as the program reads it, as JSON (tarnix --dump-deck): every record the
// deck reader reads, in order, with its name, the number of its first line and
// its values as read, before anything is derived from them. Tools that write
// decks (the Python package) read a deck through this instead of a reader of
// their own.
#pragma once

#include "records/layout.hpp"

#include <string>

namespace tarnix {

// Collects the records handed to it as one JSON document:
//   {"file": "input.dat", "records": [
//    {"record": "control record", "line": 2, "values": [24, 1, 42, ...]},
//    ...]}
// Integers are written as integers, reals in the shortest form that reads back
// to the same double, text as JSON strings (bytes above 127 as \u0080..\u00ff).
class JsonRecords : public RecordSink {
  public:
    void record(const char* name, int first_line, std::initializer_list<In> vars) override;
    // The document, ending with a newline.
    std::string text(const std::string& file) const;

  private:
    std::string body_;
};

// Appends s to out as a JSON string.
void append_json_string(std::string& out, std::string_view s);

// Reads input.dat of folder dir ("" for the working directory) with every check
// of a run, all pumping periods included, writes no file and prints the JSON of
// its records on standard output. Returns the exit status a run would have for
// the deck (0 when it is read to the end); a stop's message goes to standard
// error as a run's does.
int dump_deck(const std::string& dir);

} // namespace tarnix
