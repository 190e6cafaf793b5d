// The command line: the option reader on a table of its own, then each option of
// the program itself, run as a child process.
#include "driver/command_line.hpp"
#include "support/test_support.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

namespace tarnix {
namespace {

// The two actions return different non-zero numbers, so calling the chosen one tells which option
// picked it, and 0 stays free to mean that none was chosen.
int first_action(const cli::Request&) {
    return 11;
}
int second_action(const cli::Request&) {
    return 12;
}
// Stores the value in directory with a prefix, so the same field that shows the result of -C also
// shows that the -L setter ran: -L3 leaves "level=3".
void set_level(cli::Request& r, const std::string& v) {
    r.directory = "level=" + v;
}

// An entry with a value name (DIR, N) has a setter and no action; an entry with a null value name
// has an action and leaves the setter out. The cases below rely on this split: -C without a value
// is an error, and so is --first=yes.
const cli::Option test_options[] = {
    {'C', "directory", "DIR", "run in DIR", nullptr, cli::set_directory},
    {'L', "level", "N", "level", nullptr, set_level},
    {'a', "first", nullptr, "first action", first_action},
    {'b', "second", nullptr, "second action", second_action},
};

// One command line and what must come of it. When error is not empty the other fields are not
// compared, so the failing cases leave them blank.
struct Case {
    // The arguments alone, without the program name in front.
    std::vector<const char*> args;
    std::string error;     // "" when the line is read
    std::string directory; // what -C gives
    int action;            // 0 none, else what the chosen action returns
    std::vector<std::string> operands;
};

TEST(CommandLine, ReadsTheGnuFormsAndNamesWhatIsWrong) {
    // The last field is the number of operands allowed: with 1, "x" is accepted and "x y" fails,
    // naming 'y'.
    const cli::Program one_operand{"prog", test_options, 1};
    // Short options may share one word, and the last of them may take the next argument: in "-aC
    // d" the action is 11 and the directory "d". Choosing the same action again is no conflict,
    // whether as -a or --first; two different actions are. In "-ax" the error names '-x', not the
    // whole word.
    const std::vector<Case> cases = {
        {{}, "", "", 0, {}},
        {{"-C", "d"}, "", "d", 0, {}},
        {{"-Cd"}, "", "d", 0, {}},
        {{"--directory", "d"}, "", "d", 0, {}},
        {{"--directory=d"}, "", "d", 0, {}},
        {{"-C", "a", "-C", "b/c"}, "", "a/b/c", 0, {}}, // as make -C
        {{"-C", "a", "-C", "/abs"}, "", "/abs", 0, {}},
        {{"-C", "--first"}, "", "--first", 0, {}}, // a value may look like an option
        {{"--first"}, "", "", 11, {}},
        {{"-a", "-a", "--first"}, "", "", 11, {}},
        {{"-aC", "d"}, "", "d", 11, {}},
        {{"x"}, "", "", 0, {"x"}},
        {{"--", "-a"}, "", "", 0, {"-a"}},
        {{"-L3", "-"}, "", "level=3", 0, {"-"}},
        {{"--frist"}, "unknown option '--frist'", "", 0, {}},
        {{"--frist=1"}, "unknown option '--frist'", "", 0, {}},
        {{"-x"}, "unknown option '-x'", "", 0, {}},
        {{"-ax"}, "unknown option '-x'", "", 0, {}},
        {{"-C"}, "option '-C' needs a value (DIR)", "", 0, {}},
        {{"--directory"}, "option '--directory' needs a value (DIR)", "", 0, {}},
        {{"--directory="}, "option '--directory' needs a value (DIR)", "", 0, {}},
        {{"--first=yes"}, "option '--first' takes no value", "", 0, {}},
        {{"-a", "--second"}, "options -a and --second exclude each other", "", 0, {}},
        {{"x", "y"}, "too many arguments: 'y'", "", 0, {}},
    };
    for (const Case& c : cases) {
        // A new Request for each case, because -C builds on the directory already there: "a" then
        // "b/c" gives "a/b/c", and a value left from the case before would be joined in as well.
        cli::Request r;
        const std::string error = cli::parse(one_operand, c.args, r);
        // The arguments joined again, so that a failure shows which case of the table it belongs
        // to.
        std::string line;
        for (const char* a : c.args) line += std::string(a) + " ";
        EXPECT_EQ(error, c.error) << line;
        if (!c.error.empty()) continue;
        EXPECT_EQ(r.directory, c.directory) << line;
        // The action is null when no option chose one, so it is tested before the call and counted
        // as 0.
        EXPECT_EQ(r.action ? r.action(r) : 0, c.action) << line;
        EXPECT_EQ(r.operands, c.operands) << line;
    }
    // With no operands allowed, the first one gets a message of its own that names the program,
    // not "too many arguments".
    const cli::Program no_operand{"prog", test_options, 0};
    cli::Request r;
    EXPECT_EQ(cli::parse(no_operand, std::vector<const char*>{"input.dat"}, r),
              "unexpected argument 'input.dat': prog takes options only");
}

// The longest left part sets the column of the descriptions: "-C, --directory DIR" has 19
// characters and two spaces follow, so "-L, --level N" with 13 is padded by eight.
TEST(CommandLine, HelpHasOneAlignedLinePerOption) {
    const cli::Program program{"prog", test_options, 0};
    EXPECT_EQ(cli::options_help(program), "  -C, --directory DIR  run in DIR\n"
                                          "  -L, --level N        level\n"
                                          "  -a, --first          first action\n"
                                          "  -b, --second         second action\n");
}

// Read from the source tree by its full path, so the tests find the deck whatever folder they are
// started in.
std::string example_deck() {
    return test::read_file(std::string(TARNIX_SOURCE_DIR) + "/examples/pumping-test/input.dat");
}

// The version set once, in CMakeLists.txt.
std::string project_version() {
    std::ifstream in(std::string(TARNIX_SOURCE_DIR) + "/CMakeLists.txt");
    const std::regex project(R"(project\(tarnix VERSION ([0-9.]+))");
    std::smatch m;
    // The match points into line, which ends with the loop; returning m[1] copies the text into a
    // string first.
    for (std::string line; std::getline(in, line);)
        if (std::regex_search(line, m, project)) return m[1];
    return "";
}

// Two folders with the same deck, one used as the working directory and one given by -C, so
// neither run can overwrite the files of the other before they are compared.
TEST(ProgramOptions, WithoutArgumentsAndWithDirectoryTheSameRun) {
    const std::string tarnix = test::built_program("tarnix");
    test::TempDir here, there;
    here.write("input.dat", example_deck());
    there.write("input.dat", example_deck());
    const auto bare = test::run_program(tarnix, {}, here.path());
    EXPECT_EQ(bare.status, 0) << bare.err;
    EXPECT_EQ(bare.out, "");
    const auto moved = test::run_program(tarnix, {"-C", there.path()});
    EXPECT_EQ(moved.status, 0) << moved.err;
    for (const char* f : {"tarnix.out", "bioprof.out", "biohead.out", "biocon1.out", "bioobs1.out"})
        EXPECT_EQ(here.read(f), there.read(f)) << f;
    // --directory, relative to the working directory
    test::TempDir parent;
    // The subfolder has to exist before the deck is written into it.
    std::filesystem::create_directory(parent.file("case"));
    parent.write("case/input.dat", example_deck());
    const auto relative = test::run_program(tarnix, {"--directory=case"}, parent.path());
    EXPECT_EQ(relative.status, 0) << relative.err;
    EXPECT_EQ(parent.read("case/tarnix.out"), here.read("tarnix.out"));
}

TEST(ProgramOptions, HelpAndVersion) {
    const std::string tarnix = test::built_program("tarnix");
    const auto help = test::run_program(tarnix, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    for (const char* part :
         {"Usage: tarnix [OPTION]...", "-C, --directory DIR", "--check", "--version", "input.dat",
          "tarnix.out", "Exit status:", "docs/manual.md"})
        EXPECT_NE(help.out.find(part), std::string::npos) << part << "\n" << help.out;
    EXPECT_EQ(test::run_program(tarnix, {"-h"}).out, help.out);

    const auto version = test::run_program(tarnix, {"--version"});
    EXPECT_EQ(version.status, 0);
    const auto lines = test::split_lines(version.out);
    ASSERT_EQ(lines.size(), 4u) << version.out;
    EXPECT_EQ(lines[0], "tarnix " + project_version());
    // The whole line must match: 40 hexadecimal digits, with or without the note on local changes,
    // or "unknown" followed by some text.
    EXPECT_TRUE(std::regex_match(lines[1], std::regex("commit ([0-9a-f]{40}(, with local "
                                                      "changes)?|unknown .*)")))
        << lines[1];
    EXPECT_TRUE(std::regex_match(lines[2], std::regex("compiler [A-Za-z]+ [0-9.]+, C\\+\\+20, .*")))
        << lines[2];
    // Both kinds of build pass, with OpenMP and without it.
    EXPECT_TRUE(std::regex_match(lines[3], std::regex("OpenMP [0-9.]+ \\([0-9]{6}\\)|without "
                                                      "OpenMP: one thread")))
        << lines[3];
}

TEST(ProgramOptions, MistakesGetOneLineAndStatusOne) {
    const std::string tarnix = test::built_program("tarnix");
    test::TempDir dir;
    // A deck that can be run is in place, so a mistake that was let through would leave a
    // tarnix.out for the last check to find.
    dir.write("input.dat", example_deck());
    // The missing folder is a well-formed command line that fails later, so its message does not
    // point to --help as the others do.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--frobnicate"}, "tarnix: unknown option '--frobnicate'; see tarnix --help\n"},
        {{"-q"}, "tarnix: unknown option '-q'; see tarnix --help\n"},
        {{"-C"}, "tarnix: option '-C' needs a value (DIR); see tarnix --help\n"},
        {{"input.dat"},
         "tarnix: unexpected argument 'input.dat': tarnix takes options only; see tarnix --help\n"},
        {{"-C", "no-such-folder"}, "tarnix: no folder no-such-folder (-C, --directory)\n"},
    };
    for (const auto& [args, message] : cases) {
        const auto r = test::run_program(tarnix, args, dir.path());
        EXPECT_EQ(r.status, 1) << message;
        EXPECT_EQ(r.err, message);
        EXPECT_EQ(r.out, "");
    }
    EXPECT_FALSE(dir.exists("tarnix.out")); // none of them ran the deck
}

} // namespace
} // namespace tarnix
