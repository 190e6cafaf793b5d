// The command line of the programs, read GNU style against a table of options:
// each option is one entry (its names, its value, its line in --help) with one
// handler. Without options the program does its main use.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace tarnix::cli {

// What a command line asks for.
struct Request {
    std::string directory;                   //!< folder of the run (-C DIR); "" working directory
    std::vector<std::string> operands;       //!< the arguments that are not options
    int (*action)(const Request&) = nullptr; //!< chosen by an option; nullptr: the main use
    std::string action_option;               //!< the option that chose it, as written
};

// One option: it either chooses what the program does (action) or takes a value
// and stores it in the request (set).
struct Option {
    char short_name;        //!< 'C' for -C; '\0' when it has none
    const char* long_name;  //!< "directory" for --directory
    const char* value_name; //!< "DIR" when the option takes a value; nullptr when not
    const char* help;       //!< its line in --help
    int (*action)(const Request&) = nullptr;
    void (*set)(Request&, const std::string& value) = nullptr;
};

struct Program {
    const char* name; //!< "tarnix", the first word of every message
    std::span<const Option> options;
    int max_operands; //!< arguments that are not options, at most
};

// Reads args (the arguments after the program's name) into request. Returns "" when
// they could be read, otherwise a one-line message naming the argument at fault.
// Accepted forms: -C DIR, -CDIR, --directory DIR, --directory=DIR, short options
// that take no value grouped (-hV), and "--" ending the options.
std::string parse(const Program& program, std::span<const char* const> args, Request& request);

// The options' part of --help: one aligned line per option.
std::string options_help(const Program& program);

// Sets request.directory as make -C does: a relative DIR given after another one
// is taken inside it.
void set_directory(Request& request, const std::string& dir);

} // namespace tarnix::cli
