#include "driver/command_line.hpp"

#include <algorithm>
#include <optional>

namespace tarnix::cli {

namespace {

std::string quoted(const std::string& s) {
    return "'" + s + "'";
}

// Records the option's effect, with the value given to it, if any.
std::string apply(const Option& option, const std::string& written,
                  const std::optional<std::string>& value, Request& request) {
    if (option.value_name && (!value || value->empty()))
        return "option " + quoted(written) + " needs a value (" + option.value_name + ")";
    if (option.set) {
        option.set(request, *value);
        return "";
    }
    if (request.action && request.action != option.action)
        return "options " + request.action_option + " and " + written + " exclude each other";
    request.action = option.action;
    request.action_option = written;
    return "";
}

} // namespace

std::string parse(const Program& program, std::span<const char* const> args, Request& request) {
    bool options_end = false;
    for (std::size_t k = 0; k < args.size(); ++k) {
        const std::string arg = args[k];
        const bool has_next = k + 1 < args.size();
        if (options_end || arg.size() < 2 || arg[0] != '-') {
            if (int(request.operands.size()) >= program.max_operands)
                return program.max_operands == 0 ? "unexpected argument " + quoted(arg) + ": " +
                                                       program.name + " takes options only"
                                                 : "too many arguments: " + quoted(arg);
            request.operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options_end = true;
            continue;
        }
        std::string error;
        if (arg[1] == '-') {
            // --name, --name=value, --name value
            const std::size_t eq = arg.find('=');
            const std::string written = arg.substr(0, eq);
            const auto option =
                std::find_if(program.options.begin(), program.options.end(),
                             [&](const Option& o) { return written.substr(2) == o.long_name; });
            if (option == program.options.end()) return "unknown option " + quoted(written);
            std::optional<std::string> value;
            if (eq != std::string::npos) {
                if (!option->value_name) return "option " + quoted(written) + " takes no value";
                value = arg.substr(eq + 1);
            } else if (option->value_name && has_next) {
                value = args[++k];
            }
            error = apply(*option, written, value, request);
        } else {
            // -C DIR, -CDIR, -h; options without a value may be grouped (-hC DIR)
            for (std::size_t c = 1; c < arg.size() && error.empty(); ++c) {
                const std::string written = std::string("-") + arg[c];
                const auto option =
                    std::find_if(program.options.begin(), program.options.end(),
                                 [&](const Option& o) { return o.short_name == arg[c]; });
                if (option == program.options.end()) return "unknown option " + quoted(written);
                std::optional<std::string> value;
                if (option->value_name) {
                    if (c + 1 < arg.size())
                        value = arg.substr(c + 1);
                    else if (has_next)
                        value = args[++k];
                    c = arg.size();
                }
                error = apply(*option, written, value, request);
            }
        }
        if (!error.empty()) return error;
    }
    return "";
}

std::string options_help(const Program& program) {
    std::vector<std::string> left;
    std::size_t width = 0;
    for (const Option& o : program.options) {
        std::string s = o.short_name != '\0' ? std::string("  -") + o.short_name + ", " : "      ";
        s += std::string("--") + o.long_name;
        if (o.value_name) s += std::string(" ") + o.value_name;
        width = std::max(width, s.size());
        left.push_back(s);
    }
    std::string text;
    for (std::size_t k = 0; k < left.size(); ++k)
        text +=
            left[k] + std::string(width + 2 - left[k].size(), ' ') + program.options[k].help + "\n";
    return text;
}

void set_directory(Request& request, const std::string& dir) {
    if (request.directory.empty() || dir[0] == '/')
        request.directory = dir;
    else
        request.directory += "/" + dir;
}

} // namespace tarnix::cli
