// Rows of the verification table (docs/verification.md): every verification case
// records what it checks, its reference, its metric, the value measured and the
// tolerance. The rows go to the file named by TARNIX_VERIFICATION_OUT, when set.
#pragma once

#include <string>

namespace tarnix::test {

struct VerificationRow {
    std::string name;      // the case
    std::string checks;    // what it checks
    std::string reference; // the reference and its source
    std::string metric;    // how the difference is measured
    double measured;       // the value measured
    double tolerance;      // the largest value accepted
    std::string note = {}; // why the tolerance is what it is
};

void record_verification(const VerificationRow& row);

} // namespace tarnix::test
