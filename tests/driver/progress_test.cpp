// The progress line: shown on a terminal, never in batch runs.
#include "driver/driver.hpp"
#include "support/test_support.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace tarnix {
namespace {

std::string example_deck() {
    return test::read_file(std::string(TARNIX_SOURCE_DIR) + "/examples/pumping-test/input.dat");
}

TEST(Progress, NothingWhenStandardErrorIsNotATerminal) {
    test::TempDir dir;
    dir.write("input.dat", example_deck());
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_in_directory(dir.path()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(Progress, OneUpdatingLineOnATerminal) {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) GTEST_SKIP() << "no pseudo-terminal on this machine";
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    test::TempDir dir;
    dir.write("input.dat", example_deck());
    int saved = dup(STDERR_FILENO);
    dup2(slave, STDERR_FILENO);
    const int status = run_in_directory(dir.path());
    dup2(saved, STDERR_FILENO);
    close(saved);
    close(slave);
    EXPECT_EQ(status, 0);
    std::string seen;
    fcntl(master, F_SETFL, O_NONBLOCK);
    char buf[4096];
    for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;) seen.append(buf, std::size_t(n));
    close(master);
    EXPECT_NE(seen.find("\r tarnix  period 1 of 1  step 1 of 12"), std::string::npos) << seen;
    EXPECT_EQ(seen.find('\n'), std::string::npos);       // one line, rewritten in place
    EXPECT_EQ(seen.substr(seen.size() - 4), "\r\033[K"); // and cleared at the end
    // the result files do not depend on it
    EXPECT_EQ(dir.read("tarnix.out").find("tarnix  period"), std::string::npos);
}

} // namespace
} // namespace tarnix
