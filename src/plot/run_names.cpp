// Reading the names-and-units side file of a run.
#include "plot/run_names.hpp"

#include "records/stop.hpp"
#include "records/text_file.hpp"

#include <filesystem>
#include <string_view>
#include <system_error>

namespace tarnix::plot {

namespace {

struct TimeUnit {
    const char* name;
    // Length of one unit in days, so an hour is 1/24 and a week is 7.
    double days;
};

// Years of 365.25 days, as the deck's pumping periods.
constexpr TimeUnit time_units[] = {
    {"seconds", 1.0 / 86400},
    {"s", 1.0 / 86400},
    {"minutes", 1.0 / 1440},
    {"min", 1.0 / 1440},
    {"hours", 1.0 / 24},
    {"h", 1.0 / 24},
    {"days", 1},
    {"d", 1},
    {"weeks", 7},
    {"years", 365.25},
    {"yr", 365.25},
    {"a", 365.25},
};

// Strips blanks and tabs only. The result is a view into the caller's text and is valid only as
// long as that text is.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The key with every run of blanks made one blank.
std::string squeeze(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == '\t') c = ' ';
        // A blank is dropped at the start or after another blank, so "length", two tabs and "unit"
        // give "length unit". One trailing blank would survive, which is why the caller trims
        // first.
        if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
        out += c;
    }
    return out;
}

// "solute 3" or "solute 3 unit": the number, and whether it names the unit.
bool numbered_key(const std::string& key, const std::string& word, int& k, bool& unit) {
    // For "solute 12 unit" the digits start at p = 7 and end at q = 9, leaving " unit", so k = 12
    // and unit is true. At most three digits are taken, which keeps stoi within range; "solute
    // 1234" leaves "4" and is no match. k and unit change only on a match, and the range of k is
    // left to the caller.
    if (key.compare(0, word.size() + 1, word + " ") != 0) return false;
    std::size_t p = word.size() + 1, q = p;
    while (q < key.size() && q - p < 3 && key[q] >= '0' && key[q] <= '9') ++q;
    if (q == p) return false;
    std::string rest = key.substr(q);
    if (rest != "" && rest != " unit") return false;
    k = std::stoi(key.substr(p, q - p));
    unit = !rest.empty();
    return true;
}

} // namespace

namespace {
std::string entry(const std::vector<std::string>& v, int k, const std::string& fallback) {
    // k counts from 1, and a number outside the list gets the fallback instead of reading past the
    // vector. This also covers a RunNames whose lists are still empty.
    return k >= 1 && std::size_t(k) <= v.size() ? v[std::size_t(k - 1)] : fallback;
}
} // namespace

std::string RunNames::solute_name(int k) const {
    return entry(solute, k, "solute " + std::to_string(k));
}
std::string RunNames::solute_units(int k) const {
    return entry(solute_unit, k, "mg/L");
}
std::string RunNames::population_name(int p) const {
    return entry(population, p, "population " + std::to_string(p));
}
std::string RunNames::population_units(int p) const {
    return entry(population_unit, p, "mg/L");
}

std::string RunNames::length_label(const std::string& quantity) const {
    // With the unit "m", "Distance" becomes "Distance (m)"; with none it becomes "Distance, length
    // (deck units)".
    return length_unit.empty() ? quantity + ", length (deck units)"
                               : quantity + " (" + length_unit + ")";
}

std::string RunNames::length_suffix() const {
    // Both forms begin with a blank, so the suffix can be put straight after a number.
    return length_unit.empty() ? " (deck units)" : " " + length_unit;
}

// Gives the name and unit lists exactly one entry per solute or population, which read_run_names
// relies on when it overwrites entries by index.
RunNames default_names(int nsol, int npop) {
    RunNames n;
    for (int k = 1; k <= nsol; ++k) {
        n.solute.push_back("solute " + std::to_string(k));
        n.solute_unit.push_back("mg/L");
    }
    for (int p = 1; p <= npop; ++p) {
        n.population.push_back("population " + std::to_string(p));
        n.population_unit.push_back("mg/L");
    }
    return n;
}

RunNames read_run_names(const std::string& path, int nsol, int npop) {
    RunNames n = default_names(nsol, npop);
    std::error_code ec;
    // The side file is optional, and without it the defaults stand.
    if (!std::filesystem::exists(path, ec)) return n;
    TextIn f;
    f.open(path, names_file);
    std::vector<std::string> seen;
    std::string_view line;
    while (f.next_line(line)) {
        std::string_view s = trim(line);
        // A # marks a comment only as the first character after blanks; later in a line it belongs
        // to the key or value.
        if (s.empty() || s.front() == '#') continue;
        // Always throws, so the code after each call can count on the tested condition: eq is a
        // valid position and found is not null.
        auto bad = [&](const std::string& why) {
            throw Stop(Status::Input, std::string(names_file) + ": line " +
                                          std::to_string(f.line_number()) + ": " + why);
        };
        // The first = divides the line, so a value may itself contain one.
        std::size_t eq = s.find('=');
        if (eq == std::string_view::npos)
            bad("expected \"key = value\", found \"" + std::string(s) + "\"");
        std::string key = squeeze(trim(s.substr(0, eq)));
        std::string value(trim(s.substr(eq + 1)));
        if (value.empty()) bad("no value for \"" + key + "\"");
        // Read as unsigned char, bytes above 0x7f pass, so names and units in UTF-8 are accepted.
        for (unsigned char c : value)
            if (c < 0x20 || c == 0x7f) bad("a control character in the value of \"" + key + "\"");
        // Keys are compared after squeezing, so extra blanks do not hide a repeated key.
        for (const auto& k : seen)
            if (k == key) bad("\"" + key + "\" is given a second time");
        seen.push_back(key);
        int k = 0;
        bool unit = false;
        if (key == "length unit") {
            n.length_unit = value;
        } else if (key == "time unit") {
            const TimeUnit* found = nullptr;
            for (const auto& u : time_units)
                if (value == u.name) found = &u;
            if (!found)
                bad("time unit \"" + value +
                    "\" is not one of seconds, minutes, hours, days, weeks, years (or s, min, h, "
                    "d, yr, a)");
            n.time_unit = value;
            // The name is kept as written and the factor beside it, so "h" stays "h" with 1/24
            // day.
            n.days_per_time_unit = found->days;
        } else if (numbered_key(key, "solute", k, unit)) {
            // Must come before the indexing below: "solute 0" is a well-formed key and would
            // otherwise reach outside the list.
            if (k < 1 || k > nsol)
                bad("\"" + key + "\": the deck has " + std::to_string(nsol) + " solute" +
                    (nsol == 1 ? "" : "s"));
            (unit ? n.solute_unit : n.solute)[std::size_t(k - 1)] = value;
        } else if (numbered_key(key, "population", k, unit)) {
            if (k < 1 || k > npop)
                bad("\"" + key + "\": the deck has " + std::to_string(npop) + " population" +
                    (npop == 1 ? "" : "s"));
            (unit ? n.population_unit : n.population)[std::size_t(k - 1)] = value;
        } else {
            bad("unknown key \"" + key +
                "\" (known: length unit, time unit, solute K, solute K unit, population K, "
                "population K unit)");
        }
    }
    return n;
}

} // namespace tarnix::plot
