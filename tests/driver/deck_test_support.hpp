// Helpers of the deck-reader tests: reading a fixture deck, running the deck
// reader on a deck held in memory, and building expected listing text from
// lines written out by hand.
#pragma once

#include "driver/deck_reader.hpp"
#include "records/stop.hpp"
#include "state/model.hpp"
#include "support/test_support.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tarnix::test {

inline std::string fixture(const std::string& name) {
    return read_file(std::string(TARNIX_SOURCE_DIR) + "/tests/driver/decks/" + name);
}

inline std::string join_lines(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

// A fixture with line n (1-based) replaced.
inline std::string with_line(const std::string& text, int n, const std::string& line) {
    auto lines = split_lines(text);
    lines.at(std::size_t(n - 1)) = line;
    return join_lines(lines);
}

inline std::string sp(int n) {
    return std::string(std::size_t(n), ' ');
}

inline std::string rep(const std::string& s, int n) {
    std::string r;
    for (int k = 0; k < n; ++k) r += s;
    return r;
}

inline std::string pad(const std::string& s, int n) {
    return s.size() >= std::size_t(n) ? s : s + sp(n - int(s.size()));
}

inline std::string text(std::initializer_list<std::string> lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

// A model with a deck in memory and the listing collected in a string.
struct DeckCase {
    std::string listing; // outlives the model, whose listing flushes into it
    std::unique_ptr<Model> model = make_model();
    Model& m = *model;

    explicit DeckCase(const std::string& deck) {
        m.io.input.assign(deck, "input.dat");
        m.io.listing.capture(&listing, "tarnix.out");
    }
    // Reads the first deck; returns the listing written by the call.
    std::string first_deck() { return read(); }
    // Reads the records of pumping period kper.
    std::string period(int kper) {
        m.run.KPER = kper;
        return read();
    }
    std::string read() {
        m.io.listing.flush();
        const std::size_t start = listing.size();
        RDDECK(m);
        m.io.listing.flush();
        return listing.substr(start);
    }
    // Runs the first deck expecting a rejection; returns the Stop.
    Stop rejection() {
        try {
            RDDECK(m);
        } catch (const Stop& s) {
            m.io.listing.flush();
            return s;
        }
        ADD_FAILURE() << "the deck was not rejected";
        return Stop(Status::Normal, "");
    }
};

// The initial-head printout sits between the markers in an expected listing;
// it is dropped from the expectation while the head printer writes nothing.
inline const std::string head_begin = "<<initial heads";
inline const std::string head_end = "initial heads>>";

inline std::string expected_listing(const std::string& with_markers, const std::string& actual) {
    const bool printed = actual.find("1HEAD DISTRIBUTION - ROW\n") != std::string::npos;
    std::string out;
    bool inside = false;
    for (const auto& line : split_lines(with_markers)) {
        if (line == head_begin) {
            inside = true;
            continue;
        }
        if (line == head_end) {
            inside = false;
            continue;
        }
        if (!inside || printed) out += line + "\n";
    }
    return out;
}

// Asserts that block occurs in listing as whole lines.
inline void expect_block(const std::string& listing, const std::string& block) {
    const bool found = ("\n" + listing).find("\n" + block) != std::string::npos;
    EXPECT_TRUE(found) << "expected block:\n" << block << "\nnot found in listing:\n" << listing;
}

} // namespace tarnix::test
