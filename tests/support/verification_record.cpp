/*
 * Appends one tab-separated row per result to the file named by TARNIX_VERIFICATION_OUT, and
 * silently does nothing when that is unset or empty or the file cannot be opened.
 */
#include "support/verification_record.hpp"

#include <cstdio>
#include <cstdlib>

namespace tarnix::test {

namespace {

// Tabs and newlines would break the row.
std::string clean(std::string s) {
    for (char& c : s)
        if (c == '\t' || c == '\n') c = ' ';
    return s;
}

} // namespace

void record_verification(const VerificationRow& row) {
    const char* path = std::getenv("TARNIX_VERIFICATION_OUT");
    if (!path || !*path) return;
    std::FILE* f = std::fopen(path, "a");
    if (!f) return;
    // A NaN in measured or tolerance makes the comparison false, so the row says FAIL.
    std::fprintf(f, "%s\t%s\t%s\t%s\t%.3g\t%.3g\t%s\t%s\n", clean(row.name).c_str(),
                 clean(row.checks).c_str(), clean(row.reference).c_str(), clean(row.metric).c_str(),
                 row.measured, row.tolerance, row.measured <= row.tolerance ? "pass" : "FAIL",
                 clean(row.note).c_str());
    std::fclose(f);
}

} // namespace tarnix::test
